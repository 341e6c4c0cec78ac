/*
 * Downloads the job cards entered on the web site and stores the new ones in TApparecchi.
 * ScaricaSchedeInserite requests the list for the account in the settings, checks the reply in
 * stages and then walks the JSON array, whose first element says whether cards follow. Each card
 * is read into a SchedaWeb with the tolerant field readers, then handed to inserisciSchedaWeb,
 * which checks for a duplicate, finds or creates the customer and inserts the row in one write
 * transaction per card. A card that cannot be read or that the database refuses is logged and
 * skipped, while other database errors go up to the caller. Progress reaches the window only
 * through the Osservatore.
 */
#include "web_sync/SchedeWeb.h"

#include "platform/db/Connection.h"
#include "platform/schema/Schema.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/SqlText.h"
#include "shared/NumeroScheda.h"
#include "shared/SqlLiterals.h"
#include "shared/modFixora.h"
#include "web_sync/ValoriJson.h"

#include <QUrl>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace fx::websync {

namespace {

using nlohmann::json;

// A null pointer means there is no value to read; the readers below turn it into their own
// default: empty text, 0 or false.
const json* voce(const json& o, const char* chiave)
{
    return valoreScalare(o, chiave);
}

QString testo(const json& o, const char* chiave)
{
    const json* v = voce(o, chiave);
    return v ? testoScalare(*v) : QString();
}

// Accepts a number in whatever JSON type the site sends it and falls back to 0, so a caller cannot
// tell a missing code from a real 0.
long long intero(const json& o, const char* chiave)
{
    const json* v = voce(o, chiave);
    if (!v)
        return 0;
    if (v->is_number_integer() || v->is_number_unsigned())
        return v->get<long long>();
    if (v->is_number_float())
        return Value(v->get<double>()).toInt(); // held at the 64-bit ends, never wrapped
    if (v->is_boolean())
        return v->get<bool>() ? 1 : 0;
    // Text must be a whole number once trimmed: " 42 " gives 42, while "4.2", "12a" or a number
    // beyond 64 bits gives 0.
    if (v->is_string())
        return QString::fromStdString(v->get<std::string>()).trimmed().toLongLong();
    return 0;
}

// A missing value counts as no.
bool siNo(const json& o, const char* chiave)
{
    const json* v = voce(o, chiave);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return v->get<double>() != 0;
    if (v->is_string()) {
        const QString t = QString::fromStdString(v->get<std::string>()).trimmed();
        // Text is yes if it is "true" in any case or a number other than zero: "TRUE" and "1" are
        // yes; "0", "false" and "no" are not, since text that is not a number converts to 0.
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (t.toDouble() != 0);
    }
    return false;
}

// A missing or unreadable date becomes 1 January 2000, so the card still has a day to be stored
// and compared under.
QDate data(const json& o, const char* chiave)
{
    const auto d = italian::parseDate(testo(o, chiave).trimmed());
    return d ? *d : QDate(2000, 1, 1);
}

// A text from the site as the job cards store it: the quote filter, then cut to the
// column's width (a longer text would be refused by a server engine).
QString perColonna(const char* colonna, const QString& valore)
{
    // The filter runs before the cut, so the width is measured on the text that is really stored.
    QString t = shared::SostituisciApici(valore);
    // The width comes from the schema, so it follows a change of the column; a size of 0 or less
    // means no cut.
    const int larghezza = schema::colonna(QStringLiteral("TApparecchi"), QString::fromLatin1(colonna)).def.size;
    if (larghezza > 0 && t.size() > larghezza)
        t.truncate(larghezza);
    return t;
}

// Cuts to the width of a TClienti column but, unlike perColonna, applies no quote filter: the
// caller filters the name itself and passes the phone as it came.
QString perCliente(const char* colonna, const QString& valore)
{
    QString t = valore;
    const int larghezza = schema::colonna(QStringLiteral("TClienti"), QString::fromLatin1(colonna)).def.size;
    if (larghezza > 0 && t.size() > larghezza)
        t.truncate(larghezza);
    return t;
}

// The card is there already: same intake day and serial; a card without a serial is
// also told apart by principal, model and customer phone, so that two devices entered on
// one day without serial are both taken in.
bool giaPresente(db::Connection& conn, const SchedaWeb& s)
{
    // Compared in the form in which inserisciSchedaWeb stores it. With a column of 20 characters,
    // a serial of 25 is stored as its first 20; searching for all 25 would miss the card's own row
    // and insert it again at the next download.
    const QString seriale = perColonna("SerialNumber", s.seriale);
    QString sql = QStringLiteral("Select ID From TApparecchi Where DataIngresso = ") + sqltext::dateLiteral(s.dataInserimento)
        + QStringLiteral(" and SerialNumber = ?");
    // The values must be appended in the same order as the question marks in the text.
    Params p{seriale};
    if (seriale.isEmpty()) {
        sql += QStringLiteral(" and Cod_Committente = ") + QString::number(s.codCommittente) + QStringLiteral(" and Modello = ?");
        p.emplace_back(perColonna("Modello", s.modello));
        if (s.telefonoCliente.isEmpty()) {
            // Matches what cliente() returns for a card without a phone, so the two must change
            // together.
            sql += QStringLiteral(" and ID_Cliente = 0");
        } else {
            // Any customer with this number in either phone column will do, which covers the one
            // cliente() picks when several share it. The phone is added twice, once for each
            // question mark.
            sql += QStringLiteral(" and ID_Cliente In (Select ID From TClienti Where NumeroTelefono = ? or TelFisso = ?)");
            p.emplace_back(s.telefonoCliente);
            p.emplace_back(s.telefonoCliente);
        }
    }
    return !conn.openRecordset(sql, db::CursorType::ForwardOnly, p)->eof();
}

// Finds the customer by phone or creates one, and returns the ID for the card. Without a phone it
// returns 0 and creates nobody, even if the site sent a name. It runs inside the transaction of
// inserisciSchedaWeb.
long long cliente(db::Connection& conn, const SchedaWeb& s)
{
    if (s.telefonoCliente.isEmpty())
        return 0;
    // Min gives one row even when nothing matches, with a null in it, hence the isMissing test. If
    // several customers share the number, the lowest ID is taken.
    const Value trovato = conn.scalar(QStringLiteral("Select Min(ID) From TClienti Where NumeroTelefono = ? or TelFisso = ?"),
        {s.telefonoCliente, s.telefonoCliente});
    if (!trovato.isMissing())
        return trovato.toInt();
    // A customer without a name is listed under the phone number.
    const QString nome = s.nomeCliente.isEmpty() ? s.telefonoCliente : s.nomeCliente;
    return conn.insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome, NumeroTelefono) Values (?, ?)"),
        {perCliente("NomeCognome", shared::SostituisciApici(nome)), perCliente("NumeroTelefono", s.telefonoCliente)});
}

// A card as the site's operator finds it again: its serial, its model, its day.
QString identita(const SchedaWeb& s)
{
    QStringList parti;
    if (!s.seriale.isEmpty())
        parti << QStringLiteral("seriale ") + s.seriale;
    if (!s.modello.isEmpty())
        parti << QStringLiteral("modello ") + s.modello;
    // The day is added unconditionally, so the log has something to show even for a card with
    // neither serial nor model.
    parti << QStringLiteral("inserita il ") + italian::formatDate(s.dataInserimento);
    return parti.join(QStringLiteral(", "));
}

} // namespace

// Texts are kept as the site sent them; filtering and cutting wait until the insert, where the
// column is known.
SchedaWeb leggiSchedaWeb(const json& e)
{
    SchedaWeb s;
    s.codMarca = intero(e, "CodMarca");
    s.codApparecchio = intero(e, "CodApparecchio");
    s.codCommittente = intero(e, "CodCommittente");
    s.modello = testo(e, "Modello");
    s.seriale = testo(e, "Seriale");
    s.difetto = testo(e, "Difetto");
    s.accessori = testo(e, "Accessori");
    s.annotazioni = testo(e, "Annotazioni");
    s.nomeCliente = testo(e, "NomeClienteFinale");
    s.telefonoCliente = testo(e, "TelefonoClienteFinale");
    s.garanzia = siNo(e, "Garanzia");
    s.dataAcquisto = data(e, "DataAcquisto");
    s.dataInserimento = data(e, "DataInserimento");
    return s;
}

// The base address must come without a final slash, since one is added here. A code such as
// "AB&x=1" goes out as "AB%26x%3D1", still a single value.
QString indirizzoSchedeInserite(const QString& indirizzoBase, const QString& codiceAccount)
{
    // An account code is letters and digits; anything else is encoded so that it cannot
    // add items of its own to the request.
    return indirizzoBase + QStringLiteral("/getSchedeInserite.php?lic=")
        + QString::fromLatin1(QUrl::toPercentEncoding(codiceAccount));
}

long long NuovoNumeroScheda(db::Connection& conn)
{
    return shared::NuovoNumeroScheda(conn);
}

// Returns true if the card was inserted and false if it was there already; a failure comes out as
// an exception.
bool inserisciSchedaWeb(db::Connection& conn, const SchedaWeb& s, long long statoPredefinito)
{
    bool inserita = false;
    conn.writeTransaction([&] {
        // Set again inside the body, so that the result would be that of the last run if the body
        // were run more than once.
        inserita = false;
        // The lock first: the check and the number are taken under it.
        const long long numero = NuovoNumeroScheda(conn);
        // Leaves only the transaction body. It comes before cliente(), so a duplicate card does
        // not create a customer.
        if (giaPresente(conn, s))
            return;
        const long long idCliente = cliente(conn, s);
        const QString vuoto;
        // Days not yet known are stored as null, while texts not yet known are stored as empty
        // text.
        const Value nessunaData = Value::null();
        const std::vector<std::pair<const char*, Value>> colonne = {
            {"NumeroScheda", numero},
            {"DataIngresso", s.dataInserimento},
            {"TipoDocAcquisto", QStringLiteral("S")},
            {"NumeroDocAcquisto", vuoto},
            {"DataDocAcquisto", s.dataAcquisto},
            {"DataRiconsegna", nessunaData},
            {"DataRiparazione", nessunaData},
            {"DataPrevRip", nessunaData},
            {"DataPreventivo", nessunaData},
            {"isInGaranzia", s.garanzia},
            {"isRiparazioneInSede", false},
            {"isRiconsegnato", false},
            {"isArchivioFoto", false},
            {"isEsameTecnico", false},
            {"RipaPagamento", false},
            {"ID_StatoRip", statoPredefinito},
            {"Cod_TipoApparecchio", s.codApparecchio},
            {"Cod_Marca", s.codMarca},
            {"ID_CentroAss", 0},
            {"Modello", perColonna("Modello", s.modello)},
            {"SerialNumber", perColonna("SerialNumber", s.seriale)},
            {"SerialNumber2", vuoto},
            {"SerialNumber3", vuoto},
            {"Gruppo", QStringLiteral("ZZ")},
            {"AccessoriConsegnati", perColonna("AccessoriConsegnati", s.accessori)},
            {"StatoGenerale", vuoto},
            {"ConsegnatoSenzaDoc", false},
            {"RifDDTEntrata", vuoto},
            {"RifDDTUscita", vuoto},
            {"ID_UltDDTEntrata", 0},
            {"ID_UltDDTUscita", 0},
            {"RifDDTEntrataComm", vuoto},
            {"RifDDTUscitaComm", vuoto},
            {"ID_UltDDTEntrataComm", 0},
            {"ID_UltDDTUscitaComm", 0},
            {"CodiceBarreEtich", vuoto},
            {"isFarePreventivo", false},
            {"DifettoSegnalato", perColonna("DifettoSegnalato", s.difetto)},
            {"Sost_MarcaModello", vuoto},
            {"Sost_SerialNumber", vuoto},
            {"Sost_StatoGenerale", vuoto},
            {"DescrizioneRiparazione", vuoto},
            {"CostoSubito", 0},
            {"CostoAddebitato", 0},
            {"AccontoRiparazione", 0},
            {"CostoPreventivo", 0},
            {"NoteStampa", vuoto},
            {"NoteInterne", perColonna("NoteInterne", s.annotazioni)},
            {"Comunicazioni", vuoto},
            {"Cod_Ubicazione", 0},
            {"ID_Cliente", idCliente},
            {"Cod_Committente", s.codCommittente},
            {"RifDocRic", vuoto},
            {"NonConformita", vuoto},
            // A card of the web site carries one underscore as its operator.
            {"NomeOperatore", QStringLiteral("_")},
        };
        QStringList nomi;
        QStringList segnaposto;
        Params valori;
        // Names, question marks and values grow together in one pass, so their positions in the
        // Insert agree; a new column needs only its pair in the list above.
        for (const auto& [nome, valore] : colonne) {
            nomi << QString::fromLatin1(nome);
            controllaValore(QStringLiteral("TApparecchi"), nomi.back(), valore);
            segnaposto << QStringLiteral("?");
            valori.push_back(valore);
        }
        conn.insertGetId(QStringLiteral("Insert Into TApparecchi (") + nomi.join(QStringLiteral(", "))
                + QStringLiteral(") Values (") + segnaposto.join(QStringLiteral(", ")) + QLatin1Char(')'),
            valori);
        inserita = true;
    });
    return inserita;
}

// Returns true when the site gave a valid answer, even with no cards or with some discarded; false
// when the reply is missing, is not a JSON array or is an empty one.
bool ScaricaSchedeInserite(db::Connection& conn, SitoWeb& sito, const QString& indirizzoBase, Osservatore& o)
{
    const QString account = shared::LeggiSetting(QStringLiteral("CodiceAccountWeb"), conn);
    const RispostaSito risposta = sito.GetHTMLSource(indirizzoSchedeInserite(indirizzoBase, account));
    o.log(QStringLiteral("Inizio download schede inserite da Fixora Web"));

    const QByteArray corpo = risposta.corpo.trimmed();
    // A web page in place of data starts with "<" and is treated here as a failed download, not as
    // bad JSON. An object passes this test but is refused by the array check further on.
    if (!risposta.ricevuta || !(corpo.startsWith('[') || corpo.startsWith('{'))) {
        if (!risposta.errore.isEmpty())
            o.log(risposta.errore);
        o.statoDownloadSchede(QStringLiteral("Errore sul download schede committenti."));
        o.log(QStringLiteral("Errore sul download schede committenti da Fixora Web"));
        return false;
    }
    json elenco;
    try {
        elenco = json::parse(corpo.constData(), corpo.constData() + corpo.size());
    } catch (const json::exception& e) {
        o.log(QStringLiteral("Errore sui dati scaricatri"));
        o.log(QString::fromUtf8(e.what()));
        return false;
    }
    if (!elenco.is_array()) {
        o.log(QStringLiteral("Errore sui dati scaricatri"));
        o.log(QStringLiteral("La risposta non è un elenco."));
        return false;
    }
    if (elenco.empty()) {
        o.log(QStringLiteral("La risposta del sito non contiene dati."));
        o.lasciaScorrere();
        return false;
    }
    const json& primo = elenco.front();
    // The flag must be true or a number other than zero: [true, {...}, {...}] brings two cards,
    // while [false], [0] or a first element of another type counts as none.
    const bool ciSono = primo.is_boolean() ? primo.get<bool>() : (primo.is_number() && primo.get<double>() != 0);
    if (!ciSono) {
        o.log(QStringLiteral("Schede scaricate: 0"));
        o.statoDownloadSchede(QStringLiteral("Non ci sono schede da scaricare."));
        o.lasciaScorrere();
        return true;
    }
    const long long stato = conn.scalar(QStringLiteral("Select ID_StatoRipPredefinito From TImpostazioni")).toInt();
    long long inserite = 0;
    // Starts after the flag, so i is also the card's number, counted from 1, in the log lines.
    for (std::size_t i = 1; i < elenco.size(); ++i) {
        SchedaWeb s;
        try {
            s = leggiSchedaWeb(elenco[i]);
        } catch (const CampoNonValido& e) {
            o.log(QStringLiteral("Scheda ") + QString::number(i) + QStringLiteral(" del sito scartata: ") + e.description());
            continue;
        }
        try {
            if (inserisciSchedaWeb(conn, s, stato))
                ++inserite;
        } catch (const db::DbError& e) {
            // Only a refusal that concerns this one record lets the loop go on; any other database
            // error ends the download, as it could hit the following cards too.
            if (!recordRifiutato(e))
                throw;
            o.log(QStringLiteral("Scheda ") + QString::number(i) + QStringLiteral(" del sito (") + identita(s)
                + QStringLiteral(") scartata: ") + e.description());
        }
    }
    // The first figure counts the cards received, including duplicates and discarded ones. With
    // five elements, one card already present and one refused, the line reads "Schede scaricate: 4
    // - Inserite: 2".
    const QString esito = QStringLiteral("Schede scaricate: ") + QString::number(elenco.size() - 1)
        + QStringLiteral(" - Inserite: ") + QString::number(inserite);
    o.log(esito);
    o.statoDownloadSchede(esito);
    o.lasciaScorrere();
    return true;
}

} // namespace fx::websync
