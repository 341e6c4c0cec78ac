// fixora-schema: creates a database from the schema description (the delivered empty
// database, the rebuild's template, fixtures at any version) and upgrades existing ones.
//   fixora-schema crea <file | connection string> [--versione X.Y.Z] [--se-manca | --sostituisci]
//   fixora-schema aggiorna <file | connection string> [--copia <file>]
#include "platform/db/Connection.h"
#include "platform/db/ExclusiveHold.h"
#include "platform/db/SessionPool.h"
#include "platform/schema/Aggiornamento.h"
#include "platform/schema/Creazione.h"
#include "platform/schema/ReporterAggiornamento.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// The upgrade's boxes become lines: its steps on the standard output, its errors on the
// standard error. A file being made is no upgrade: its steps say nothing.
class ReporterConsole : public fx::schema::ReporterAggiornamento {
public:
    // The flag silences completed steps alone; errore writes to standard error whatever its value.
    // crea passes false and aggiorna passes true.
    explicit ReporterConsole(bool passi) : passi_(passi) { }
    void mostra(const QString&) override { }
    void passoInCorso(const QString&) override { }
    void passoCompletato(const QString& lavoro) override
    {
        if (passi_)
            std::fprintf(stdout, "%s\n", qPrintable(lavoro));
    }
    void errore(const QString& titolo, const QString& testo) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(titolo), qPrintable(testo));
    }
    void chiudi() override { }

private:
    bool passi_;
};

// The text "Provider=" anywhere in the argument, in upper or lower case, makes it a connection
// string; without it the argument is taken as the path of an SQLite file.
bool stringaDiConnessione(const QString& argomento)
{
    return argomento.contains(QLatin1String("Provider="), Qt::CaseInsensitive);
}

// Returns the process's exit code: 0 when the database was made or kept, 1 when the file is
// refused or cannot be put in place. A DbError from creaDatabase passes through to main. With both
// options given, seManca is looked at first, so an existing file is kept.
int crea(const QString& destinazione, const QString& versione, bool seManca, bool sostituisci)
{
    ReporterConsole reporter(false);
    if (stringaDiConnessione(destinazione)) {
        if (seManca) {
            // A connection string names no file to look for, so opening it is the existence test:
            // success ends the command, a DbError is dropped and the creation below follows.
            // sostituisci plays no part in this branch.
            try {
                fx::db::Connection::open(destinazione);
                return 0;
            } catch (const fx::db::DbError&) {
            }
        }
        fx::schema::creaDatabase(destinazione, versione, reporter);
        return 0;
    }
    if (QFileInfo::exists(destinazione)) {
        if (seManca)
            return 0;
        if (!sostituisci) {
            std::fprintf(stderr, "%s esiste già\n", qPrintable(destinazione));
            return 1;
        }
    }
    // Built beside the destination and put in place whole, so a failure leaves no half file.
    const QString provvisorio = destinazione + QStringLiteral(".nuovo");
    // Takes the companion files along with the database. QFile::remove merely returns false for a
    // file that is not there, so this can run before anything has been built.
    const auto rimuovi = [](const QString& file) {
        QFile::remove(file);
        for (const QString& f : fx::db::companionFiles(file)) QFile::remove(f);
    };
    // A run that failed inside creaDatabase leaves its partial file under this name; it goes
    // first, so that the new database starts from nothing.
    rimuovi(provvisorio);
    const QString cs = fx::db::ConnectionString::sqlite(provvisorio);
    fx::schema::creaDatabase(cs, versione, reporter);
    // Its session, idle in the pool, would keep the file open under the name it leaves.
    fx::db::dropIdleSessions(cs);
    // QFile::rename refuses to overwrite, so the old file has to go before the move. Its
    // companions go too, or they would stand beside a database they do not belong to.
    rimuovi(destinazione);
    const bool messo = QFile::rename(provvisorio, destinazione);
    // After a successful move this clears what is left under the provisional name; after a failed
    // one it removes the built database as well.
    rimuovi(provvisorio);
    if (!messo) {
        std::fprintf(stderr, "impossibile scrivere %s\n", qPrintable(destinazione));
        return 1;
    }
    return 0;
}

// copia is taken by value because an empty one is filled in here, and the lambda and the final
// message then read that same string.
int aggiorna(const QString& database, QString copia)
{
    const QString cs = stringaDiConnessione(database) ? database : fx::db::ConnectionString::sqlite(database);
    // For shop.db the default copy is shop.db.prima-aggiornamento, beside it; a connection string
    // gives no path to build on, so the copy is FixoraDB.prima-aggiornamento in the working
    // folder.
    if (copia.isEmpty())
        copia = (stringaDiConnessione(database) ? QStringLiteral("FixoraDB") : database) + QStringLiteral(".prima-aggiornamento");
    ReporterConsole reporter(true);
    // The lambda holds copia by reference, so the string must outlive the object. An earlier copy
    // of the same name is removed before copyTo writes there.
    fx::schema::Aggiornamento a(cs, reporter, [&copia](fx::db::Connection& c) {
        QFile::remove(copia);
        c.copyTo(copia);
    });
    a.AggiornaDatabase();
    if (a.copiaPresa())
        std::fprintf(stdout, "Copia: %s\n", qPrintable(copia));
    return 0;
}

} // namespace

// Exit codes: 0 for done, 1 for a failure reported on standard error, 2 for a wrong command line.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fixora-schema"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Crea o aggiorna un database Fixora."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("comando"), QStringLiteral("crea | aggiorna"));
    parser.addPositionalArgument(QStringLiteral("database"), QStringLiteral("file SQLite o stringa di connessione"));
    const QCommandLineOption versione(QStringLiteral("versione"), QStringLiteral("versione dello schema da creare"),
        QStringLiteral("X.Y.Z"), fx::schema::VersioneCorrente);
    const QCommandLineOption seManca(QStringLiteral("se-manca"), QStringLiteral("non fa nulla se il database esiste"));
    const QCommandLineOption sostituisci(QStringLiteral("sostituisci"), QStringLiteral("sostituisce un file esistente"));
    const QCommandLineOption copia(
        QStringLiteral("copia"), QStringLiteral("file della copia presa prima di aggiornare"), QStringLiteral("file"));
    parser.addOptions({versione, seManca, sostituisci, copia});
    parser.process(app);

    const QStringList argomenti = parser.positionalArguments();
    // showHelp ends the process, so past this check both argomenti[0] and argomenti[1] exist.
    if (argomenti.size() != 2)
        parser.showHelp(2);
    try {
        if (argomenti[0] == QLatin1String("crea"))
            return crea(argomenti[1], parser.value(versione), parser.isSet(seManca), parser.isSet(sostituisci));
        if (argomenti[0] == QLatin1String("aggiorna"))
            return aggiorna(argomenti[1], parser.value(copia));
    } catch (const fx::db::DbError& e) {
        // Caught apart from the other exceptions because it carries a number, printed before the
        // description.
        std::fprintf(stderr, "Errore %d %s\n", e.number(), qPrintable(e.description()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    parser.showHelp(2);
}
