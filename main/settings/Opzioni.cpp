/*
 * Loads, checks and saves what the options window edits: the settings row, the label row, the
 * job-list columns and the named settings. One table, Campi, ties each box to its store, column
 * and kind, and load, check and save all walk it. carica returns the values and also remembers in
 * the object the row keys, the two counters and the secrets it could not open, so salva needs a
 * carica before it on the same object. salva runs valida first and then writes everything in one
 * transaction, taking care not to overwrite a counter that another program has moved. The
 * functions at the end stand apart: they change the master password and put the SMS credit into
 * words.
 */
#include "main/settings/Opzioni.h"

#include "main/frame/Operatori.h"
#include "main/frame/PasswordOperatore.h"
#include "main/notices/sms/InternetSms.h"
#include "shared/modFixora.h"

#include "platform/db/Connection.h"
#include "platform/os/SecretStore.h"
#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>
#include <limits>

namespace fx::settings {

namespace {

const QString Sorgente = QStringLiteral("Opzioni");

// Captions are read as UTF-8 because they hold accented letters, as in "Qualità"; control and
// column names are plain Latin-1.
Campo campo(const char* controllo, Archivio a, const char* colonna, Genere g, const char* etichetta)
{
    return {QString::fromLatin1(controllo), a, QString::fromLatin1(colonna), g, QString::fromUtf8(etichetta)};
}

// The box is named "chk" plus its column unless a name is given: MostraElencoSchede gives
// chkMostraElencoSchede, while InviaSMSClickatell is tied to chkClickatell by hand.
Campo spunta(const char* colonna, const char* etichetta, const char* controllo = nullptr)
{
    const QByteArray nome = controllo ? QByteArray(controllo) : QByteArray("chk") + colonna;
    return campo(nome.constData(), Archivio::Impostazioni, colonna, Genere::Spunta, etichetta);
}

// The box is always "txt" plus the column, so SiglaDDT gives txtSiglaDDT. The temporary name lives
// until the end of the statement, long enough for campo to copy it.
Campo impostazione(const char* colonna, Genere g, const char* etichetta)
{
    return campo((QByteArray("txt") + colonna).constData(), Archivio::Impostazioni, colonna, g, etichetta);
}

// Thrown during a save, it leaves the transaction's body and salva turns it into the message;
// thrown in carica, it reaches the caller.
[[noreturn]] void rifiuta(const QString& messaggio)
{
    throw ComError(ComError::InvalidCall, Sorgente, messaggio);
}

// The whole number a box holds: decimals go to the nearest whole number, halves to even.
template <class T> constexpr WholeNumberRule InteroNelBox = WholeNumberRule::within<T>(WholeNumberRule::Decimals::Rounded);

// A rate's column holds whole numbers: rounding 22,5 would store another rate than typed.
bool senzaDecimali(const QString& testo)
{
    // 22 equals its rounded value and passes; 22,5 rounds to 22 and does not. A text that is no
    // number gives false as well, so a caller that needs to tell the two apart must also ask
    // parseNumber.
    const std::optional<double> n = italian::parseNumber(testo);
    return n && std::isfinite(*n) && std::nearbyint(*n) == *n;
}

// The numeric value of a box of the kind; nullopt when it holds none.
std::optional<Value> numero(Genere g, const QString& testo)
{
    switch (g) {
    case Genere::Intero32:
        if (auto n = tryWholeNumber(testo, InteroNelBox<std::int32_t>))
            return Value(*n);
        return std::nullopt;
    case Genere::Intero16:
        if (auto n = tryWholeNumber(testo, InteroNelBox<std::int16_t>))
            return Value(*n);
        return std::nullopt;
    case Genere::Aliquota:
        // Decimals are refused before the 32-bit rule, which would round them.
        if (!senzaDecimali(testo))
            return std::nullopt;
        return numero(Genere::Intero32, testo);
    case Genere::Decimale: {
        const std::optional<double> n = italian::parseNumber(testo);
        // Checked before the conversion below, because a double past the float range has no
        // defined float value.
        if (!n || !std::isfinite(*n) || std::fabs(*n) > double(std::numeric_limits<float>::max()))
            return std::nullopt;
        // Through float and back, so the value is one that single precision can hold: 8,1 becomes
        // about 8.10000038.
        return Value(double(float(*n)));
    }
    default:
        return std::nullopt;
    }
}

// A whole number past the range of its kind: the refusal that says the largest, or the
// smallest, the field takes; none for a text that fits or is no number.
std::optional<QString> fuoriLimiti(Genere g, const QString& etichetta, const QString& testo)
{
    // Only whole-number kinds have a range to report; a decimal out of range gets the general
    // message in valida.
    const bool corto = g == Genere::Intero16;
    if (!corto && g != Genere::Intero32 && g != Genere::Aliquota)
        return std::nullopt;
    const std::optional<double> n = italian::parseNumber(testo);
    // numero decides first, so a text the field accepts never gets a message about limits.
    if (!n || numero(g, testo))
        return std::nullopt;
    const double massimo = corto ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
    const double minimo = corto ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int32_t>::min();
    // Rounded as the box rounds: in a 16-bit field 32767,4 counts as 32767 and is within the
    // limit, while 32768 is too large. A number still in range here was refused for another
    // reason, such as the decimals of a rate, and this message would not fit it.
    const double intero = std::nearbyint(*n);
    if (intero <= massimo && intero >= minimo)
        return std::nullopt;
    const QString mostra = QStringLiteral("#,##0");
    return intero > massimo ? QStringLiteral("Il numero %1 di \"%2\" è troppo grande: al massimo %3.")
                                  .arg(testo.trimmed(), etichetta, italian::format(massimo, mostra))
                            : QStringLiteral("Il numero %1 di \"%2\" è troppo piccolo: al minimo %3.")
                                  .arg(testo.trimmed(), etichetta, italian::format(minimo, mostra));
}

// A new numeric kind must be added here as well as in numero, or valida would pass over its boxes.
bool numerico(Genere g)
{
    return g == Genere::Intero32 || g == Genere::Intero16 || g == Genere::Aliquota || g == Genere::Decimale;
}

// Null shows as an empty box, not as 0, so it can be told from a stored zero.
QString mostraNumero(const Value& v)
{
    return v.isMissing() ? QString() : italian::text(v);
}

bool haCartella(const QString& testo)
{
    return testo.contains(u'/') || testo.contains(u'\\');
}

// The file name of a picture text, after its last separator.
QString nomeFile(const QString& testo)
{
    // Without a separator both searches give -1 and the whole text comes back: "logo.png" stays as
    // it is, and "foto\logo.png" gives "logo.png".
    const qsizetype i = std::max(testo.lastIndexOf(u'/'), testo.lastIndexOf(u'\\'));
    return testo.mid(i + 1);
}

// A stored whole number as it is, whatever its size; nullopt for Null.
std::optional<long long> memorizzato(const Value& v)
{
    return v.isMissing() ? std::nullopt : std::optional<long long>(v.toInt());
}

// A stored id that is no longer in the list falls back to the first entry, and an empty list to an
// empty text. The entry matters beyond the display, since scrivi takes the id to store from it.
QString voceStato(const std::vector<StatoRiparazione>& stati, long long id)
{
    for (const StatoRiparazione& s : stati)
        if (s.id == id)
            return s.voce();
    return stati.empty() ? QString() : stati.front().voce();
}

} // namespace

// The captions also appear in the refusal messages. UltNumDDT and ContatoreBarCode are listed so
// that they are loaded and checked like the rest, but scriviContatore writes them apart from the
// other columns. The order is that of the checks, so it decides which problem is reported first.
const std::vector<Campo>& Campi()
{
    using A = Archivio;
    using G = Genere;
    static const std::vector<Campo> v = {
        // Generale
        spunta("MostraElencoSchede", "Apri Elenco delle Schede all'Avvio"),
        spunta("MostraAnteprimaStampa", "Mostra Anteprima di Stampa"),
        spunta("NascondiAppCortesia", "Non stampare Apparecchio di Cortesia"),
        spunta("NascondiAcconto", "Non Stampare Acconto"),
        spunta("NascondiConsegnaPrevista", "Non Stampare Data Consegna Prevista"),
        spunta("NoDoppiaCopia", "Non Stampare Ricevuta in Doppia Copia"),
        spunta("NascondiFirmaRitiro", "Non Stampare Firma per Ritiro"),
        spunta("StampaNomeCommittente", "Stampa Nome del Committente"),
        spunta("NoteInterneConPassword", "Accesso a Note Interne con Password"),
        spunta("isStampaRiparatiConDifetto", "Stampa Difetto in Report Riparati"),
        spunta("isInserisciDescrRiparazione", "Inserisci Descrizione Riparazione In DDT di Riconsegna",
            "chkInserisciDescrRiparazione"),
        spunta("StampaTecnicoRiparatore", "Stampa Tecnico/Operatore su Ricevuta"),
        spunta("AppCortesiaAutomaticoNote", "Riporto automatico dell'Apparecchio di Cortesia nelle Annotazioni"),
        spunta("CaricaTuttiDatiSchedaPrec", "Carica tutti i dati dalla scheda preesistente con stesso seriale"),
        spunta("UploadListinoRicambi", "Upload Listino Ricambi per Rivenditori"),
        spunta("UtilizzaNotePerStampaCQ", "Utilizza lo Spazio delle Note per Stampare i Controlli Qualità"),
        spunta("TutteDescrMaiusc", "Memorizza tutto il Testo in Maiuscolo"),
        spunta("EscludiRiconsegnati", "Escludi Apparecchi Riconsegnati"),
        impostazione("GiorniConsegnaPrevista", G::Intero32, "Giorni di consegna prevista"),
        impostazione("InfoSchedaManut", G::Testo, "Condizioni del Servizio"),
        impostazione("AliqIvaAcquistoPredef", G::Aliquota, "Aliquota Iva Predefinita Acquisti"),
        impostazione("AliqIvaVenditaPredef", G::Aliquota, "Aliquota Iva Predefinita Vendite"),
        // Logo e Intestazione
        impostazione("IndirizzoTelScheda", G::Testo, "Indirizzo, telefono"),
        campo("chkAttivaRicevutaAccettazione", A::Config, "AttivaRicevutaAccettazione", G::Interruttore,
            "Ricevuta Solo Per Accettazione"),
        campo("chkAttivaRicevutaRiconsegna", A::Config, "AttivaRicevutaRiconsegna", G::Interruttore,
            "Ricevuta Solo Per Riconsegna"),
        // Fixora Web Sync
        campo("txtPSWSAddress", A::Config, "PSWSAddress", G::Testo, "Indirizzo del Web Service"),
        campo("txtPSWSKey", A::Config, "PSWSKey", G::Segreto, "Web Service Key"),
        campo("chkPSWSAggiornaGiacenza", A::Config, "PSWSAggiornaGiacenza", G::Interruttore, "Aggiorna Giacenza"),
        campo("chkSincroOrdiniWeb", A::Config, "SincroOrdiniWeb", G::Interruttore, "Sincronizza Ordini Web"),
        campo("chkSincroInvioFatture", A::Config, "SincroInvioFatture", G::Interruttore, "Invio Riparazioni da Fatturare"),
        campo("chkSerialeSoloIMEIValido", A::Config, "SerialeSoloIMEIValido", G::Interruttore,
            "Per nuovi ordini, accettare solo IMEI validi come numeri di serie"),
        campo("txtScriptDownloadOrdini", A::Config, "ScriptDownloadOrdini", G::Testo, "Indirizzo Script per Download Ordini"),
        campo("txtScriptConfermaDownloadOrdini", A::Config, "ScriptConfermaDownloadOrdini", G::Testo,
            "Indirizzo Script per Conferma Download Ordini"),
        campo("txtScriptInvioRiparazioniFattura", A::Config, "ScriptInvioRiparazioniFattura", G::Testo,
            "Indirizzo Script per Invio Riparazioni da Fatturare"),
        campo("txtPasswordScripts", A::Config, "PasswordScripts", G::Segreto, "Password per accesso agli script"),
        impostazione("OnLineWebBaseAddress", G::Testo, "Indirizzo web base dell'applicazione"),
        spunta("StampaCheckOnLine", "Stampa Avviso sulla Ricevuta per Controllo Stato Riparazione sul Sito"),
        impostazione("AvvisoControllaStatoRiparazione", G::Testo, "Avviso"),
        impostazione("OnLineIntervalloMinuti", G::Intero32, "Aggiorna automaticamente ogni ... minuti"),
        impostazione("OnLineUltimiMesi", G::Intero32, "Aggiorna le schede degli ultimi ... mesi"),
        // Password Master
        spunta("GestioneOperatori", "Gestione accesso e tracciatura schede inserite da parte di tecnici/operatori"),
        spunta("AuthUserPerAction", "Gli Utenti devono Identificarsi con la Password durante l'Operatività"),
        // Colonne e Colori
        impostazione("DimFontElencoSchede", G::Decimale, "Dimensione font colonne"),
        impostazione("EvidEntrataGG1", G::Intero16, "Evidenzia Apparecchi: primo numero di giorni"),
        impostazione("EvidEntrataGG2", G::Intero16, "Evidenzia Apparecchi: secondo numero di giorni"),
        // Avvisi SMS
        spunta("SMSUsaInfoBip", "Utilizza SMS InfoBip come sistema di Invio Avvisi SMS"),
        impostazione("MittenteInfoBip", G::Testo, "Nome Mittente InfoBip"),
        impostazione("UsernameInfoBip", G::Testo, "User name InfoBip"),
        impostazione("PasswordInfoBip", G::Segreto, "Password InfoBip"),
        spunta("InviaSMSClickatell", "Clickatell", "chkClickatell"),
        impostazione("smsUserName", G::Testo, "User name Clickatell"),
        impostazione("smsPassword", G::Segreto, "Password Clickatell"),
        impostazione("smsAPIID", G::Testo, "API ID Clickatell"),
        impostazione("smsFromNumber", G::Testo, "Sender ID Clickatell"),
        // DDT
        impostazione("SiglaDDT", G::Testo, "Sigla per numerazione DDT"),
        impostazione("UltNumDDT", G::Intero32, "Ultimo numero DDT emesso"),
        // Messaggi di Notifiche
        impostazione("MessaggioPredefSMS", G::Testo, "Messaggio SMS predefinito"),
        impostazione("DefaultEmailCliente", G::Testo, "Messaggio E-mail predefinito al cliente finale"),
        impostazione("DefaultEmailCommittente", G::Testo, "Messaggio E-mail predefinito al Committente"),
        impostazione("DefaultEmailCentroAss", G::Testo, "Messaggio E-mail predefinito al Centro Assistenza"),
        // Etichette
        campo("txtEtichLarghezza", A::Etichette, "LarghezzaCarta", G::Intero32, "Larghezza etichetta"),
        campo("txtEtichAltezza", A::Etichette, "AltezzaCarta", G::Intero32, "Altezza etichetta"),
        campo("txtEtichTestoPredefinito", A::Etichette, "TestoPredefinito", G::Testo, "Testo predefinito etichetta"),
        campo("txtMatriceBarCode", A::Etichette, "MatriceBarCode", G::Testo, "Matrice codice a barre"),
        campo("txtContatoreBarCode", A::Etichette, "ContatoreBarCode", G::Intero32, "Contatore codice a barre"),
    };
    return v;
}

// Null when no box has that name. scrivi uses the result without a test, so the two counter boxes
// it asks for must stay in Campi.
const Campo* CampoDi(const QString& controllo)
{
    for (const Campo& c : Campi())
        if (c.controllo == controllo)
            return &c;
    return nullptr;
}

QString StatoRiparazione::voce() const
{
    // The id must stay first, followed by " - ": scrivi reads it back from this text. Id 2 with
    // "RIP" and "In riparazione" gives "2 - RIP - In riparazione".
    return QString::number(id) + QStringLiteral(" - ") + descrBreve + QStringLiteral(" - ") + stato;
}

ModuliRicevute CaricaModuliRicevute(const QString& cartellaProgramma)
{
    ModuliRicevute m;
    const QDir cartella(QDir(cartellaProgramma).filePath(QStringLiteral("SP/ModuliStampaRicevute")));
    // The words are sought in the whole file name, whatever its case, and a name with both goes in
    // both lists. The text kept ends at the first dot: "Accettazione.A4.txt" gives "Accettazione".
    // A folder that does not exist gives two empty lists.
    for (const QString& file : cartella.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        const QString nome = file.section(u'.', 0, 0);
        const QString minuscolo = file.toLower();
        if (minuscolo.contains(QLatin1String("accettazione")))
            m.accettazione << nome;
        if (minuscolo.contains(QLatin1String("riconsegna")))
            m.riconsegna << nome;
    }
    return m;
}

QString PercorsoImmagine(const QString& cartellaProgramma, const QString& testo)
{
    // A text with backslashes must work as a path too. A relative name such as "logo.png" is taken
    // from the program folder, while an absolute path comes back with its own folder.
    QString t = testo;
    t.replace(u'\\', u'/');
    return QDir(cartellaProgramma).absoluteFilePath(t);
}

bool eImmagine(const QString& percorso)
{
    // Decodes the picture instead of going by the extension, so a text file renamed to .png is
    // found out.
    QImageReader lettore(percorso);
    return !lettore.read().isNull();
}

QString AvvisoControlloOnLine(bool spuntato, const QString& indirizzoWeb)
{
    return spuntato ? QStringLiteral("Controlla lo Stato di Riparazione su ") + indirizzoWeb : QString();
}

QString NomeColonnaVuota(const QTime& ora)
{
    // Seconds since midnight to the nearest whole one: 00:01:30.600 is 90.6 and gives "Nome_91".
    const double secondi = ora.msecsSinceStartOfDay() / 1000.0;
    return QStringLiteral("Nome_") + QString::number(static_cast<long long>(std::nearbyint(secondi)));
}

Opzioni::Opzioni(db::ConnectionOwner& cn, const os::SecretStore& segreti, QString cartellaProgramma)
    : cn_(cn), segreti_(segreti), cartella_(std::move(cartellaProgramma))
{
}

ValoriOpzioni Opzioni::carica()
{
    db::Connection& cn = *cn_;
    ValoriOpzioni v;
    // Emptied at each load, so that scrivi cannot put back a secret remembered from an earlier
    // one.
    illeggibili_.clear();
    cn.refreshCache();

    // A secret that does not open with this key shows empty and stays stored as it is.
    const auto segreto = [&](const QString& controllo, const QString& memorizzato) {
        try {
            return segreti_.open(memorizzato);
        } catch (const std::exception&) {
            // scrivi stores this text again if the box is still empty, so a save made with the
            // wrong key does not wipe the password.
            illeggibili_[controllo] = memorizzato;
            return QString();
        }
    };

    {
        auto rs = cn.openRecordset(QStringLiteral("Select * From TImpostazioni"));
        // The row has to exist already, because the save updates it and does not insert one.
        if (rs->eof())
            rifiuta(QStringLiteral("Manca la riga delle impostazioni generali (TImpostazioni)."));
        idImpostazioni_ = rs->value(QStringLiteral("ID")).toInt();
        for (const Campo& c : Campi()) {
            if (c.archivio != Archivio::Impostazioni)
                continue;
            const Value& valore = rs->value(c.colonna);
            switch (c.genere) {
            case Genere::Spunta:
                // Null counts as not ticked.
                v.spunte[c.controllo] = !valore.isMissing() && valore.toBool();
                break;
            case Genere::Testo:
                v.testi[c.controllo] = valore.toString();
                break;
            case Genere::Segreto:
                v.testi[c.controllo] = segreto(c.controllo, valore.toString());
                break;
            default:
                v.testi[c.controllo] = mostraNumero(valore);
                break;
            }
            // Keeps the stored value beside the text shown for it, so an untouched box is written
            // back exactly and not read again from its text. Left out are Null, which has no value
            // to give back, the switches, the secrets, which are sealed again, and the counter,
            // which has its own record below.
            if (c.genere != Genere::Spunta && c.genere != Genere::Segreto && c.colonna != QLatin1String("UltNumDDT")
                && !valore.isNull())
                v.letti[c.controllo] = ValoreLetto{valore, v.testi[c.controllo]};
        }
        // Both halves are needed at the save: the text tells whether the user touched the counter,
        // the value whether another program has moved it since.
        ultNumDDT_ = {v.testi[QStringLiteral("txtUltNumDDT")], memorizzato(rs->value(QStringLiteral("UltNumDDT")))};
        const Value tipo = rs->value(QStringLiteral("TipoRicevuta"));
        // Any value other than 0 and 1 becomes -1, no option chosen, and scrivi then leaves the
        // column as it is.
        v.tipoRicevuta = tipo.isMissing() ? -1 : (tipo.toInt() == 0 || tipo.toInt() == 1 ? int(tipo.toInt()) : -1);
        const Value riconsegna = rs->value(QStringLiteral("ID_StatoPerRiconsegna"));
        // "0" stands for no state, and the search for the state's name below is skipped for it.
        v.idStatoPerRiconsegna = riconsegna.isMissing() ? QStringLiteral("0") : QString::number(riconsegna.toInt());
        // Null keeps the colour that ValoriOpzioni starts with, passed in as predefinito.
        const auto colore = [&](const char* colonna, std::uint32_t predefinito) {
            const Value c = rs->value(QString::fromLatin1(colonna));
            return c.isMissing() ? predefinito : std::uint32_t(c.toInt());
        };
        v.colore1 = colore("EvidEntrataColor1", v.colore1);
        v.colore2 = colore("EvidEntrataColor2", v.colore2);
        v.fileLogo = rs->value(QStringLiteral("FileLogo")).toString();
        v.fileIntestazioneDDT = rs->value(QStringLiteral("FileIntestazioneDDT")).toString();
        v.passwordMaster = rs->value(QStringLiteral("PasswordProtezione")).toString();
        const long long predefinito = rs->value(QStringLiteral("ID_StatoRipPredefinito")).toInt();

        // Ordered by ID, so the entry voceStato falls back to is the one with the lowest id.
        for (auto st = cn.openRecordset(QStringLiteral("Select ID, DescrBreve, StatoRiparazione From TStatoRip Order by ID"));
             !st->eof(); st->moveNext())
            v.stati.push_back({st->value(0).toInt(), st->value(1).toString(), st->value(2).toString()});
        v.statoRipPredefinito = voceStato(v.stati, predefinito);
    }

    if (v.idStatoPerRiconsegna != QLatin1String("0")) {
        auto rs = cn.openRecordset(QStringLiteral("Select StatoRiparazione From TStatoRip Where ID = ?"),
            db::CursorType::ForwardOnly, {Value(keyOfTag(v.idStatoPerRiconsegna))});
        // If the state is gone, its name stays empty but the id is kept, so the load alone does
        // not change what the save stores.
        if (!rs->eof())
            v.statoPerRiconsegna = rs->value(0).toString();
    }

    // The order of this list carries meaning: scrivi numbers the columns again by their place in
    // it.
    for (auto rs = cn.openRecordset(QStringLiteral("Select * From TColonneElenco Order by OrderInGrid")); !rs->eof();
         rs->moveNext())
        v.colonne.push_back({rs->value(QStringLiteral("ID")).toInt(), rs->value(QStringLiteral("FieldName")).toString(),
            rs->value(QStringLiteral("NameInGrid")).toString(), rs->value(QStringLiteral("Description")).toString(),
            rs->value(QStringLiteral("Visible")).toBool()});

    {
        auto rs = cn.openRecordset(QStringLiteral("Select * From TImpostEtichette"));
        // Without a label row the boxes stay empty, valida passes over them and scrivi writes
        // nothing for the labels. The reads below test the flag because there is no row to read
        // from.
        v.etichette = !rs->eof();
        for (const Campo& c : Campi()) {
            if (c.archivio != Archivio::Etichette)
                continue;
            v.testi[c.controllo] = !v.etichette ? QString()
                : c.genere == Genere::Testo     ? rs->value(c.colonna).toString()
                                                : mostraNumero(rs->value(c.colonna));
            // The bar code counter stays out of letti, as contatoreBarCode_ follows it.
            if (v.etichette && c.colonna != QLatin1String("ContatoreBarCode") && !rs->value(c.colonna).isNull())
                v.letti[c.controllo] = ValoreLetto{rs->value(c.colonna), v.testi[c.controllo]};
        }
        if (v.etichette) {
            idEtichette_ = rs->value(QStringLiteral("ID")).toInt();
            v.orientamento = rs->value(QStringLiteral("OrientamentoCarta")).toString();
            v.stampante = rs->value(QStringLiteral("StampantePredef")).toString();
        }
        contatoreBarCode_ = {v.testi[QStringLiteral("txtContatoreBarCode")],
            v.etichette ? memorizzato(rs->value(QStringLiteral("ContatoreBarCode"))) : std::nullopt};
    }

    for (const Campo& c : Campi()) {
        if (c.archivio != Archivio::Config)
            continue;
        const QString valore = shared::LeggiSetting(c.colonna, cn);
        switch (c.genere) {
        case Genere::Interruttore: {
            // The setting is stored as text: any whole number but 0 is on, while "0", an empty
            // text or one that is no number is off.
            const std::optional<long long> n = tryWholeNumber(valore);
            v.spunte[c.controllo] = n && *n != 0;
            break;
        }
        case Genere::Segreto:
            v.testi[c.controllo] = segreto(c.controllo, valore);
            break;
        default:
            v.testi[c.controllo] = valore;
            break;
        }
    }
    const ModuliRicevute moduli = CaricaModuliRicevute(cartella_);
    v.moduliAccettazione = moduli.accettazione;
    v.moduliRiconsegna = moduli.riconsegna;
    v.moduloAccettazione = shared::LeggiSetting(QStringLiteral("ModuloRicevutaAccettazione"), cn);
    v.moduloRiconsegna = shared::LeggiSetting(QStringLiteral("ModuloRicevutaRiconsegna"), cn);
    return v;
}

// Gives the message of the first problem found, or an empty text when there is none. It writes
// nothing, so salva can call it before opening the transaction. scrivi relies on it: the
// conversions it uses without a test are those accepted here.
QString Opzioni::valida(const ValoriOpzioni& v) const
{
    for (const Campo& c : Campi()) {
        // Label boxes are empty when no label row was loaded, and each numeric one would be
        // refused.
        if (!numerico(c.genere) || (c.archivio == Archivio::Etichette && !v.etichette))
            continue;
        const auto t = v.testi.find(c.controllo);
        // A box missing from the map counts as empty, and an empty number is refused below.
        const QString testo = t == v.testi.end() ? QString() : t->second;
        if (contatoreIntatto(c.controllo, testo))
            continue; // not written: a stored value past the box's kind stays as it is
        if (const auto l = v.letti.find(c.controllo); l != v.letti.end() && testoIntatto(l->second.mostrato, testo))
            continue; // written back as it was read
        // Comes before the range check so that 22,5 is refused for its decimals. A text that is no
        // number goes on to the general message at the end of the loop.
        if (c.genere == Genere::Aliquota && italian::parseNumber(testo) && !senzaDecimali(testo))
            return QStringLiteral("\"%1\" deve essere un numero intero: \"%2\" non è un'aliquota valida.")
                .arg(c.etichetta, testo);
        // Asked before numero, because it can name the limit; numero would only tell that the text
        // is not accepted.
        if (const auto fuori = fuoriLimiti(c.genere, c.etichetta, testo))
            return *fuori;
        if (!numero(c.genere, testo))
            return QStringLiteral("Il valore di \"%1\" non è un numero valido: \"%2\".").arg(c.etichetta, testo);
    }
    // The id travels as text, so it must prove to be a 32-bit whole number before scrivi turns it
    // into a key.
    if (!tryWholeNumber(v.idStatoPerRiconsegna, WholeNumberRule::within<qint32>()))
        return QStringLiteral("Lo stato dopo la riconsegna con DDT non è valido.");
    // The pictures are copied in the middle of the save, so an unsuitable file is refused here,
    // before any copy or write.
    for (const auto& [testo, etichetta] : {std::pair{v.fileLogo, QStringLiteral("Logo")},
             std::pair{v.fileIntestazioneDDT, QStringLiteral("Intestazione modulo DDT")}}) {
        if (testo.isEmpty())
            continue;
        const QString origine = PercorsoImmagine(cartella_, testo);
        if (!QFileInfo(origine).isFile())
            continue; // stored as no picture
        if (!eImmagine(origine))
            return QStringLiteral("Il file \"%1\" scelto per \"%2\" non è un'immagine.").arg(testo, etichetta);
        // The copy takes the place of a file with the same name in the program folder. That is
        // accepted only if the file there is a picture too, which keeps a logo from replacing a
        // file of another kind.
        const QString destinazione = QDir(cartella_).filePath(nomeFile(testo));
        if (QFileInfo::exists(destinazione) && !eImmagine(destinazione))
            return QStringLiteral("Nella cartella del programma esiste già il file \"%1\", che non è un'immagine: "
                                  "scegliere un'immagine con un altro nome per \"%2\".")
                .arg(nomeFile(testo), etichetta);
    }
    return {};
}

EsitoSalvataggio Opzioni::salva(const ValoriOpzioni& v)
{
    EsitoSalvataggio esito;
    esito.messaggio = valida(v);
    if (!esito.messaggio.isEmpty())
        return esito;
    try {
        // One connection for the whole transaction.
        db::Connection& cn = *cn_;
        // A refusal or a failure in any of the writes leaves scrivi as an exception, so the
        // transaction is not completed. The caller sees no exception for it: the text goes into
        // messaggio and riuscito stays false.
        cn.writeTransaction([&] { scrivi(cn, v); });
    } catch (const std::exception& e) {
        esito.messaggio = errorDescription(e);
        return esito;
    }
    // Runs only once the transaction has gone through. A counter just written becomes the new
    // point of comparison, so a second save in the same window does not take the user's own change
    // for another program's. An untouched one was not written and keeps its loaded state. numero
    // surely holds a value here, as valida accepted the text.
    const auto salvato = [&](Contatore& c, const QString& controllo) {
        const QString& testo = v.testi.at(controllo);
        if (!contatoreIntatto(controllo, testo))
            c = {testo, numero(Genere::Intero32, testo)->toInt()};
    };
    salvato(ultNumDDT_, QStringLiteral("txtUltNumDDT"));
    if (v.etichette)
        salvato(contatoreBarCode_, QStringLiteral("txtContatoreBarCode"));
    esito.riuscito = true;
    return esito;
}

// Runs inside salva's transaction and after valida, never on its own: it counts on texts already
// checked and on the keys and counters remembered by carica.
void Opzioni::scrivi(db::Connection& cn, const ValoriOpzioni& v)
{
    const auto testo = [&](const QString& controllo) {
        const auto t = v.testi.find(controllo);
        return t == v.testi.end() ? QString() : t->second;
    };
    const auto spuntato = [&](const QString& controllo) {
        const auto s = v.spunte.find(controllo);
        return s != v.spunte.end() && s->second;
    };
    // The value as read while the box shows what the load showed, else the text's value (valida
    // has refused one that holds none).
    const auto salvato = [&](const QString& controllo, const ConversioneValore& converti) {
        const auto l = v.letti.find(controllo);
        return *valoreDaSalvare(
            l == v.letti.end() ? std::nullopt : std::optional<ValoreLetto>(l->second), testo(controllo), converti);
    };
    // An empty text is a value like any other here, so the optional is never empty and salvato can
    // take its content.
    const auto comeTesto = [](const QString& t) { return std::optional<Value>(std::in_place, t); };
    const auto intero = [](const QString& t) { return numero(Genere::Intero32, t); };
    const auto sigillato = [&](const Campo& c) {
        const QString digitato = testo(c.controllo);
        const auto illeggibile = illeggibili_.find(c.controllo);
        // An empty box has two meanings. Over a secret that did not open at the load, it keeps the
        // stored text; over one that did open, the user has cleared it, and the empty text is
        // sealed and stored.
        if (digitato.isEmpty() && illeggibile != illeggibili_.end())
            return illeggibile->second;
        return segreti_.seal(digitato);
    };

    // The settings row, the counter aside.
    QStringList assegnazioni;
    Params valori;
    const auto assegna = [&](const QString& colonna, const Value& valore) {
        // Names and values grow together, because the parameters are matched to the question marks
        // by position.
        assegnazioni << colonna + QStringLiteral(" = ?");
        valori.push_back(valore);
    };
    for (const Campo& c : Campi()) {
        // Writing the counter here would put back the number read at the load and undo what
        // another program has issued since; scriviContatore handles it after this Update.
        if (c.archivio != Archivio::Impostazioni || c.colonna == QLatin1String("UltNumDDT"))
            continue;
        switch (c.genere) {
        case Genere::Spunta:
            assegna(c.colonna, Value(spuntato(c.controllo)));
            break;
        case Genere::Testo:
            assegna(c.colonna, salvato(c.controllo, comeTesto));
            break;
        case Genere::Segreto:
            assegna(c.colonna, Value(sigillato(c)));
            break;
        default:
            // valoreDaSalvare gets the conversion for the box's own kind, so a 16-bit box and a
            // decimal one follow the same rules here as in valida.
            assegna(c.colonna, salvato(c.controllo, [&c](const QString& t) { return numero(c.genere, t); }));
            break;
        }
    }
    // With -1 the column is left out of the Update and keeps what it holds.
    if (v.tipoRicevuta == 0 || v.tipoRicevuta == 1)
        assegna(QStringLiteral("TipoRicevuta"), Value(v.tipoRicevuta));
    assegna(QStringLiteral("ID_StatoPerRiconsegna"), Value(keyOfTag(v.idStatoPerRiconsegna)));
    assegna(QStringLiteral("EvidEntrataColor1"), Value(static_cast<long long>(v.colore1)));
    assegna(QStringLiteral("EvidEntrataColor2"), Value(static_cast<long long>(v.colore2)));
    // Does more than give a value: it copies a picture chosen elsewhere into the program folder
    // and returns the bare name to store.
    assegna(QStringLiteral("FileLogo"), Value(copiaImmagine(v.fileLogo)));
    assegna(QStringLiteral("FileIntestazioneDDT"), Value(copiaImmagine(v.fileIntestazioneDDT)));
    // Takes the id in front of the entry: "2 - RIP - In riparazione" gives 2. An empty entry holds
    // no number, and the stored state stays.
    if (const std::optional<long long> stato
        = tryWholeNumber(v.statoRipPredefinito.section(QStringLiteral(" - "), 0, 0), WholeNumberRule::within<qint32>()))
        assegna(QStringLiteral("ID_StatoRipPredefinito"), Value(*stato));
    // The key goes last, for the question mark of the Where clause.
    valori.push_back(Value(idImpostazioni_));
    cn.execute(
        QStringLiteral("Update TImpostazioni Set ") + assegnazioni.join(QStringLiteral(", ")) + QStringLiteral(" Where ID = ?"),
        valori);
    scriviContatore(cn, QStringLiteral("TImpostazioni"), QStringLiteral("UltNumDDT"), idImpostazioni_,
        CampoDi(QStringLiteral("txtUltNumDDT"))->etichetta, testo(QStringLiteral("txtUltNumDDT")), ultNumDDT_);

    // The job-list columns in grid order; the first settable position is 3.
    long long ordine = 3;
    // The place in the list decides the number: the first column gets 3, the second 4 and so on,
    // so positions have no gaps whatever they were before.
    for (const ColonnaElenco& c : v.colonne)
        cn.execute(QStringLiteral("Update TColonneElenco Set NameInGrid = ?, Visible = ?, OrderInGrid = ? Where ID = ?"),
            {Value(c.nameInGrid), Value(c.visible), Value(ordine++), Value(c.id)});

    if (v.etichette) {
        // The columns are listed by hand here, unlike those of the settings row. A label box added
        // to Campi would be loaded and checked, but saved only if it is added to this statement
        // too.
        cn.execute(QStringLiteral("Update TImpostEtichette Set LarghezzaCarta = ?, AltezzaCarta = ?, StampantePredef = ?, "
                                  "OrientamentoCarta = ?, TestoPredefinito = ?, MatriceBarCode = ? Where ID = ?"),
            {salvato(QStringLiteral("txtEtichLarghezza"), intero), salvato(QStringLiteral("txtEtichAltezza"), intero),
                Value(v.stampante), Value(v.orientamento), salvato(QStringLiteral("txtEtichTestoPredefinito"), comeTesto),
                salvato(QStringLiteral("txtMatriceBarCode"), comeTesto), Value(idEtichette_)});
        scriviContatore(cn, QStringLiteral("TImpostEtichette"), QStringLiteral("ContatoreBarCode"), idEtichette_,
            CampoDi(QStringLiteral("txtContatoreBarCode"))->etichetta, testo(QStringLiteral("txtContatoreBarCode")),
            contatoreBarCode_);
    }

    for (const Campo& c : Campi()) {
        if (c.archivio != Archivio::Config)
            continue;
        switch (c.genere) {
        case Genere::Interruttore:
            // "1" and "0" are the forms that carica reads back as on and off.
            shared::ScriviSetting(c.colonna, spuntato(c.controllo) ? QStringLiteral("1") : QStringLiteral("0"), cn);
            break;
        case Genere::Segreto:
            shared::ScriviSetting(c.colonna, sigillato(c), cn);
            break;
        default:
            shared::ScriviSetting(c.colonna, testo(c.controllo), cn);
            break;
        }
    }
    shared::ScriviSetting(QStringLiteral("ModuloRicevutaAccettazione"), v.moduloAccettazione, cn);
    shared::ScriviSetting(QStringLiteral("ModuloRicevutaRiconsegna"), v.moduloRiconsegna, cn);
}

// An empty box is never taken as untouched: the save refuses it like any empty number.
bool Opzioni::contatoreIntatto(const QString& controllo, const QString& testo) const
{
    if (testo.isEmpty())
        return false;
    // Compared as texts, so "0120" typed over "120" counts as touched; scriviContatore then finds
    // the same number and writes nothing.
    if (controllo == QLatin1String("txtUltNumDDT"))
        return testo == ultNumDDT_.testo;
    if (controllo == QLatin1String("txtContatoreBarCode"))
        return testo == contatoreBarCode_.testo;
    // Any other box is no counter, and valida looks for its loaded value in letti.
    return false;
}

// Changes a counter only while it still holds the value read at the load, with the test and the
// write in one statement so that no other program can come between them. Say 120 was read and the
// user types 130: the Update asks for the row where the column is still 120. If another program
// has moved it to 121, no row matches and the whole save is refused.
void Opzioni::scriviContatore(db::Connection& cn, const QString& tabella, const QString& colonna, long long id,
    const QString& etichetta, const QString& testo, const Contatore& caricato)
{
    if (!testo.isEmpty() && testo == caricato.testo)
        return; // untouched: what other programs advanced meanwhile stays
    // valida has accepted this text, so there is a value to take.
    const Value nuovo = *numero(Genere::Intero32, testo);
    // The same number written another way needs no write. A counter loaded as Null has no value
    // and equals no number, so even a 0 typed there is stored.
    if (caricato.valore == nuovo.toInt())
        return;
    // The stored value is compared as it was read, so one that no box could hold (a counter
    // another program stored past 32 bits) is still recognised.
    const QString dove = caricato.valore ? colonna + QStringLiteral(" = ?") : colonna + QStringLiteral(" Is Null");
    // In the order of the question marks: new value, key, then the old value if there was one. A
    // Null takes no parameter, since in SQL a comparison with = is never true for it.
    Params valori{nuovo, Value(id)};
    if (caricato.valore)
        valori.push_back(Value(*caricato.valore));
    if (cn.execute(QStringLiteral("Update %1 Set %2 = ? Where ID = ? And ").arg(tabella, colonna) + dove, valori) > 0)
        return;
    // Read again only to tell the user what the counter holds now; the refusal does not depend on
    // it.
    const Value attuale = cn.scalar(QStringLiteral("Select %1 From %2 Where ID = ?").arg(colonna, tabella), {Value(id)});
    rifiuta(QStringLiteral("\"%1\" è stato cambiato da un altro programma mentre le opzioni erano aperte (ora vale %2, "
                           "era %3): nessuna impostazione è stata salvata. Chiudere le opzioni e riaprirle prima di "
                           "cambiarlo.")
                .arg(etichetta, mostraNumero(attuale), caricato.testo));
}

// Returns the name to store, empty when no picture is chosen or its file does not exist.
QString Opzioni::copiaImmagine(const QString& testo) const
{
    if (testo.isEmpty())
        return {};
    const QString origine = PercorsoImmagine(cartella_, testo);
    if (!QFileInfo(origine).isFile())
        return {};
    const QString nome = nomeFile(testo);
    const QString destinazione = QDir(cartella_).filePath(nome);
    // A bare name is already in the program folder, so only a text with a folder may need a copy.
    // Canonical paths settle links and "..", so a path that leads back to the target is not copied
    // over itself. A target that does not exist has an empty canonical path, which differs from
    // the source's, and the copy goes ahead.
    if (haCartella(testo) && QFileInfo(origine).canonicalFilePath() != QFileInfo(destinazione).canonicalFilePath()) {
        // The copy goes in beside the target and then takes its place, so a failure never
        // leaves half a picture under the stored name.
        const QString provvisorio = destinazione + QStringLiteral(".nuovo");
        // QFile::copy does not overwrite, so a leftover from an interrupted save would block this
        // one.
        QFile::remove(provvisorio);
        if (!QFile::copy(origine, provvisorio))
            throw ComError(ComError::PathFileAccess, Sorgente, QStringLiteral("Impossibile copiare ") + origine);
        // QFile::rename does not replace an existing file either. The old picture goes only now,
        // when the new one is complete beside it.
        QFile::remove(destinazione);
        if (!QFile::rename(provvisorio, destinazione)) {
            QFile::remove(provvisorio);
            throw ComError(ComError::PathFileAccess, Sorgente, QStringLiteral("Impossibile copiare ") + origine);
        }
    }
    return nome;
}

EsitoCambioPassword CambiaPasswordMaster(
    db::Connection& cn, const QString& memorizzata, const QString& vecchia, const QString& nuova, const QString& conferma)
{
    EsitoCambioPassword e;
    e.memorizzata = memorizzata;
    e.titolo = QStringLiteral("Attenzione");
    // With no password stored, the old one must be left empty; otherwise the typed text is
    // verified against the stored form.
    const bool vecchiaGiusta = memorizzata.isEmpty() ? vecchia.isEmpty() : frame::VerificaPassword(vecchia, memorizzata).corretta;
    if (!vecchiaGiusta) {
        e.messaggio = QStringLiteral("La vecchia password indicata non corrisponde");
        return e;
    }
    // Both refusals return before anything is written, with the title set above and cambiata not
    // set.
    if (nuova != conferma) {
        e.messaggio = QStringLiteral("La nuova password non coincide con quella di conferma.");
        return e;
    }
    frame::ImpostaPasswordMaster(cn, nuova);
    // The stored form is read back, so the next change in this window asks for the new password.
    e.memorizzata = cn.scalar(QStringLiteral("Select PasswordProtezione From TImpostazioni")).toString();
    // Checks the new password against what the database now holds. An empty new password must have
    // left the column empty, so the two cases are told apart as they were for the old one.
    const bool verificata = e.memorizzata.isEmpty() ? nuova.isEmpty() : frame::VerificaPassword(nuova, e.memorizzata).corretta;
    if (!verificata)
        throw ComError(ComError::InvalidCall, Sorgente, QStringLiteral("La nuova password non è stata memorizzata."));
    e.cambiata = true;
    e.messaggio = QStringLiteral("Password cambiata");
    e.titolo = QStringLiteral("Fine");
    return e;
}

QString CreditiClickatell(const sms::InternetSms& gateway, const QString& apiId, const QString& utente, const QString& password)
{
    // The Italian parser wants a decimal comma, so "30.0" becomes "30,0"; the same text is shown
    // to the user.
    const QString credito = gateway.ClickatellCredito(apiId, utente, password).replace(u'.', u',');
    const std::optional<double> n = italian::parseNumber(credito);
    // A reply that holds no number is raised as a type mismatch, not shown as a credit of zero.
    if (!n)
        throwTypeMismatch(Sorgente);
    const float valore = float(*n);
    // The estimate is the credit divided by 1.5 and rounded: "30.0" shows "Crediti: 30,0 (20 sms
    // circa)".
    return QStringLiteral("Crediti: ") + credito + QStringLiteral(" (")
        + QString::number(static_cast<long long>(std::nearbyint(valore / 1.5f))) + QStringLiteral(" sms circa)");
}

QString CreditiInfoBip(const sms::InternetSms& gateway, const QString& utente, const QString& password)
{
    const std::int32_t saldo = gateway.InfoBipCredito(utente, password);
    // Dividing by 7.0 keeps the fraction for the rounding, and one is then taken off: a balance of
    // 74 gives 10.57, rounds to 11 and shows 10.
    return QStringLiteral("SMS Disponibili: ") + QString::number(static_cast<long long>(std::nearbyint(saldo / 7.0)) - 1);
}

} // namespace fx::settings
