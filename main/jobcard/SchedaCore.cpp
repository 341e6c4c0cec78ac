#include "main/jobcard/SchedaCore.h"

#include "platform/types/ItalianRules.h"

#include "main/jobcard/ControlloQualita.h"

#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"
#include "shared/LogComandi.h"
#include "shared/SqlLiterals.h"

#include <QStringList>

namespace fx::jobcard {

namespace {

using C = Conversione;
using S = Sorgente;

ColonnaScheda col(const char* colonna, const char* controllo, Conversione c, Sorgente s = S::Testo)
{
    return {QString::fromLatin1(colonna), QString::fromLatin1(controllo), s, c};
}

QString num(long long n) { return QString::number(n); }

[[noreturn]] void tipoNonCorrispondente()
{
    throw ComError(ComError::TypeMismatch, QStringLiteral("frmScheda"), QStringLiteral("Tipo non corrispondente"));
}

long long intero(const QString& testo)
{
    bool ok = false;
    const long long n = testo.trimmed().toLongLong(&ok);
    if (!ok)
        tipoNonCorrispondente();
    return n;
}

// The secrets of the card never reach the command log.
bool segreta(const QString& colonna)
{
    return colonna == QLatin1String("CodicePIN") || colonna == QLatin1String("CodiceSblocco")
        || colonna == QLatin1String("NoteInterne");
}

// Upper-casing leaves the codes as the customer gave them.
bool comeDigitato(const QString& colonna)
{
    return colonna == QLatin1String("CodicePIN") || colonna == QLatin1String("CodiceSblocco");
}

QString mostra(const Value& v, Conversione c)
{
    switch (c) {
    case C::Importo:
        return v.isMissing() ? QString() : italian::format(v.toCurrency(), QStringLiteral("#,##0.00"));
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

void caricaUbicazione(db::Connection& conn, DatiScheda& d)
{
    const QString box = QStringLiteral("txtUbicazione");
    auto rs = conn.openRecordset(QStringLiteral("Select * From TUbicazioni Where Codice = ") + num(intero(d.tagDi(box))));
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
    d.righeCQ.clear();
    if (d.spuntato(QStringLiteral("chkAttivaCQ")))
        d.righeCQ = CaricaTestCQ(conn, true, intero(d.testo(QStringLiteral("txtNumScheda"))),
                                 intero(d.tagDi(QStringLiteral("cboTipoApparecchio"))));
}

} // namespace

void caricaCliente(db::Connection& conn, DatiScheda& d)
{
    static const char* const campi[][2] = {{"txtCliente_NomeCognome", "NomeCognome"}, {"txtCliente_Indirizzo", "Indirizzo"},
                                           {"txtCliente_Citta", "Citta"}, {"txtCliente_NumeroTelefono", "NumeroTelefono"},
                                           {"txtCliente_TelFisso", "TelFisso"}, {"txtCliente_Email", "Email"}};
    auto rs = conn.openRecordset(QStringLiteral("Select * From TClienti Where ID = ") + num(intero(d.tagDi(QStringLiteral("txtCliente_NomeCognome")))));
    for (const auto& c : campi)
        d.testi[QString::fromLatin1(c[0])] = rs->eof() ? QString() : italian::text(rs->value(QString::fromLatin1(c[1])));
}

const std::vector<ColonnaScheda>& colonne()
{
    static const std::vector<ColonnaScheda> tabella = {
        col("DataIngresso", "txtDataIngresso", C::Data),
        col("TipoDocAcquisto", "optTipoDocumento", C::Testo),
        col("NumeroDocAcquisto", "txtNumeroDocumento", C::Testo),
        col("DataRiconsegna", "txtDataRiconsegna", C::Data),
        col("DataRiparazione", "txtDataRiparazione", C::Data),
        col("DataPrevRip", "txtDataPrevRip", C::Data),
        col("DataDocAcquisto", "txtDataDocAcquisto", C::Data),
        col("DataPreventivo", "txtDataPreventivo", C::Data),
        col("DataOrdine", "txtDataOrdine", C::Data),
        col("AttivaCQ", "chkAttivaCQ", C::Flag),
        col("isInGaranzia", "chkInGaranzia", C::Flag),
        col("isRiparazioneInSede", "chkRiparazioneInSede", C::Flag),
        col("isRiconsegnato", "chkRiconsegnato", C::Flag),
        col("isArchivioFoto", "chkArchivioFoto", C::Flag),
        col("isEsameTecnico", "chkEsameTecnico", C::Flag),
        col("RipaPagamento", "chkRipaPagamento", C::Flag),
        col("ID_StatoRip", "cboStatoRip", C::Intero, S::Tag),
        col("Cod_TipoApparecchio", "cboTipoApparecchio", C::Intero, S::Tag),
        col("Cod_Marca", "cboMarca", C::Intero, S::Tag),
        col("ID_CentroAss", "txtID_CentroAss", C::Intero, S::Tag),
        col("Modello", "txtModello", C::Testo),
        col("SerialNumber", "txtSerialNumber", C::Testo),
        col("SerialNumber2", "txtSerialNumber2", C::Testo),
        col("SerialNumber3", "txtSerialNumber3", C::Testo),
        col("Gruppo", "txtGruppo", C::Testo),
        col("AccessoriConsegnati", "txtAccessoriConsegnati", C::Testo),
        col("StatoGenerale", "txtStatoGenerale", C::Testo),
        col("ConsegnatoSenzaDoc", "chkConsegnatoSenzaDoc", C::Flag),
        col("RifDDTEntrata", "txtRifDDTEntrata", C::Testo),
        col("RifDDTUscita", "txtRifDDTUscita", C::Testo),
        col("ID_UltDDTEntrata", "txtRifDDTEntrata", C::Intero, S::Tag),
        col("ID_UltDDTUscita", "txtRifDDTUscita", C::Intero, S::Tag),
        col("RifDDTEntrataComm", "txtRifDDTEntrataComm", C::Testo),
        col("RifDDTUscitaComm", "txtRifDDTUscitaComm", C::Testo),
        col("ID_UltDDTEntrataComm", "txtRifDDTEntrataComm", C::Intero, S::Tag),
        col("ID_UltDDTUscitaComm", "txtRifDDTUscitaComm", C::Intero, S::Tag),
        col("CodiceBarreEtich", "txtCodBarre", C::Testo),
        col("isFarePreventivo", "chkisFarePreventivo", C::Flag),
        col("DifettoSegnalato", "txtDifettoSegnalato", C::Testo),
        col("Sost_MarcaModello", "txtSost_MarcaModello", C::Testo),
        col("Sost_SerialNumber", "txtSost_SerialNumber", C::Testo),
        col("Sost_StatoGenerale", "txtSost_StatoGenerale", C::Testo),
        col("DescrizioneRiparazione", "txtDescrizioneRiparazione", C::Testo),
        col("CostoSubito", "txtCostoSubito", C::Importo),
        col("CostoAddebitato", "txtCostoAddebitato", C::Importo),
        col("AccontoRiparazione", "txtAccontoRiparazione", C::Importo),
        col("CostoPreventivo", "txtCostoPreventivo", C::Importo),
        col("NoteStampa", "txtNoteStampa", C::Testo),
        col("NoteInterne", "txtNoteInterne", C::Testo),
        col("Comunicazioni", "txtComunicazioni", C::Testo),
        col("NumeroScheda", "txtNumScheda", C::Intero),
        col("TecnicoCheHaConcluso", "txtTecnicoCheHaConcluso", C::Testo),
        col("Cod_Ubicazione", "txtUbicazione", C::Intero, S::Tag),
        col("ID_Cliente", "txtCliente_NomeCognome", C::Intero, S::Tag),
        col("Cod_Committente", "txtCommittente", C::Intero, S::Tag),
        col("RifDocRic", "txtRifDocRic", C::Testo),
        col("NoteSullaRiparazione", "txtNoteSullaRiparazione", C::Testo),
        col("NonConformita", "txtNonConformita", C::Testo),
        col("NomeOperatore", "cboNomeOperatore", C::Testo),
        col("NumOrdine", "txtNumOrdine", C::Testo),
        col("DaFatturare", "chkDaFatturare", C::Flag),
        col("FatturaEseguita", "chkFatturaEseguita", C::Flag),
        col("CodicePIN", "txtCodicePIN", C::Testo),
        col("CodiceSblocco", "txtCodiceSblocco", C::Testo),
        col("RiparazioneRichiesta", "txtRiparazioneRichiesta", C::Testo),
    };
    return tabella;
}

QString DatiScheda::testo(const QString& controllo) const
{
    const auto it = testi.find(controllo);
    return it == testi.end() ? QString() : it->second;
}

QString DatiScheda::tagDi(const QString& controllo) const
{
    const auto it = tag.find(controllo);
    return it == tag.end() ? QStringLiteral("0") : it->second;
}

ImpostazioniScheda leggiImpostazioni(db::Connection& conn)
{
    ImpostazioniScheda imp;
    auto rs = conn.openRecordset(QStringLiteral("Select * From TImpostazioni"));
    if (!rs->eof()) {
        imp.tutteMaiuscole = rs->value(QStringLiteral("TutteDescrMaiusc")).toBool();
        imp.noteInterneProtette = rs->value(QStringLiteral("NoteInterneConPassword")).toBool();
        imp.giorniConsegnaPrevista = int(rs->value(QStringLiteral("GiorniConsegnaPrevista")).toInt());
        imp.statoPredefinito = rs->value(QStringLiteral("ID_StatoRipPredefinito")).toInt();
    }
    auto et = conn.openRecordset(QStringLiteral("Select * From TImpostEtichette"));
    if (!et->eof())
        imp.testoEtichetta = italian::text(et->value(QStringLiteral("TestoPredefinito")));
    return imp;
}

long long prossimoNumero(db::Connection& conn)
{
    return conn.scalar(QStringLiteral("Select Max(NumeroScheda) as MaxNumScheda From TApparecchi")).toInt() + 1;
}

QString dataConsegnaPrevista(int giorni, QDate oggi)
{
    return giorni > 0 ? italian::formatDate(oggi.addDays(giorni)) : QString();
}

DatiScheda nuovaScheda(db::Connection& conn, const ImpostazioniScheda& imp, const QString& operatore, QDate oggi)
{
    DatiScheda d;
    for (const char* box : {"txtCliente_NomeCognome", "txtUbicazione", "txtCommittente", "txtID_CentroAss", "txtRifDDTEntrata",
                            "txtRifDDTUscita", "txtRifDDTEntrataComm", "txtRifDDTUscitaComm", "txtCodBarre", "cboMarca"})
        d.tag[QString::fromLatin1(box)] = QStringLiteral("0");
    // Every column has its control's value from the start: empty text, "0" for flags and keys.
    for (const ColonnaScheda& c : colonne()) {
        if (c.sorgente == S::Tag)
            d.tag[c.controllo] = QStringLiteral("0");
        else
            d.testi[c.controllo] = c.conversione == C::Flag ? QStringLiteral("0") : QString();
    }
    for (const char* box : {"txtCostoSubito", "txtCostoAddebitato", "txtCostoPreventivo", "txtAccontoRiparazione"})
        d.testi[QString::fromLatin1(box)] = QStringLiteral("0,00");
    d.testi[QStringLiteral("txtNumeroDocumento")] = QStringLiteral("0");
    d.testi[QStringLiteral("txtNumOrdine")] = QStringLiteral("0");
    d.testi[QStringLiteral("txtDataPreventivo")] = QStringLiteral("01/01/2000");
    d.testi[QStringLiteral("txtAccessoriConsegnati")] = QStringLiteral("Nessuno\r\n");
    d.testi[QStringLiteral("txtCliente_NumeroTelefono")] = QStringLiteral("Ricerca con numero attivata");
    d.testi[QStringLiteral("txtDataPrevRip")] = dataConsegnaPrevista(imp.giorniConsegnaPrevista, oggi);
    d.testi[QStringLiteral("txtTestoLiberoSuEtich")] = imp.testoEtichetta;
    d.tag[QStringLiteral("cboStatoRip")] = num(imp.statoPredefinito);

    const QString numero = num(prossimoNumero(conn));
    d.testi[QStringLiteral("txtNumScheda")] = numero;
    d.tag[QStringLiteral("txtNumScheda")] = numero;
    d.testi[QStringLiteral("txtDataIngresso")] = italian::formatDate(oggi);
    d.testi[QStringLiteral("optTipoDocumento")] = QStringLiteral("N");
    d.testi[QStringLiteral("cboNomeOperatore")] = operatore;
    return d;
}

QString riferimentoDocumento(db::Connection& conn, long long idDocumento)
{
    auto rs = conn.openRecordset(QStringLiteral("Select Sigla, Num, DataDoc From TDocTrasporto Where ID = ") + num(idDocumento));
    if (rs->eof())
        return QString();
    const Value data = rs->value(2);
    return italian::text(rs->value(0)) + italian::text(rs->value(1)) + QStringLiteral(" del ")
        + (data.isMissing() ? QString() : italian::formatDate(data.toDateTime().date()));
}

DatiScheda caricaScheda(db::Connection& conn, long long id, const ImpostazioniScheda& imp, const QString& operatore,
                        QDate oggi)
{
    DatiScheda d = nuovaScheda(conn, imp, operatore, oggi);
    d.testi[QStringLiteral("txtDataPrevRip")] = QString();
    d.idScheda = id;
    auto rs = conn.openRecordset(QStringLiteral("Select TApparecchi.*, TCentriAss.RagioneSociale as RagSocCentroAss "
                                                "From TApparecchi Left Join TCentriAss ON TApparecchi.ID_CentroAss = TCentriAss.ID "
                                                "Where TApparecchi.ID = ") + num(id));
    if (rs->eof())
        throw db::DbError(db::DbError::NoCurrentRecord, QStringLiteral("Nessun record corrente."));
    for (const ColonnaScheda& c : colonne()) {
        const QString testo = mostra(rs->value(c.colonna), c.conversione);
        (c.sorgente == S::Tag ? d.tag : d.testi)[c.controllo] = testo;
    }
    d.tag[QStringLiteral("txtNumScheda")] = d.testo(QStringLiteral("txtNumScheda"));
    const QString tipo = d.testo(QStringLiteral("optTipoDocumento"));
    if (tipo != QLatin1String("S") && tipo != QLatin1String("F"))
        d.testi[QStringLiteral("optTipoDocumento")] = QStringLiteral("N");
    d.testi[QStringLiteral("txtID_CentroAss")] = italian::text(rs->value(QStringLiteral("RagSocCentroAss")));
    // The label counter belongs to a code generated in this window only.
    d.tag[QStringLiteral("txtCodBarre")] = QStringLiteral("0");
    rs.reset();

    for (const char* box : {"txtRifDDTEntrata", "txtRifDDTUscita", "txtRifDDTEntrataComm", "txtRifDDTUscitaComm"}) {
        const QString b = QString::fromLatin1(box);
        const long long doc = intero(d.tagDi(b));
        if (doc != 0)
            d.testi[b] = riferimentoDocumento(conn, doc);
    }
    const long long committente = intero(d.tagDi(QStringLiteral("txtCommittente")));
    d.testi[QStringLiteral("txtCommittente")] = QString();
    if (committente != 0) {
        auto c = conn.openRecordset(QStringLiteral("Select Committente From TCommittenti Where Codice = ") + num(committente));
        if (!c->eof())
            d.testi[QStringLiteral("txtCommittente")] = italian::text(c->value(0));
    }
    caricaCliente(conn, d);
    caricaUbicazione(conn, d);

    auto all = conn.openRecordset(QStringLiteral("Select NumAllegato, FileAllegato From TAllegati Where ID_Scheda = ") + num(id));
    for (; !all->eof(); all->moveNext()) {
        const auto slot = all->value(0).toInt();
        if (slot >= 0 && slot < 6)
            d.allegati[std::size_t(slot)] = italian::text(all->value(1));
    }
    auto ric = conn.openRecordset(QStringLiteral("Select CodiceRicambio From TRicambiScheda Where ID_Scheda = ") + num(id));
    for (; !ric->eof(); ric->moveNext())
        d.codiciRicambi.push_back(italian::text(ric->value(0)));
    caricaTestCQ(conn, d);
    return d;
}

void statoScelto(DatiScheda& d, const QString& voceStato, QDate oggi)
{
    if (voceStato.section(QLatin1Char('-'), 1, 1).contains(QLatin1String("RIPARATO")))
        d.testi[QStringLiteral("txtDataRiparazione")] = italian::formatDate(oggi);
}

void riconsegnaCambiata(DatiScheda& d, QDate oggi)
{
    const QString box = QStringLiteral("txtDataRiconsegna");
    if (!italian::isDate(d.testo(box)))
        d.testi[box] = italian::formatDate(oggi);
}

void preventivoCambiato(DatiScheda& d, QDate oggi)
{
    const QString data = QStringLiteral("txtDataPreventivo");
    const auto importo = italian::parseAmount(d.testo(QStringLiteral("txtCostoPreventivo")));
    const bool inserito = importo && *importo != Currency();
    if (inserito && d.testo(data) == QLatin1String("01/01/2000"))
        d.testi[data] = italian::formatDate(oggi);
    else if (!inserito)
        d.testi[data] = QStringLiteral("01/01/2000");
}

bool codiceBarreUsato(db::Connection& conn, const QString& codice, long long idScheda)
{
    return !conn.openRecordset(QStringLiteral("Select ID From TApparecchi Where CodiceBarreEtich = '")
                               + shared::SostituisciApici(codice) + QStringLiteral("' and ID <> ") + num(idScheda))
                ->eof();
}

bool codiceBarreErrato(const QString& codice)
{
    return codice.size() == 13 && rules::ean13CheckDigit(codice.left(12)) != codice.at(12).digitValue();
}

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

std::vector<SchedaTrovata> schedeStessoSeriale(db::Connection& conn, const QString& seriale, long long idScheda, Seriale quale)
{
    std::vector<SchedaTrovata> trovate;
    if (seriale.isEmpty())
        return trovate;
    const QString s = shared::SostituisciApici(seriale);
    const QString colonna = quale == Seriale::Primo ? QStringLiteral("SerialNumber") : QStringLiteral("SerialNumber2");
    auto rs = conn.openRecordset(QStringLiteral("Select ID, NumeroScheda From TApparecchi Where ID <> ") + num(idScheda)
                                 + QStringLiteral(" and (") + colonna + QStringLiteral(" = '") + s
                                 + QStringLiteral("' or SerialNumber3 = '") + s + QStringLiteral("') Order By ID"));
    for (; !rs->eof(); rs->moveNext())
        trovate.push_back({rs->value(0).toInt(), rs->value(1).toInt()});
    return trovate;
}

QString elencoSchede(const std::vector<SchedaTrovata>& schede)
{
    QStringList numeri;
    for (const SchedaTrovata& s : schede)
        numeri << num(s.numero);
    return QStringLiteral("Il seriale è già presente nelle schede  ") + numeri.join(QStringLiteral(", "));
}

bool numeroUsato(db::Connection& conn, long long numero, long long idScheda)
{
    return !conn.openRecordset(QStringLiteral("Select ID From TApparecchi Where ID <> ") + num(idScheda)
                               + QStringLiteral(" and NumeroScheda = ") + num(numero))
                ->eof();
}

void richiamaScheda(db::Connection& conn, DatiScheda& d, long long idPrecedente, const ImpostazioniScheda& imp, QDate oggi)
{
    const DatiScheda prec = caricaScheda(conn, idPrecedente, imp, d.testo(QStringLiteral("cboNomeOperatore")), oggi);
    // The device and the customer come over; what identifies, dates or bills the earlier card does not.
    static const char* const copiati[] = {"cboTipoApparecchio", "cboMarca", "txtModello", "txtSerialNumber", "txtSerialNumber2",
                                          "txtSerialNumber3", "txtGruppo", "txtAccessoriConsegnati", "txtStatoGenerale",
                                          "txtCliente_NomeCognome", "txtCliente_Indirizzo", "txtCliente_Citta",
                                          "txtCliente_NumeroTelefono", "txtCliente_TelFisso", "txtCliente_Email",
                                          "txtCommittente", "txtID_CentroAss", "txtUbicazione", "chkInGaranzia",
                                          "txtCodicePIN", "txtCodiceSblocco"};
    for (const char* c : copiati) {
        const QString k = QString::fromLatin1(c);
        if (prec.testi.count(k))
            d.testi[k] = prec.testo(k);
        if (prec.tag.count(k))
            d.tag[k] = prec.tagDi(k);
    }
    d.testi[QStringLiteral("txtDifettoSegnalato")] = QStringLiteral("\r\n\r\n") + prec.testo(QStringLiteral("txtDataIngresso"))
        + QStringLiteral("\r\nDifetto: ") + prec.testo(QStringLiteral("txtDifettoSegnalato"))
        + QStringLiteral("\r\nRiparazione: ") + prec.testo(QStringLiteral("txtDescrizioneRiparazione"));
}

QString SalvataggioScheda::istruzione(const DatiScheda& d, bool statoCambiato, QDate oggi, bool mascherata) const
{
    QStringList parti;
    for (const ColonnaScheda& c : colonne()) {
        const QString sorgente = c.sorgente == S::Tag ? d.tagDi(c.controllo) : d.testo(c.controllo);
        QString valore;
        switch (c.conversione) {
        case C::Testo:
            valore = QLatin1Char('\'') + shared::SostituisciApici(sorgente) + QLatin1Char('\'');
            break;
        case C::Data: {
            const auto data = italian::parseDate(sorgente);
            valore = data ? data->toString(QStringLiteral("#yyyy-MM-dd#")) : QStringLiteral("Null");
            break;
        }
        case C::Importo: {
            const auto importo = italian::parseAmount(sorgente);
            if (!importo)
                tipoNonCorrispondente();
            valore = shared::ValutaPerSQL(*importo);
            break;
        }
        case C::Flag:
            valore = sorgente == QLatin1String("1") ? QStringLiteral("True") : QStringLiteral("False");
            break;
        case C::Intero:
            valore = num(intero(sorgente));
            break;
        }
        if (mascherata && segreta(c.colonna))
            valore = QStringLiteral("'***'");
        QString parte = c.colonna + QStringLiteral(" = ") + valore;
        if (imp_.tutteMaiuscole && !comeDigitato(c.colonna))
            parte = parte.toUpper();
        parti << parte;
        if (c.colonna == QLatin1String("DataOrdine") && statoCambiato)
            parti << QStringLiteral("DataUltCambiaStato = ") + oggi.toString(QStringLiteral("#yyyy-MM-dd#"));
    }
    return QStringLiteral("Update TApparecchi Set ") + parti.join(QStringLiteral(", ")) + QStringLiteral(" Where ID = ")
        + num(d.idScheda);
}

EsitoSalvataggio SalvataggioScheda::salva(DatiScheda& d, bool statoCambiato, QDate oggi)
{
    EsitoSalvataggio esito;
    const DatiScheda prima = d;
    try {
        for (const char* box : {"txtDataIngresso", "txtDataDocAcquisto"})
            if (!italian::isDate(d.testo(QString::fromLatin1(box))))
                d.testi[QString::fromLatin1(box)] = italian::formatDate(oggi);
        istruzione(d, statoCambiato, oggi, false); // every value converts before anything is written

        const bool nuova = d.idScheda == 0;
        const QString numBox = QStringLiteral("txtNumScheda");
        conn_.writeTransaction([&] {
            if (nuova) {
                passo(Passo::Numero);
                conn_.lockCounter(QStringLiteral("NumeroScheda"));
                const QString n = num(prossimoNumero(conn_));
                d.testi[numBox] = n;
                d.tag[numBox] = n;
                passo(Passo::Riga);
                d.idScheda = conn_.insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (") + n + QLatin1Char(')'));
            } else {
                const long long nuovo = intero(d.testo(numBox));
                const long long vecchio = intero(d.tagDi(numBox));
                if (nuovo != vecchio) {
                    passo(Passo::Rinumero);
                    if (numeroUsato(conn_, nuovo, d.idScheda))
                        throw db::DbError(db::DbError::Constraint, QStringLiteral("Esiste già una scheda con il numero inserito"));
                    conn_.execute(QStringLiteral("Update TTestCQSchede Set NumScheda = ") + num(nuovo)
                                  + QStringLiteral(" Where NumScheda = ") + num(vecchio));
                    d.tag[numBox] = num(nuovo);
                }
            }
            passo(Passo::Ricambi);
            SalvaRicambi(conn_, d.idScheda, d.ricambi,
                         {d.testo(QStringLiteral("txtDataRiparazione")), d.testo(QStringLiteral("txtDataIngresso")),
                          d.testo(QStringLiteral("txtDescrizioneRiparazione"))});

            passo(Passo::Aggiornamento);
            esito.istruzione = istruzione(d, statoCambiato, oggi, false);
            conn_.execute(esito.istruzione);

            passo(Passo::Allegati);
            for (std::size_t i = 0; i < d.allegati.size(); ++i) {
                if (d.allegati[i].isEmpty())
                    continue;
                const QString dove = QStringLiteral(" Where ID_Scheda = ") + num(d.idScheda) + QStringLiteral(" and NumAllegato = ") + num(long(i));
                const QString file = QLatin1Char('\'') + shared::SostituisciApici(d.allegati[i]) + QLatin1Char('\'');
                if (conn_.execute(QStringLiteral("Update TAllegati Set FileAllegato = ") + file + dove) == 0)
                    conn_.execute(QStringLiteral("Insert Into TAllegati (ID_Scheda, NumAllegato, FileAllegato) Values (")
                                  + num(d.idScheda) + QStringLiteral(", ") + num(long(i)) + QStringLiteral(", ") + file + QLatin1Char(')'));
            }

            passo(Passo::ControlloQualita);
            const QString numero = d.testo(numBox);
            conn_.execute(QStringLiteral("Delete From TTestCQSchede Where NumScheda = ") + numero);
            if (d.spuntato(QStringLiteral("chkAttivaCQ")))
                for (const RigaCQ& r : d.righeCQ)
                    conn_.execute(QStringLiteral("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (") + numero
                                  + QStringLiteral(", ") + num(r.idTest) + (r.esito ? QStringLiteral(", True)") : QStringLiteral(", False)")));

            passo(Passo::CodiceBarre);
            const QString codice = d.testo(QStringLiteral("txtCodBarre"));
            if (!codice.isEmpty()) {
                if (codiceBarreUsato(conn_, codice, d.idScheda))
                    throw db::DbError(db::DbError::Constraint,
                                      QStringLiteral("Il codice a barre indicato è già stato inserito. Impossibile inserire lo stesso codice."));
                bool ok = false;
                const long long contatore = d.tagDi(QStringLiteral("txtCodBarre")).toLongLong(&ok);
                if (ok && contatore > 0)
                    conn_.execute(QStringLiteral("Update TImpostEtichette Set ContatoreBarCode = ") + num(contatore)
                                  + QStringLiteral(" Where ContatoreBarCode < ") + num(contatore) + QStringLiteral(" Or ContatoreBarCode Is Null"));
            }
            passo(Passo::Commit);
        });
    } catch (const db::DbError& e) {
        d = prima;
        esito.messaggio = QStringLiteral("Errore ") + num(e.number()) + QLatin1Char(' ') + e.description() + QStringLiteral(" a riga 0");
        return esito;
    } catch (const ComError& e) {
        d = prima;
        esito.messaggio = QStringLiteral("Errore ") + num(e.number()) + QLatin1Char(' ') + e.description() + QStringLiteral(" a riga 0");
        return esito;
    }
    esito.riuscito = true;
    esito.rigaLog = operatore_ + QStringLiteral(" - ") + istruzione(d, statoCambiato, oggi, true);
    shared::ScriviLogComandi(esito.rigaLog, &esito.avvisoLog);
    return esito;
}

} // namespace fx::jobcard
