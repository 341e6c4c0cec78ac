#include "platform/types/Error.h"

#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"

#include <cmath>
#include <limits>
#include <new>

namespace fx {

int errorNumber(const std::exception& e)
{
    if (const auto* f = dynamic_cast<const Error*>(&e))
        return f->number();
    return Error::Generic;
}

namespace {

const char* const Bloccato = "Un'altra postazione sta salvando gli stessi dati e li tiene bloccati: l'operazione non è stata "
                             "eseguita. Riprovare tra poco.";
const char* const Contesa = "Due postazioni hanno modificato gli stessi dati nello stesso momento: l'operazione non è stata "
                            "eseguita. Riprovare.";
// PostgreSQL's refusal of what follows an error inside a transaction: the error was earlier.
const char* const Annullata = "La transazione è stata annullata da un errore precedente: l'operazione non è stata eseguita e "
                              "nulla della transazione è stato salvato. Ripetere il comando.";
const char* const Lento = "Il server del database non ha risposto in tempo: l'operazione non è stata eseguita. Riprovare; se "
                          "si ripete, controllare che il server e la rete funzionino.";
const char* const Memoria = "Memoria insufficiente: l'operazione non è stata completata. Chiudere le finestre e i programmi "
                            "che non servono e riprovare.";
// A lost session is replaced at the next command and every search opens a connection of its
// own, so repeating the command is what works: a restart would close the windows unsaved.
const char* const Interrotta = "La connessione al server del database si è interrotta: l'operazione non è stata eseguita. "
                               "Ripetere il comando: il programma si ricollega da sé al server. Se non riesce, controllare "
                               "che il server sia acceso e la rete funzioni.";
const char* const Irraggiungibile = "Il server del database non è raggiungibile: l'operazione non è stata eseguita. Controllare "
                                    "che il server sia acceso e collegato alla rete, poi ripetere il comando.";
const char* const SenzaDatabase = "Il server del database non ha il database che il programma usa: controllare il nome del "
                                  "database configurato.";
const char* const Pieno = "Il disco del server del database è pieno: l'operazione non è stata eseguita. Liberare spazio sul "
                          "server e riprovare.";
const char* const Duplicato = "Il valore esiste già dove deve essere unico: l'operazione non è stata eseguita. Controllare i "
                              "dati inseriti.";
const char* const Mancante = "Manca un valore obbligatorio: l'operazione non è stata eseguita. Completare i dati e riprovare.";
const char* const Lungo = "Un testo è più lungo di quanto il campo possa contenere: accorciarlo e riprovare.";
const char* const Permesso = "L'utente del database non ha il permesso per questa operazione: chiedere all'amministratore del "
                             "server di concederlo.";
const char* const Affollato = "Il server del database ha raggiunto il numero massimo di postazioni collegate: chiudere il "
                              "programma su una postazione che non serve e riprovare.";
const char* const FuoriLimiti = "Un numero è fuori dai limiti che il campo può contenere: l'operazione non è stata eseguita. "
                                "Correggerlo e riprovare.";
const char* const Formato = "Un valore non è nella forma o nei limiti che il campo accetta: l'operazione non è stata eseguita. "
                            "Controllare i dati inseriti.";
const char* const Struttura = "Il database non ha una tabella o un campo che il programma usa: l'operazione non è stata "
                              "eseguita. Controllare che il database sia quello del negozio, aggiornato da questa versione.";
const char* const Accesso = "Il server del database ha rifiutato l'utente o la password: controllare l'utente e la password "
                            "configurati (per PostgreSQL il file ~/.pgpass), poi ripetere il comando.";

// How the engines' own messages start (PostgreSQL's primary texts, MariaDB's, the SQLite
// library's), compared ignoring letter case.
const struct {
    const char* inizio;
    const char* spiegazione;
} Spiegazioni[] = {
    {"canceling statement due to lock timeout", Bloccato},
    {"lock wait timeout exceeded", Bloccato},
    {"could not obtain lock", Bloccato},
    {"database is locked", Bloccato},
    {"canceling statement due to statement timeout", Lento},
    {"query execution was interrupted", Lento},
    {"deadlock", Contesa},
    {"could not serialize access", Contesa},
    {"out of memory", Memoria},
    {"server closed the connection", Interrotta},
    {"could not receive data from server", Interrotta},
    {"could not send data to server", Interrotta},
    {"connection to server was lost", Interrotta},
    {"ssl connection has been closed", Interrotta},
    {"connection pointer is null", Interrotta},
    {"ssl syscall error", Interrotta},
    {"the database system is", Irraggiungibile},
    {"sorry, too many clients", Affollato},
    {"too many connections", Affollato},
    {"remaining connection slots", Affollato},
    {"terminating connection", Interrotta},
    {"no connection to the server", Interrotta},
    {"lost connection to", Interrotta},
    {"server has gone away", Interrotta},
    {"mysql server has gone away", Interrotta},
    {"connection was killed", Interrotta},
    {"connection to server", Irraggiungibile},
    {"could not connect", Irraggiungibile},
    {"can't connect", Irraggiungibile},
    {"could not extend file", Pieno},
    {"could not write", Pieno},
    {"no space left on device", Pieno},
    {"database or disk is full", Pieno},
    {"duplicate key", Duplicato},
    {"duplicate entry", Duplicato},
    {"null value in column", Mancante},
    {"value too long", Lungo},
    {"invalid input syntax", Formato},
    {"value out of range", Formato},
    {"integer out of range", FuoriLimiti},
    {"smallint out of range", FuoriLimiti},
    {"numeric field overflow", FuoriLimiti},
    {"out of range value", Formato},
    {"incorrect", Formato}, // MariaDB: "Incorrect integer value …"
    {"division by zero", Formato},
    {"relation", Struttura},
    {"column", Struttura},
    {"table", Struttura}, // MariaDB: "Table 'x' doesn't exist"
    {"unknown column", Struttura},
    {"current transaction is aborted", Annullata},
    {"data too long", Lungo},
    {"permission denied", Permesso},
    {"access denied", Accesso},
    {"password authentication failed", Accesso},
};

// The database layer's own words before the client library's text of a connection that failed.
const char* const ConnessioniFallite[] = {
    "Connessione al server PostgreSQL non riuscita: ",
    "Connessione al server MariaDB non riuscita: ",
};

// What an engine's text says, or none.
const char* spiegazione(QStringView testo)
{
    for (const auto& s : Spiegazioni)
        if (testo.startsWith(QLatin1String(s.inizio), Qt::CaseInsensitive))
            return s.spiegazione;
    // PostgreSQL: 'value "3000000000" is out of range for type integer', '"1e+39" is out of range for type real'.
    if (testo.contains(QLatin1String(" is out of range for type ")))
        return FuoriLimiti;
    return nullptr;
}

// libpq's text of a failed connection: 'connection to server on socket "…" failed: ' or
// 'connection to server at "…" (…), port N failed: ', then the server's "FATAL:  …" or the
// system's reason. A server that answered and refused, for a reason not in the table, refused
// the user (a role it lacks, no pg_hba.conf line); any other reason means no server answered.
const char* spiegazioneConnessione(QStringView testo)
{
    static const QLatin1String Fallita("failed: ");
    static const QLatin1String Rifiuto("FATAL:");
    if (testo.startsWith(QLatin1String("connection to server"), Qt::CaseInsensitive)) {
        if (const qsizetype fine = testo.indexOf(Fallita); fine >= 0)
            testo = testo.mid(fine + Fallita.size());
    }
    const bool rifiutata = testo.startsWith(Rifiuto);
    if (rifiutata)
        testo = testo.mid(Rifiuto.size()).trimmed();
    // PostgreSQL: 'database "x" does not exist'; MariaDB: "Unknown database 'x'".
    if ((testo.startsWith(QLatin1String("database \"")) && testo.contains(QLatin1String("\" does not exist")))
        || testo.startsWith(QLatin1String("unknown database"), Qt::CaseInsensitive))
        return SenzaDatabase;
    if (const char* s = spiegazione(testo))
        return s;
    return rifiutata ? Accesso : Irraggiungibile;
}

// The suite's own descriptions are Italian and never start like these.
QString explained(const Error& f)
{
    const QString& description = f.description();
    if (f.source() != QLatin1String("Database"))
        return description;
    const char* s = spiegazione(description);
    for (const char* fallita : ConnessioniFallite)
        if (description.startsWith(QLatin1String(fallita)))
            s = spiegazioneConnessione(QStringView(description).mid(qsizetype(qstrlen(fallita))));
    if (!s)
        return description;
    return QString::fromUtf8(s) + QStringLiteral(" (") + description + u')';
}

} // namespace

QString errorDescription(const std::exception& e)
{
    if (const auto* f = dynamic_cast<const Error*>(&e))
        return explained(*f);
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QString::fromUtf8(Memoria) + QStringLiteral(" (") + QString::fromUtf8(e.what()) + u')';
    return QString::fromUtf8(e.what());
}

QString errorTextAtLine(const std::exception& e, int line)
{
    return QStringLiteral("Errore ") + QString::number(errorNumber(e)) + u' ' + errorDescription(e) + QStringLiteral(" a riga ")
        + QString::number(line);
}

std::optional<long long> tryWholeNumber(const QString& text, const WholeNumberRule& rule)
{
    long long n = 0;
    if (rule.decimals == WholeNumberRule::Decimals::Refused) {
        bool ok = false;
        n = text.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        const std::optional<double> d = italian::parseNumber(text);
        if (!d)
            return std::nullopt;
        // The default rounding mode takes halves to the even neighbour.
        const double r = std::nearbyint(*d);
        if (!(r >= -0x1p63 && r < 0x1p63))
            return std::nullopt;
        n = static_cast<long long>(r);
    }
    if (n < rule.minimum || n > rule.maximum)
        return std::nullopt;
    return n;
}

long long wholeNumber(const QString& text, const QString& source)
{
    const std::optional<long long> n = tryWholeNumber(text);
    if (!n)
        throwTypeMismatch(source);
    return *n;
}

qint32 wholeNumber32(const QString& text, const QString& source)
{
    const std::optional<long long> n = tryWholeNumber(text, WholeNumberRule::within<qint32>());
    if (!n)
        throwTypeMismatch(source);
    return qint32(*n);
}

QDate typedDate(const QString& text, const QString& source)
{
    const std::optional<QDate> date = italian::parseDate(text);
    if (!date)
        throwTypeMismatch(source);
    return *date;
}

long long keyOfTag(const QString& tag)
{
    return tryWholeNumber(tag).value_or(0);
}

} // namespace fx
