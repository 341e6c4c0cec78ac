/*
 * Takes an SP program from its command line to its event loop. eseguiProgrammaSP reads the line,
 * lets the program's rules refuse it, checks that the database may be used, and only then runs the
 * program's own start. The exit code is 1 when the database is refused or a step fails, and 0 when
 * the line is refused or the start declines.
 */
#include "shared/programma/AvvioSP.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/os/Launch.h"
#include "platform/schema/Aggiornamento.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UiSetup.h"
#include "shared/LogComandi.h"
#include "shared/programma/Applicazione.h"
#include "shared/programma/AttesaDatabase.h"
#include "shared/programma/Errori.h"

#include <QFileInfo>

namespace fx::frame {

bool avviaProgrammaOAvvisa(const QString& programma, const QStringList& campi, const QString& cartellaLavoro)
{
    // Tested first so that a missing file gets its own message, with the file name alone instead
    // of the whole path.
    if (!QFileInfo(programma).isExecutable()) {
        ui::MsgBox(
            QStringLiteral("Programma non trovato: ") + QFileInfo(programma).fileName(), ui::Critical, QStringLiteral("Errore"));
        return false;
    }
    const QString errore = avviaProgramma(programma, campi, cartellaLavoro);
    if (errore.isEmpty())
        return true;
    ui::MsgBox(QStringLiteral("Impossibile avviare ") + programma + QStringLiteral(": ") + errore, ui::Critical,
        QStringLiteral("Errore"));
    return false;
}

std::optional<RigaAvvio> leggiRigaAvvio(const QStringList& arguments, const RegoleAvvio& regole)
{
    const os::StartFields f = os::parseStartFields(arguments, regole.separatore);
    RigaAvvio r;
    if (f.hasSeparator()) {
        // With campiMinimi 3, a line of two fields is refused even when the separator is optional:
        // that option excuses only a line with no separator at all.
        if (f.fields.size() < regole.campiMinimi)
            return std::nullopt;
        r.campi = f.fields;
        r.strConn = db::ConnectionString::withoutPassword(f.field(1));
        // Field 1 is replaced too, so that campo(1) does not hand out the password that strConn
        // has dropped.
        r.campi[0] = r.strConn;
    } else if (!regole.separatoreFacoltativo)
        return std::nullopt;
    const QString programma = arguments.isEmpty() ? QString() : arguments.first();
    r.cartellaPropria = programma.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(programma).absolutePath();
    // path() of a folder gives its parent: /opt/Fixora/SP becomes /opt/Fixora.
    r.cartellaPrincipale = QFileInfo(r.cartellaPropria).path();
    return r;
}

namespace {

// Why this program must not work on the database (written by a newer release); empty when
// it may, or when the database does not open (the program then reports that itself). A
// server that does not answer is reported from here: the program would wait for it again.
QString rifiutoDelDatabase(const QString& strConn)
{
    try {
        auto cn = db::Connection::open(strConn);
        return schema::Aggiornamento::motivoRifiuto(*cn);
    } catch (const db::DbError& e) {
        // Only this failure goes up to Intercetta in eseguiProgrammaSP, which ends the program
        // after a single time-out.
        if (e.number() == db::DbError::ServerSilent)
            throw;
        return {};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

int eseguiProgrammaSP(int argc, char** argv, const QString& nome, const RegoleAvvio& regole, const AvvioProgramma& avvio)
{
    Applicazione app(argc, argv);
    ui::setUpProgram(app, nome);
    QStringList argomenti = QCoreApplication::arguments();
    // The first argument is whatever the caller typed, perhaps a bare name, which would resolve
    // against the working folder; both folders of RigaAvvio are derived from it.
    if (!argomenti.isEmpty())
        argomenti[0] = QCoreApplication::applicationFilePath();
    const auto riga = leggiRigaAvvio(argomenti, regole);
    // The rules see the line already parsed, and nothing has touched the database yet.
    if (!riga || (regole.campiValidi && !regole.campiValidi(*riga)))
        return 0;
    shared::impostaCartellaProgramma(riga->cartellaPrincipale);
    // Installed before the first connection, so that a wait during the check below already has its
    // notice and its question.
    InstallaAttesaDatabase();
    QString motivo;
    if (!Intercetta([&] { motivo = rifiutoDelDatabase(riga->strConn); }))
        return 1;
    if (!motivo.isEmpty()) {
        ui::MsgBox(motivo, ui::Critical);
        return 1;
    }
    bool avviato = false;
    // Two results are kept apart: Intercetta tells whether the start failed, avviato whether it
    // wants the event loop.
    if (!Intercetta([&] { avviato = avvio(*riga); }))
        return 1;
    if (!avviato)
        return 0;
    return app.exec();
}

} // namespace fx::frame
