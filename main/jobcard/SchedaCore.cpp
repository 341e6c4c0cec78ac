/*
 * Moves a job card between the database and DatiScheda, which keeps a text and a tag under each
 * control's name. The table in colonne() drives three walks: nuovaScheda sets defaults, caricaSu
 * lays a stored row over what the card already holds, and SalvataggioScheda turns texts and tags
 * back into column values. The letti map joins load and save: it keeps each non-null value as read
 * beside the text it gave, so valori can compare the two. Recalling an earlier card reuses the
 * load, then puts back what belongs to the card on screen. A save converts everything first,
 * writes in one transaction and, on failure, restores the card in memory.
 */
#include "main/jobcard/SchedaCore.h"
#include "main/jobcard/NomiControlli.h"

#include "platform/types/ItalianRules.h"

#include "main/jobcard/ControlloQualita.h"

#include "platform/os/SecretStore.h"
#include "platform/types/Error.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/SqlText.h"
#include "platform/types/TextCase.h"
#include "platform/types/TypedText.h"
#include "shared/LogComandi.h"
#include "shared/NumeroScheda.h"

#include <QStringList>

namespace fx::jobcard {

namespace {

using C = Conversione;
using S = Sorgente;

// The fifth field is true here and false in soloCompleta; it is what places a column in one or
// both column sets. With S::Tag the column travels through the control's tag, which leaves the
// text free for a readable name: ID_Cliente sits in the tag of txtCliente_NomeCognome while that
// box shows the customer's name.
ColonnaScheda col(const char* colonna, QLatin1StringView controllo, Conversione c, Sorgente s = S::Testo)
{
    return {QString::fromLatin1(colonna), QString(controllo), s, c, true};
}

// A column of the main program's card only.
ColonnaScheda soloCompleta(const char* colonna, QLatin1StringView controllo, Conversione c)
{
    return {QString::fromLatin1(colonna), QString(controllo), S::Testo, c, false};
}

QString num(long long n)
{
    return QString::number(n);
}

// The secrets of the card never reach the command log.
bool segreta(const QString& colonna)
{
    // One name longer than comeDigitato: NoteInterne is masked in the log but otherwise saved as
    // ordinary text, so upper-casing applies to it.
    return colonna == QLatin1String("CodicePIN") || colonna == QLatin1String("CodiceSblocco")
        || colonna == QLatin1String("NoteInterne");
}

// Upper-casing leaves the codes as the customer gave them.
bool comeDigitato(const QString& colonna)
{
    // Membership decides three things together: converti skips upper-casing, caricaSu opens the
    // stored value and istruzione seals it. A column added here takes on all three.
    return colonna == QLatin1String("CodicePIN") || colonna == QLatin1String("CodiceSblocco");
}

// The device's PIN and unlock code are stored sealed with the installation key. A clear value
// of an earlier version reads as it is and is sealed at the next save; a value that does not
// open with this key is kept in its stored form.
QString apriCodice(const QString& memorizzato)
{
    try {
        return os::SecretStore::forInstallation().open(memorizzato);
    } catch (const Error&) {
        return memorizzato;
    }
}

QString sigillaCodice(const QString& codice)
{
    // An empty code stays empty, and a value already sealed passes through. That is how a code
    // apriCodice could not open returns to its column in the form it was read, instead of being
    // sealed a second time.
    if (codice.isEmpty() || os::SecretStore::isSealed(codice))
        return codice;
    return os::SecretStore::forInstallation().seal(codice);
}

// The text made here goes to the control and also into letti, where the save finds it again. A
// missing flag or whole number becomes "0", the same text as an unticked box or no choice, while a
// missing amount becomes empty. An amount of 12.5 shows as 12,50 and one of 12.3456 as 12,3456.
QString mostra(const Value& v, Conversione c)
{
    switch (c) {
    case C::Importo:
        // Two decimals at least, and every decimal the amount holds: shown rounded, an
        // amount would be saved back rounded.
        return v.isMissing() ? QString() : italian::format(v.toCurrency(), QStringLiteral("#,##0.00##"));
    case C::Flag:
        return (!v.isMissing() && v.toBool()) ? QStringLiteral("1") : QStringLiteral("0");
    case C::Intero:
        return v.isMissing() ? QStringLiteral("0") : num(v.toInt());
    case C::Testo:
    case C::Data:
        break;
    }
    return italian::text(v);
}

// Needs the place's key already in the box's tag, so it runs after the columns are read. A key
// with no row in TUbicazioni is reset to "0" with an empty text, and valori then takes 0 from the
// tag. The principal in caricaSu is treated differently: its code can outlive its row.
void caricaUbicazione(db::Connection& conn, DatiScheda& d)
{
    const QString box = QString(nomi::txtUbicazione);
    auto rs = conn.openRecordset(QStringLiteral("Select * From TUbicazioni Where Codice = ")
        + num(wholeNumber(d.tagDi(box), QStringLiteral("frmScheda"))));
    if (rs->eof()) {
        d.tag[box] = QStringLiteral("0");
        d.testi[box] = QString();
        return;
    }
    d.tag[box] = num(rs->value(QStringLiteral("Codice")).toInt());
    d.testi[box] = italian::text(rs->value(QStringLiteral("Ubicazione")));
}

void caricaTestCQ(db::Connection& conn, DatiScheda& d)
{
    // Cleared before the test, so that a card whose checklist is off does not keep the lines of
    // the card loaded before it. The lines are looked up by card number, not by ID, which means
    // the number, the tick and the device type's tag must be in d by now.
    d.righeCQ.clear();
    if (d.spuntato(QString(nomi::chkAttivaCQ)))
        d.righeCQ = CaricaTestCQ(conn, true, wholeNumber(d.testo(QString(nomi::txtNumScheda)), QStringLiteral("frmScheda")),
            wholeNumber(d.tagDi(QString(nomi::cboTipoApparecchio)), QStringLiteral("frmScheda")));
}

} // namespace

// Starts from the key in the name box's tag and fills the six customer boxes. When no customer has
// that key all six are emptied, but the tag is left alone, so ID_Cliente is not changed by the
// lookup. A load also replaces here the search hint nuovaScheda puts in the telephone box.
void caricaCliente(db::Connection& conn, DatiScheda& d)
{
    static const std::pair<QLatin1StringView, const char*> campi[]
        = {{nomi::txtCliente_NomeCognome, "NomeCognome"}, {nomi::txtCliente_Indirizzo, "Indirizzo"},
            {nomi::txtCliente_Citta, "Citta"}, {nomi::txtCliente_NumeroTelefono, "NumeroTelefono"},
            {nomi::txtCliente_TelFisso, "TelFisso"}, {nomi::txtCliente_Email, "Email"}};
    auto rs = conn.openRecordset(QStringLiteral("Select * From TClienti Where ID = ")
        + num(wholeNumber(d.tagDi(QString(nomi::txtCliente_NomeCognome)), QStringLiteral("frmScheda"))));
    for (const auto& c : campi)
        d.testi[QString(c.first)] = rs->eof() ? QString() : italian::text(rs->value(QString::fromLatin1(c.second)));
}

const std::vector<ColonnaScheda>& colonne()
{
    // A control may appear twice, once for its text and once for its tag, as txtRifDDTEntrata does
    // for RifDDTEntrata and ID_UltDDTEntrata. The order is that of the Set list in the Update. The
    // vector is static and const because ValoreColonna keeps pointers to the column names in it;
    // building it anew at each call would leave them dangling.
    static const std::vector<ColonnaScheda> tabella = {
        col("DataIngresso", nomi::txtDataIngresso, C::Data),
        col("TipoDocAcquisto", nomi::optTipoDocumento, C::Testo),
        col("NumeroDocAcquisto", nomi::txtNumeroDocumento, C::Testo),
        col("DataRiconsegna", nomi::txtDataRiconsegna, C::Data),
        col("DataRiparazione", nomi::txtDataRiparazione, C::Data),
        col("DataPrevRip", nomi::txtDataPrevRip, C::Data),
        col("DataDocAcquisto", nomi::txtDataDocAcquisto, C::Data),
        col("DataPreventivo", nomi::txtDataPreventivo, C::Data),
        soloCompleta("DataOrdine", nomi::txtDataOrdine, C::Data),
        soloCompleta("AttivaCQ", nomi::chkAttivaCQ, C::Flag),
        col("isInGaranzia", nomi::chkInGaranzia, C::Flag),
        col("isRiparazioneInSede", nomi::chkRiparazioneInSede, C::Flag),
        col("isRiconsegnato", nomi::chkRiconsegnato, C::Flag),
        col("isArchivioFoto", nomi::chkArchivioFoto, C::Flag),
        col("isEsameTecnico", nomi::chkEsameTecnico, C::Flag),
        col("RipaPagamento", nomi::chkRipaPagamento, C::Flag),
        col("ID_StatoRip", nomi::cboStatoRip, C::Intero, S::Tag),
        col("Cod_TipoApparecchio", nomi::cboTipoApparecchio, C::Intero, S::Tag),
        col("Cod_Marca", nomi::cboMarca, C::Intero, S::Tag),
        col("ID_CentroAss", nomi::txtID_CentroAss, C::Intero, S::Tag),
        col("Modello", nomi::txtModello, C::Testo),
        col("SerialNumber", nomi::txtSerialNumber, C::Testo),
        col("SerialNumber2", nomi::txtSerialNumber2, C::Testo),
        col("SerialNumber3", nomi::txtSerialNumber3, C::Testo),
        col("Gruppo", nomi::txtGruppo, C::Testo),
        col("AccessoriConsegnati", nomi::txtAccessoriConsegnati, C::Testo),
        col("StatoGenerale", nomi::txtStatoGenerale, C::Testo),
        col("ConsegnatoSenzaDoc", nomi::chkConsegnatoSenzaDoc, C::Flag),
        col("RifDDTEntrata", nomi::txtRifDDTEntrata, C::Testo),
        col("RifDDTUscita", nomi::txtRifDDTUscita, C::Testo),
        col("ID_UltDDTEntrata", nomi::txtRifDDTEntrata, C::Intero, S::Tag),
        col("ID_UltDDTUscita", nomi::txtRifDDTUscita, C::Intero, S::Tag),
        col("RifDDTEntrataComm", nomi::txtRifDDTEntrataComm, C::Testo),
        col("RifDDTUscitaComm", nomi::txtRifDDTUscitaComm, C::Testo),
        col("ID_UltDDTEntrataComm", nomi::txtRifDDTEntrataComm, C::Intero, S::Tag),
        col("ID_UltDDTUscitaComm", nomi::txtRifDDTUscitaComm, C::Intero, S::Tag),
        col("CodiceBarreEtich", nomi::txtCodBarre, C::Testo),
        col("isFarePreventivo", nomi::chkisFarePreventivo, C::Flag),
        col("DifettoSegnalato", nomi::txtDifettoSegnalato, C::Testo),
        col("Sost_MarcaModello", nomi::txtSost_MarcaModello, C::Testo),
        col("Sost_SerialNumber", nomi::txtSost_SerialNumber, C::Testo),
        col("Sost_StatoGenerale", nomi::txtSost_StatoGenerale, C::Testo),
        col("DescrizioneRiparazione", nomi::txtDescrizioneRiparazione, C::Testo),
        col("CostoSubito", nomi::txtCostoSubito, C::Importo),
        col("CostoAddebitato", nomi::txtCostoAddebitato, C::Importo),
        col("AccontoRiparazione", nomi::txtAccontoRiparazione, C::Importo),
        col("CostoPreventivo", nomi::txtCostoPreventivo, C::Importo),
        col("NoteStampa", nomi::txtNoteStampa, C::Testo),
        col("NoteInterne", nomi::txtNoteInterne, C::Testo),
        col("Comunicazioni", nomi::txtComunicazioni, C::Testo),
        col("NumeroScheda", nomi::txtNumScheda, C::Intero),
        col("TecnicoCheHaConcluso", nomi::txtTecnicoCheHaConcluso, C::Testo),
        col("Cod_Ubicazione", nomi::txtUbicazione, C::Intero, S::Tag),
        col("ID_Cliente", nomi::txtCliente_NomeCognome, C::Intero, S::Tag),
        col("Cod_Committente", nomi::txtCommittente, C::Intero, S::Tag),
        col("RifDocRic", nomi::txtRifDocRic, C::Testo),
        soloCompleta("NoteSullaRiparazione", nomi::txtNoteSullaRiparazione, C::Testo),
        col("NonConformita", nomi::txtNonConformita, C::Testo),
        col("NomeOperatore", nomi::cboNomeOperatore, C::Testo),
        soloCompleta("NumOrdine", nomi::txtNumOrdine, C::Testo),
        soloCompleta("DaFatturare", nomi::chkDaFatturare, C::Flag),
        soloCompleta("FatturaEseguita", nomi::chkFatturaEseguita, C::Flag),
        soloCompleta("CodicePIN", nomi::txtCodicePIN, C::Testo),
        soloCompleta("CodiceSblocco", nomi::txtCodiceSblocco, C::Testo),
        soloCompleta("RiparazioneRichiesta", nomi::txtRiparazioneRichiesta, C::Testo),
    };
    return tabella;
}

// A control without an entry reads as empty text, and the const lookup does not add one.
// tieniProprio and richiamaScheda rely on that difference between an absent entry and an empty
// one.
QString DatiScheda::testo(const QString& controllo) const
{
    const auto it = testi.find(controllo);
    return it == testi.end() ? QString() : it->second;
}

// An absent tag reads as "0", the text used for no key, so callers can turn the result into a
// number without a test of their own.
QString DatiScheda::tagDi(const QString& controllo) const
{
    const auto it = tag.find(controllo);
    return it == tag.end() ? QStringLiteral("0") : it->second;
}

ImpostazioniScheda leggiImpostazioni(db::Connection& conn, bool richieste)
{
    // With richieste a missing settings row stops the caller with an error naming the table;
    // without it the fields keep the initial values of ImpostazioniScheda. The two tables are
    // tested separately, so a missing label row does not discard the settings already read.
    const auto manca = [richieste](const char* tabella) {
        if (richieste)
            throw db::DbError(db::DbError::NoCurrentRecord,
                QStringLiteral("Manca la riga delle impostazioni (%1)").arg(QLatin1String(tabella)));
    };
    ImpostazioniScheda imp;
    auto rs = conn.openRecordset(QStringLiteral("Select * From TImpostazioni"));
    if (rs->eof())
        manca("TImpostazioni");
    else {
        imp.tutteMaiuscole = rs->value(QStringLiteral("TutteDescrMaiusc")).toBool();
        imp.noteInterneProtette = rs->value(QStringLiteral("NoteInterneConPassword")).toBool();
        imp.giorniConsegnaPrevista = int(rs->value(QStringLiteral("GiorniConsegnaPrevista")).toInt());
        imp.statoPredefinito = rs->value(QStringLiteral("ID_StatoRipPredefinito")).toInt();
    }
    auto et = conn.openRecordset(QStringLiteral("Select * From TImpostEtichette"));
    if (et->eof())
        manca("TImpostEtichette");
    else
        imp.testoEtichetta = italian::text(et->value(QStringLiteral("TestoPredefinito")));
    return imp;
}

// A number to show while the card is being filled in. The save of a new card draws its own through
// NuovoNumeroScheda and overwrites this one, so the number stored can differ from the one first
// seen.
long long prossimoNumero(db::Connection& conn)
{
    return shared::AnteprimaNumeroScheda(conn);
}

// Zero or negative days mean no forecast and give an empty text. With 5 days from 28 January 2024
// and the format dd/MM/yyyy the result is 02/02/2024.
QString dataConsegnaPrevista(int giorni, QDate oggi, const QString& formato)
{
    return giorni > 0 ? oggi.addDays(giorni).toString(formato) : QString();
}

// Goes from the general to the particular: first a neutral value for each column of the profile,
// then the defaults that replace it. Moving the loop over colonne() below the specific defaults
// would wipe them.
DatiScheda nuovaScheda(
    db::Connection& conn, const ImpostazioniScheda& imp, const QString& operatore, QDate oggi, const ProfiloScheda& profilo)
{
    DatiScheda d;
    // txtCodBarre is listed although no column is read into its tag: there the tag holds the
    // counter drawn with a generated code, and "0" means none was drawn.
    for (QLatin1StringView box :
        {nomi::txtCliente_NomeCognome, nomi::txtUbicazione, nomi::txtCommittente, nomi::txtID_CentroAss, nomi::txtRifDDTEntrata,
            nomi::txtRifDDTUscita, nomi::txtRifDDTEntrataComm, nomi::txtRifDDTUscitaComm, nomi::txtCodBarre, nomi::cboMarca})
        d.tag[QString(box)] = QStringLiteral("0");
    // Every column has its control's value from the start: empty text, "0" for flags and keys.
    for (const ColonnaScheda& c : colonne()) {
        if (!c.in(profilo.colonne))
            continue;
        if (c.sorgente == S::Tag)
            d.tag[c.controllo] = QStringLiteral("0");
        else
            d.testi[c.controllo] = c.conversione == C::Flag ? QStringLiteral("0") : QString();
    }
    // An amount box has to hold something parseAmount can read, or valori refuses the whole save
    // with a type mismatch. These zeros replace the empty text set by the loop above.
    for (QLatin1StringView box :
        {nomi::txtCostoSubito, nomi::txtCostoAddebitato, nomi::txtCostoPreventivo, nomi::txtAccontoRiparazione})
        d.testi[QString(box)] = QStringLiteral("0,00");
    d.testi[QString(nomi::txtNumeroDocumento)] = QStringLiteral("0");
    // The order number is a column of the complete set, so its default is set just for profiles
    // that handle order data. Elsewhere the box gets no entry, which the count tests in
    // richiamaScheda notice.
    if (profilo.datiOrdine)
        d.testi[QString(nomi::txtNumOrdine)] = QStringLiteral("0");
    // This exact text stands for "no quote yet". preventivoCambiato compares with it literally, so
    // the two must be changed together.
    d.testi[QString(nomi::txtDataPreventivo)] = QStringLiteral("01/01/2000");
    d.testi[QString(nomi::txtAccessoriConsegnati)] = QStringLiteral("Nessuno\r\n");
    d.testi[QString(nomi::txtCliente_NumeroTelefono)] = QStringLiteral("Ricerca con numero attivata");
    d.testi[QString(nomi::txtDataPrevRip)]
        = dataConsegnaPrevista(imp.giorniConsegnaPrevista, oggi, profilo.formatoConsegnaPrevista);
    d.testi[QString(nomi::txtTestoLiberoSuEtich)] = imp.testoEtichetta;
    d.tag[QString(nomi::cboStatoRip)] = num(imp.statoPredefinito);

    // Text and tag start equal on purpose: the text is what the operator may edit, the tag the
    // number the card is known by. For a saved card a difference between them is what tells salva
    // to renumber.
    const QString numero = num(prossimoNumero(conn));
    d.testi[QString(nomi::txtNumScheda)] = numero;
    d.tag[QString(nomi::txtNumScheda)] = numero;
    d.testi[QString(nomi::txtDataIngresso)] = italian::formatDate(oggi);
    d.testi[QString(nomi::optTipoDocumento)] = QStringLiteral("N");
    d.testi[QString(nomi::cboNomeOperatore)] = operatore;
    return d;
}

// No value means the document does not exist, which caricaSu must tell apart from a text. The
// prefix and number are joined without a space: DT, 12 and 5 March 2024 give "DT12 del
// 05/03/2024". A document without a date ends after "del ".
std::optional<QString> riferimentoDocumento(db::Connection& conn, long long idDocumento)
{
    auto rs = conn.openRecordset(QStringLiteral("Select Sigla, Num, DataDoc From TDocTrasporto Where ID = ") + num(idDocumento));
    if (rs->eof())
        return std::nullopt;
    const Value data = rs->value(2);
    return italian::text(rs->value(0)) + italian::text(rs->value(1)) + QStringLiteral(" del ")
        + (data.isMissing() ? QString() : italian::formatDate(data.toDateTime().date()));
}

namespace {

// The card's row read into d, which holds what was there before: a new card's defaults, or
// the card on screen when a card is loaded into the open window. What the row gives no value
// for stays as d had it: a ticked box (the load ticks, it never unticks), the principal when
// the card has none or it is gone, the text of a reference box whose document is gone, an
// attachment box without a row, and whatever is not a column of the card (the label text).
void caricaSu(db::Connection& conn, DatiScheda& d, long long id, const ProfiloScheda& profilo)
{
    // The four reference texts and the principal are set aside before the column loop overwrites
    // them. They are needed again below, when a key read from the row points to something that no
    // longer exists.
    static constexpr QLatin1StringView riferimenti[]
        = {nomi::txtRifDDTEntrata, nomi::txtRifDDTUscita, nomi::txtRifDDTEntrataComm, nomi::txtRifDDTUscitaComm};
    std::map<QString, QString> riferimentiPrima;
    for (QLatin1StringView box : riferimenti) riferimentiPrima[QString(box)] = d.testo(QString(box));
    const QString boxCommittente(nomi::txtCommittente);
    const QString committentePrima = d.testo(boxCommittente);
    const QString tagCommittentePrima = d.tagDi(boxCommittente);

    d.idScheda = id;
    auto rs
        = conn.openRecordset(QStringLiteral("Select TApparecchi.*, TCentriAss.RagioneSociale as RagSocCentroAss "
                                            "From TApparecchi Left Join TCentriAss ON TApparecchi.ID_CentroAss = TCentriAss.ID "
                                            "Where TApparecchi.ID = ")
            + num(id));
    // By now d already carries the new ID, so a failure here or later leaves it half changed. The
    // callers allow for that: caricaScheda fills a local card, copiaScheda a copy.
    if (rs->eof())
        throw db::DbError(db::DbError::NoCurrentRecord, QStringLiteral("Nessun record corrente."));
    // The row's value goes into letti as stored, together with the text shown, and for the two
    // codes that is the opened text. A Null removes the entry, otherwise the value of the card
    // loaded before would pass for one read from this row.
    for (const ColonnaScheda& c : colonne()) {
        if (!c.in(profilo.colonne))
            continue;
        const Value letto = rs->value(c.colonna);
        QString testo = mostra(letto, c.conversione);
        if (comeDigitato(c.colonna))
            testo = apriCodice(testo);
        if (letto.isNull())
            d.letti.erase(c.colonna);
        else
            d.letti[c.colonna] = ValoreLetto{letto, testo};
        auto& valori = c.sorgente == S::Tag ? d.tag : d.testi;
        // An unticked flag is written just where the box has no value yet. With "1" on screen and
        // False in the row the box stays "1", while letti records "0" as the text read, so the
        // save sees a difference.
        if (c.conversione == C::Flag && testo != QLatin1String("1") && valori.count(c.controllo))
            continue;
        valori[c.controllo] = testo;
    }
    // Records the number as stored, the base against which salva recognises a renumbering.
    d.tag[QString(nomi::txtNumScheda)] = d.testo(QString(nomi::txtNumScheda));
    const QString tipo = d.testo(QString(nomi::optTipoDocumento));
    // Null, empty or unknown types fall back to N, so one of the three options is set whatever the
    // column holds. letti still has the value as read.
    if (tipo != QLatin1String("S") && tipo != QLatin1String("F"))
        d.testi[QString(nomi::optTipoDocumento)] = QStringLiteral("N");
    d.testi[QString(nomi::txtID_CentroAss)] = italian::text(rs->value(QStringLiteral("RagSocCentroAss")));
    // The label counter belongs to a code generated in this window only.
    d.tag[QString(nomi::txtCodBarre)] = QStringLiteral("0");
    rs.reset();

    // Key 0 leaves the text the column gave. Otherwise the document itself is the source, and its
    // text replaces the stored one. If the document is gone, the text from before the load
    // returns, not the one just read from the row.
    for (QLatin1StringView box : riferimenti) {
        const QString b = QString(box);
        const long long doc = wholeNumber(d.tagDi(b), QStringLiteral("frmScheda"));
        if (doc != 0)
            d.testi[b] = riferimentoDocumento(conn, doc).value_or(riferimentiPrima[b]);
    }
    const long long committente = wholeNumber(d.tagDi(boxCommittente), QStringLiteral("frmScheda"));
    std::optional<QString> nomeCommittente;
    if (committente != 0) {
        auto c = conn.openRecordset(QStringLiteral("Select Committente From TCommittenti Where Codice = ") + num(committente));
        if (!c->eof())
            nomeCommittente = italian::text(c->value(0));
    }
    // Three outcomes. A principal found in the register gives its name. With key 0, or a key that
    // is gone while the card before had one, text and tag from before return together, so that
    // name and key still match: key 7 gone after a card with 4 and "Alfa" leaves 4 and "Alfa".
    // With 7 gone and no key before, the tag stays 7 and the text is emptied.
    if (nomeCommittente)
        d.testi[boxCommittente] = *nomeCommittente;
    else if (committente == 0 || keyOfTag(tagCommittentePrima) != 0) {
        d.testi[boxCommittente] = committentePrima;
        d.tag[boxCommittente] = tagCommittentePrima;
    } else
        // Gone from the register with none before it: the code stays, so that a save keeps the link.
        d.testi[boxCommittente] = QString();
    // Both lookups read their key from tags the column loop filled, so they cannot move above it.
    caricaCliente(conn, d);
    caricaUbicazione(conn, d);

    auto all = conn.openRecordset(QStringLiteral("Select NumAllegato, FileAllegato From TAllegati Where ID_Scheda = ") + num(id));
    for (; !all->eof(); all->moveNext()) {
        const auto slot = all->value(0).toInt();
        // The slot number comes from the table and is used as an index, so anything outside 0 to 5
        // is skipped. Slots without a row keep the path d had.
        if (slot >= 0 && slot < 6)
            d.allegati[std::size_t(slot)] = italian::text(all->value(1));
    }
    // In the order they were written, which is the list's order at the last save.
    d.codiciRicambi.clear();
    auto ric = conn.openRecordset(QStringLiteral("Select CodiceRicambio From TRicambiScheda Where ID_Scheda = ") + num(id)
        + QStringLiteral(" Order By ID"));
    for (; !ric->eof(); ric->moveNext()) d.codiciRicambi.push_back(italian::text(ric->value(0)));
    if (profilo.controlloQualita)
        caricaTestCQ(conn, d);
}

} // namespace

// Starts from a new card's defaults so that fields the row does not supply, such as the label
// text, still have a value. An ID that does not exist throws out of caricaSu, and no half-filled
// card is returned.
DatiScheda caricaScheda(db::Connection& conn, long long id, const ImpostazioniScheda& imp, const QString& operatore, QDate oggi,
    const ProfiloScheda& profilo)
{
    DatiScheda d = nuovaScheda(conn, imp, operatore, oggi, profilo);
    d.testi[QString(nomi::txtDataPrevRip)] = QString();
    caricaSu(conn, d, id, profilo);
    return d;
}

// Looks at the part between the first and second dash, with case significant: "5-RIPARATO" sets
// today's date, while "RIPARATO" without a dash has no second part and changes nothing. A repair
// date already present is overwritten.
void statoScelto(DatiScheda& d, const QString& voceStato, QDate oggi)
{
    if (voceStato.section(QLatin1Char('-'), 1, 1).contains(QLatin1String("RIPARATO")))
        d.testi[QString(nomi::txtDataRiparazione)] = italian::formatDate(oggi);
}

// A readable date already in the box is kept; an empty or unreadable one becomes today's.
void riconsegnaCambiata(DatiScheda& d, QDate oggi)
{
    const QString box = QString(nomi::txtDataRiconsegna);
    if (!italian::isDate(d.testo(box)))
        d.testi[box] = italian::formatDate(oggi);
}

// Keeps quote date and amount in step. The first non-zero amount turns the 01/01/2000 marker into
// today's date, and a later change of amount, say from 50,00 to 60,00, leaves that date alone. An
// amount that is zero or unreadable brings the marker back, so the next one is dated afresh.
void preventivoCambiato(DatiScheda& d, QDate oggi)
{
    const QString data = QString(nomi::txtDataPreventivo);
    const auto importo = italian::parseAmount(d.testo(QString(nomi::txtCostoPreventivo)));
    const bool inserito = importo && *importo != Currency();
    if (inserito && d.testo(data) == QLatin1String("01/01/2000"))
        d.testi[data] = italian::formatDate(oggi);
    else if (!inserito)
        d.testi[data] = QStringLiteral("01/01/2000");
}

// The card itself is left out, so saving it again with its own code is not a duplicate; a card
// never saved has ID 0, which leaves out no stored row. The code passes through quoteFilter
// because converti stores it that way, and a raw text could miss its own stored form.
bool codiceBarreUsato(db::Connection& conn, const QString& codice, long long idScheda)
{
    return !conn.openRecordset(QStringLiteral("Select ID From TApparecchi Where CodiceBarreEtich = ? and ID <> ?"),
                    db::CursorType::ForwardOnly, {Value(sqltext::quoteFilter(codice)), Value(idScheda)})
                ->eof();
}

// Judges 13-character codes and lets other lengths pass, so shorter codes or an empty box are not
// reported. For 1234567890128 the first twelve digits give check digit 8 and the code is right;
// ending in 9 it would be wrong.
bool codiceBarreErrato(const QString& codice)
{
    return codice.size() == 13 && rules::ean13CheckDigit(codice.left(12)) != codice.at(12).digitValue();
}

// Builds prefix, five-digit counter and check digit: prefix 1234567 with the counter at 41 tries
// 42, whose body 123456700042 gives 8 and so 1234567000428. Nothing is written here. The counter
// used is returned beside the code, and the table moves on when a card carrying it is saved. A
// missing settings row or an empty prefix returns neither code nor warning.
EsitoCodice generaCodiceBarre(db::Connection& conn, long long idScheda)
{
    EsitoCodice esito;
    auto rs = conn.openRecordset(QStringLiteral("Select MatriceBarCode, ContatoreBarCode From TImpostEtichette"));
    if (rs->eof())
        return esito;
    const QString prefisso = italian::text(rs->value(0));
    const long long contatore = rs->value(1).toInt();
    rs.reset();
    if (prefisso.isEmpty())
        return esito;
    // Codes held by other cards are stepped over, for at most 100 numbers past the stored counter.
    // The limit keeps a long run of used codes from becoming an endless series of queries; after
    // it the operator gets the same warning as for an invalid body.
    for (long long n = contatore + 1; n <= contatore + 100; ++n) {
        const QString corpo = prefisso + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
        const int cifra = rules::ean13CheckDigit(corpo);
        if (cifra < 0) {
            // A prefix that is not 7 digits or a counter past 99999 gives no valid EAN-13.
            esito.avviso = QStringLiteral("Impossibile assegnare il codice a barre in automatico");
            return esito;
        }
        const QString codice = corpo + QString::number(cifra);
        if (!codiceBarreUsato(conn, codice, idScheda)) {
            esito.codice = CodiceGenerato{codice, n};
            return esito;
        }
    }
    esito.avviso = QStringLiteral("Impossibile assegnare il codice a barre in automatico");
    return esito;
}

// The serial is sought in the column quale selects and in SerialNumber3 as well. An empty serial
// returns at once, since it would otherwise match the cards whose serial is blank. The column name
// is one of two fixed texts, while the values are bound as parameters.
std::vector<SchedaTrovata> schedeStessoSeriale(db::Connection& conn, const QString& seriale, long long idScheda, Seriale quale)
{
    std::vector<SchedaTrovata> trovate;
    if (seriale.isEmpty())
        return trovate;
    const Value s(sqltext::quoteFilter(seriale));
    const QString colonna = quale == Seriale::Primo ? QStringLiteral("SerialNumber") : QStringLiteral("SerialNumber2");
    auto rs = conn.openRecordset(QStringLiteral("Select ID, NumeroScheda From TApparecchi Where ID <> ? and (") + colonna
            + QStringLiteral(" = ? or SerialNumber3 = ?) Order By ID"),
        db::CursorType::ForwardOnly, {Value(idScheda), s, s});
    for (; !rs->eof(); rs->moveNext()) trovate.push_back({rs->value(0).toInt(), rs->value(1).toInt()});
    return trovate;
}

// Does not test for an empty list, which would give the sentence without numbers. Cards 12 and 15
// end it with "12, 15".
QString elencoSchede(const std::vector<SchedaTrovata>& schede)
{
    QStringList numeri;
    for (const SchedaTrovata& s : schede) numeri << num(s.numero);
    return QStringLiteral("Il seriale è già presente nelle schede  ") + numeri.join(QStringLiteral(", "));
}

// A number counts as taken when another card has it or when NumeroSchedaRiservato reports it. The
// second question is asked just when the first finds nothing.
bool numeroUsato(db::Connection& conn, long long numero, long long idScheda)
{
    return !conn.openRecordset(QStringLiteral("Select ID From TApparecchi Where ID <> ? and NumeroScheda = ?"),
                    db::CursorType::ForwardOnly, {Value(idScheda), Value(numero)})
                ->eof()
        || shared::NumeroSchedaRiservato(conn, numero);
}

namespace {

// The box's text and tag as d has them, into r.
void tieniProprio(const DatiScheda& d, DatiScheda& r, QLatin1StringView box)
{
    const QString k(box);
    // Handles both maps alike. Where d has no entry, the one in r is erased instead of kept, so a
    // value of the other card cannot slip in through a box this card never had.
    for (const auto& [da, a] : {std::pair{&d.testi, &r.testi}, std::pair{&d.tag, &r.tag}}) {
        if (const auto i = da->find(k); i != da->end())
            (*a)[k] = i->second;
        else
            a->erase(k);
    }
}

// The opener's recall: the earlier card loaded into the card on screen, as a load into the open
// window does, which keeps what that card gives no value for. The card keeps its identity, its
// number (text and tag) and its barcode (the save refuses one another card holds); the intake
// is today's and the repair starts again. A load that fails leaves d as it was.
void copiaScheda(db::Connection& conn, DatiScheda& d, long long idPrecedente, const ImpostazioniScheda& imp, QDate oggi,
    const ProfiloScheda& profilo)
{
    // Work goes on in a copy, and d is assigned at the very end, after the reads that can throw.
    // The load replaces the spare part codes and the attachment slots the earlier card fills;
    // ricambi is not touched by it and stays that of the card on screen.
    DatiScheda r = d;
    caricaSu(conn, r, idPrecedente, profilo);
    for (QLatin1StringView c : {nomi::txtNumScheda, nomi::txtCodBarre}) tieniProprio(d, r, c);
    r.idScheda = d.idScheda;
    r.testi[QString(nomi::txtDataIngresso)] = italian::formatDate(oggi);
    for (QLatin1StringView c : {nomi::txtDataRiparazione, nomi::txtDataRiconsegna, nomi::txtDescrizioneRiparazione})
        r.testi[QString(c)] = QString();
    r.testi[QString(nomi::chkRiconsegnato)] = QStringLiteral("0");
    r.tag[QString(nomi::cboStatoRip)] = num(imp.statoPredefinito);
    // What the save writes back unchanged is what this card's own load read.
    r.letti = std::move(d.letti);
    d = std::move(r);
}

} // namespace

// Two ways to recall, chosen by the profile. Copia lays the earlier card over the one on screen;
// the other way loads it apart, on fresh defaults, and then takes back what must not be copied. In
// both, d changes after the load has succeeded.
void richiamaScheda(db::Connection& conn, DatiScheda& d, long long idPrecedente, const ImpostazioniScheda& imp, QDate oggi,
    const ProfiloScheda& profilo)
{
    if (profilo.richiamo == RichiamoScheda::Copia) {
        copiaScheda(conn, d, idPrecedente, imp, oggi, profilo);
        return;
    }
    DatiScheda r = caricaScheda(conn, idPrecedente, imp, d.testo(QString(nomi::cboNomeOperatore)), oggi, profilo);
    // Card r comes over whole, except what identifies, links or bills the card on screen:
    // a copied barcode or document reference would point two cards at one label or
    // document, a copied deposit or invoicing flag would bill the customer twice.
    static constexpr QLatin1StringView propri[]
        = {nomi::txtNumScheda, nomi::txtCodBarre, nomi::txtTestoLiberoSuEtich, nomi::txtRifDDTEntrata, nomi::txtRifDDTUscita,
            nomi::txtRifDDTEntrataComm, nomi::txtRifDDTUscitaComm, nomi::txtAccontoRiparazione, nomi::chkDaFatturare,
            nomi::chkFatturaEseguita, nomi::txtDataPreventivo, nomi::txtDataPrevRip};
    for (QLatin1StringView c : propri) tieniProprio(d, r, c);
    r.idScheda = d.idScheda;
    // Attachments and ricambi stay with the card on screen. codiciRicambi and the checklist lines
    // are not taken back, so they come from the earlier card.
    r.allegati = d.allegati;
    r.ricambi = std::move(d.ricambi);

    // Has to come before the resets below, because it quotes the earlier card's intake date and
    // repair description. The defect box then reads, after two line breaks, "05/03/2024",
    // "Difetto: non si accende" and "Riparazione: batteria", each on its own line.
    r.testi[QString(nomi::txtDifettoSegnalato)] = QStringLiteral("\r\n\r\n") + r.testo(QString(nomi::txtDataIngresso))
        + QStringLiteral("\r\nDifetto: ") + r.testo(QString(nomi::txtDifettoSegnalato)) + QStringLiteral("\r\nRiparazione: ")
        + r.testo(QString(nomi::txtDescrizioneRiparazione));
    r.testi[QString(nomi::txtDataIngresso)] = italian::formatDate(oggi);
    // The repair starts again: its dates, order, description, notes and costs are the new card's.
    for (QLatin1StringView c : {nomi::txtDataRiparazione, nomi::txtDataRiconsegna, nomi::txtDataOrdine, nomi::txtNumOrdine,
             nomi::txtDescrizioneRiparazione, nomi::txtNoteStampa, nomi::txtNoteInterne})
        if (r.testi.count(QString(c)))
            r.testi[QString(c)] = QString();
    // The count test avoids creating entries for boxes outside the profile, as in the loop above.
    for (QLatin1StringView c : {nomi::txtCostoPreventivo, nomi::txtCostoAddebitato, nomi::txtCostoSubito, nomi::chkRiconsegnato})
        if (r.testi.count(QString(c)))
            r.testi[QString(c)] = QStringLiteral("0");
    r.tag[QString(nomi::cboStatoRip)] = num(imp.statoPredefinito);
    // The values read belong to the row a save will update, which is this card's. With the earlier
    // card's map, valori would compare the texts with another row's contents.
    r.letti = std::move(d.letti);
    d = std::move(r);
}

// The way back from mostra. No value is returned for an amount that cannot be read, and valori
// turns that into an error. An unreadable date is not an error: it is stored as Null. For a flag,
// any text other than "1" is false.
std::optional<Value> SalvataggioScheda::converti(const ColonnaScheda& c, const QString& sorgente) const
{
    switch (c.conversione) {
    case C::Testo: {
        // The filter takes out apostrophes, which is what lets istruzioneLeggibile put the text
        // between quotes as it is.
        QString testo = sqltext::quoteFilter(sorgente);
        if (imp_.tutteMaiuscole && !comeDigitato(c.colonna))
            testo = upperCase(testo);
        return Value(testo);
    }
    case C::Data: {
        const auto data = italian::parseDate(sorgente);
        return data ? Value(*data) : Value::null();
    }
    case C::Importo:
        if (const auto importo = italian::parseAmount(sorgente))
            return Value(*importo);
        return std::nullopt;
    case C::Flag:
        return Value(sorgente == QLatin1String("1"));
    case C::Intero:
        return Value(wholeNumber(sorgente, QStringLiteral("frmScheda")));
    }
    return std::nullopt;
}

// Called for the check before writing, for the statement, for letti after the save and for the log
// line, so it must not change anything and must give the same columns in the same order each time.
// valoreDaSalvare gets the value read, the current text and the conversion to use on it.
std::vector<SalvataggioScheda::ValoreColonna> SalvataggioScheda::valori(const DatiScheda& d, bool statoCambiato, QDate oggi) const
{
    static const QString cambioStato = QStringLiteral("DataUltCambiaStato");
    std::vector<ValoreColonna> v;
    for (const ColonnaScheda& c : colonne()) {
        if (!c.in(profilo_.colonne))
            continue;
        const QString sorgente = c.sorgente == S::Tag ? d.tagDi(c.controllo) : d.testo(c.controllo);
        const auto letto = d.letti.find(c.colonna);
        std::optional<Value> valore = valoreDaSalvare(letto == d.letti.end() ? std::nullopt : std::optional(letto->second),
            sorgente, [&](const QString& t) { return converti(c, t); });
        if (!valore)
            throwTypeMismatch(QStringLiteral("frmScheda"));
        v.push_back({&c.colonna, std::move(*valore), c.conversione, sorgente});
        // The date of the last change of state has no entry in colonne(); it follows DataOrdine in
        // the list. Taking DataOrdine out of the table, or out of the complete set, would stop it
        // from being written. The name is a static string because the entry keeps a pointer to it.
        if (c.colonna == QLatin1String("DataOrdine") && statoCambiato && profilo_.colonne == InsiemeColonne::Completa)
            v.push_back({&cambioStato, Value(oggi), C::Data, QString()});
    }
    return v;
}

// Names and values are added in the same pass, so the nth placeholder matches the nth value, and
// the ID comes last for the Where clause.
IstruzioneScheda SalvataggioScheda::istruzione(const DatiScheda& d, bool statoCambiato, QDate oggi) const
{
    IstruzioneScheda i;
    QStringList parti;
    for (ValoreColonna& c : valori(d, statoCambiato, oggi)) {
        parti << *c.colonna + QStringLiteral(" = ?");
        // Sealing happens here and not in valori, so letti keeps the code in the form the box
        // shows and the next comparison is made on that text.
        if (comeDigitato(*c.colonna))
            c.valore = sigillaCodice(c.valore.toString());
        i.valori.push_back(std::move(c.valore));
    }
    i.sql = QStringLiteral("Update TApparecchi Set ") + parti.join(QStringLiteral(", ")) + QStringLiteral(" Where ID = ?");
    i.valori.push_back(d.idScheda);
    return i;
}

// Writes the same columns as istruzione with their values spelled out, for the log; the statement
// that is run stays the one with parameters. The order of the tests counts: a secret is masked
// before its value is looked at, so the log does not show even whether it is Null, and the
// conversions in the switch come after the kinds of value they would not fit.
QString SalvataggioScheda::istruzioneLeggibile(const DatiScheda& d, bool statoCambiato, QDate oggi) const
{
    QStringList parti;
    for (const ValoreColonna& c : valori(d, statoCambiato, oggi)) {
        const Value& v = c.valore;
        QString testo;
        if (segreta(*c.colonna))
            testo = QStringLiteral("'***'");
        else if (v.isNull())
            testo = QStringLiteral("Null");
        else if (c.conversione != C::Testo && v.type() == Value::Type::Text)
            // Kept as an older release stored it in a number column.
            testo = QLatin1Char('\'') + sqltext::quoteFilter(v.toString()) + QLatin1Char('\'');
        else if (v.type() == Value::Type::Blob)
            testo = QStringLiteral("X'") + QString::fromLatin1(v.toBlob().toHex().toUpper()) + QLatin1Char('\'');
        else
            switch (c.conversione) {
            case C::Testo:
                // Quote-filtered: no apostrophe inside.
                testo = QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
                break;
            case C::Data:
                testo = sqltext::dateLiteral(v.toDateTime().date());
                break;
            case C::Importo:
                testo = sqltext::amount(v.toCurrency());
                break;
            case C::Flag:
                testo = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
                break;
            case C::Intero:
                testo = num(v.toInt());
                break;
            }
        parti << *c.colonna + QStringLiteral(" = ") + testo;
    }
    return QStringLiteral("Update TApparecchi Set ") + parti.join(QStringLiteral(", ")) + QStringLiteral(" Where ID = ")
        + num(d.idScheda);
}

EsitoSalvataggio SalvataggioScheda::salva(DatiScheda& d, bool statoCambiato, QDate oggi)
{
    EsitoSalvataggio esito;
    // Number, tag and ID are set on d while the transaction runs. Putting this copy back after a
    // failure returns a new card to ID 0, so the next attempt inserts it again instead of updating
    // a row that was never committed.
    const DatiScheda prima = d;
    try {
        // An intake or purchase date that is empty or unreadable becomes today's before
        // conversion; left as it was, converti would store Null.
        for (QLatin1StringView box : {nomi::txtDataIngresso, nomi::txtDataDocAcquisto})
            if (!italian::isDate(d.testo(QString(box))))
                d.testi[QString(box)] = italian::formatDate(oggi);
        valori(d, statoCambiato, oggi); // every value converts before anything is written

        // Decided before the insert below gives the card its ID.
        const bool nuova = d.idScheda == 0;
        const QString numBox = QString(nomi::txtNumScheda);
        conn_.writeTransaction([&] {
            if (nuova) {
                passo(Passo::Numero);
                const long long n = shared::NuovoNumeroScheda(conn_);
                d.testi[numBox] = num(n);
                d.tag[numBox] = num(n);
                passo(Passo::Riga);
                // The row is created with its number alone. The other columns follow in the Update
                // shared with existing cards, which needs the ID returned here.
                d.idScheda = conn_.insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (?)"), {Value(n)});
            } else {
                const long long nuovo = wholeNumber(d.testo(numBox), QStringLiteral("frmScheda"));
                const long long vecchio = wholeNumber(d.tagDi(numBox), QStringLiteral("frmScheda"));
                // With 118 in the tag and 120 in the box the card is being renumbered. The counter
                // is locked before numeroUsato looks, so no other writer that takes the same lock
                // can claim 120 between the test and the commit.
                if (nuovo != vecchio) {
                    passo(Passo::Rinumero);
                    conn_.lockCounter(shared::ContatoreSchede); // as every writer of a card number
                    if (numeroUsato(conn_, nuovo, d.idScheda))
                        throw db::DbError(
                            db::DbError::Constraint, QStringLiteral("Esiste già una scheda con il numero inserito"));
                    // Checklist lines refer to the card's number, not its ID, so they have to
                    // follow it to the new one.
                    conn_.execute(QStringLiteral("Update TTestCQSchede Set NumScheda = ? Where NumScheda = ?"),
                        {Value(nuovo), Value(vecchio)});
                    d.tag[numBox] = num(nuovo);
                }
            }
            if (profilo_.righeRicambi) {
                passo(Passo::Ricambi);
                SalvaRicambi(conn_, d.idScheda, d.ricambi,
                    {d.testo(QString(nomi::txtDataRiparazione)), d.testo(QString(nomi::txtDataIngresso)),
                        d.testo(QString(nomi::txtDescrizioneRiparazione))});
            }

            passo(Passo::Aggiornamento);
            // Built at this point because it reads the ID and number assigned above; prepared
            // before the insert it would carry ID 0.
            const IstruzioneScheda aggiorna = istruzione(d, statoCambiato, oggi);
            // Another workstation deleted the card meanwhile: nothing of it is stored.
            if (conn_.execute(aggiorna.sql, aggiorna.valori) == 0)
                throw db::DbError(db::DbError::NoCurrentRecord,
                    QStringLiteral("La scheda non esiste più: è stata eliminata da un'altra postazione."), aggiorna.sql);

            passo(Passo::Allegati);
            // An empty slot is skipped, so its stored row remains. A filled one is updated, and
            // inserted when the update finds no row; both statements take the same three
            // parameters in the same order.
            for (std::size_t i = 0; i < d.allegati.size(); ++i) {
                if (d.allegati[i].isEmpty())
                    continue;
                const Params riga = {Value(sqltext::quoteFilter(d.allegati[i])), Value(d.idScheda), Value(long(i))};
                if (conn_.execute(
                        QStringLiteral("Update TAllegati Set FileAllegato = ? Where ID_Scheda = ? and NumAllegato = ?"), riga)
                    == 0)
                    conn_.execute(
                        QStringLiteral("Insert Into TAllegati (FileAllegato, ID_Scheda, NumAllegato) Values (?, ?, ?)"), riga);
            }

            if (profilo_.codiciRicambi) {
                passo(Passo::CodiciRicambi);
                // Rewritten whole, in the list's order; a code longer than the column keeps its start.
                conn_.execute(QStringLiteral("Delete From TRicambiScheda Where ID_Scheda = ?"), {Value(d.idScheda)});
                for (const QString& codice : d.codiciRicambi)
                    conn_.execute(QStringLiteral("Insert Into TRicambiScheda (ID_Scheda, CodiceRicambio) Values (?, ?)"),
                        {Value(d.idScheda), Value(codice.left(30))});
            }

            if (profilo_.controlloQualita) {
                passo(Passo::ControlloQualita);
                const Value numero = wholeNumber(d.testo(numBox), QStringLiteral("frmScheda"));
                // Removes the lines under the number the card has now, after any renumbering. They
                // are written again just when the checklist is ticked, so unticking it and saving
                // drops them.
                conn_.execute(QStringLiteral("Delete From TTestCQSchede Where NumScheda = ?"), {numero});
                if (d.spuntato(QString(nomi::chkAttivaCQ)))
                    for (const RigaCQ& r : d.righeCQ)
                        conn_.execute(QStringLiteral("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (?, ?, ?)"),
                            {numero, Value(r.idTest), Value(r.esito)});
            }

            passo(Passo::CodiceBarre);
            const QString codice = d.testo(QString(nomi::txtCodBarre));
            if (!codice.isEmpty()) {
                // Repeated inside the transaction although the code may have been tested when it
                // was generated: another card can have been saved with it since. The exception
                // undoes the steps above.
                if (codiceBarreUsato(conn_, codice, d.idScheda))
                    throw db::DbError(db::DbError::Constraint,
                        QStringLiteral(
                            "Il codice a barre indicato è già stato inserito. Impossibile inserire lo stesso codice."));
                // The counter "Genera" drew for the code: ContatoreBarCode is a Long.
                const std::optional<long long> contatore = tryWholeNumber(d.tagDi(QString(nomi::txtCodBarre)),
                    WholeNumberRule{WholeNumberRule::Decimals::Refused, 1, std::numeric_limits<qint32>::max()});
                // A tag of "0", meaning no generated code, falls below the minimum of 1 and leaves
                // the counter alone. The Where clause lets the counter move forward and not back:
                // with 50 stored and 42 drawn here, nothing changes, so a later draw does not
                // start again from numbers already passed.
                if (contatore)
                    conn_.execute(QStringLiteral("Update TImpostEtichette Set ContatoreBarCode = ? Where ContatoreBarCode < ? "
                                                 "Or ContatoreBarCode Is Null"),
                        {Value(*contatore), Value(*contatore)});
            }
            passo(Passo::Commit);
        });
    } catch (const Error& e) {
        // Any failure of the sequence (database or conversion) leaves the card as it was.
        d = prima;
        esito.messaggio = errorTextAtLine(e);
        return esito;
    }
    esito.riuscito = true;
    // The card now holds what was written: the next save compares with that.
    for (const ValoreColonna& c : valori(d, statoCambiato, oggi)) {
        // Mirrors the load: Null has no entry, other values are kept with the text they came from.
        // Without this a second save from the same window would compare with the values read
        // before the first.
        if (c.valore.isNull())
            d.letti.erase(*c.colonna);
        else
            d.letti[*c.colonna] = ValoreLetto{c.valore, c.sorgente};
    }
    // Composed after the commit, so a new card is logged with its real ID and number. The save
    // already counts as successful here; a problem in writing the log is reported through
    // avvisoLog.
    esito.rigaLog = operatore_ + profilo_.separatoreLog + istruzioneLeggibile(d, statoCambiato, oggi);
    shared::ScriviLogComandi(esito.rigaLog, &esito.avvisoLog);
    return esito;
}

} // namespace fx::jobcard
