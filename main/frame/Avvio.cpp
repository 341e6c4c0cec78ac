#include "main/frame/Avvio.h"

#include "main/frame/Finestre.h"
#include "main/frame/Inizio.h"
#include "main/frame/Installazione.h"
#include "main/frame/MainForm.h"
#include "main/frame/Segreti.h"
#include "main/frame/frmLogin.h"
#include "shared/programma/AttesaDatabase.h"
#include "shared/programma/Errori.h"

#include "main/frame/ReporterFinestraAggiornamento.h"
#include "platform/schema/Aggiornamento.h"
#include "platform/schema/Creazione.h"

#include "components/utilfunctions/UtilFunctions.h"
#include "components/utilfunctions/UtilFunctionsMsgBox.h"
#include "platform/db/Connection.h"
#include "platform/os/SecretStore.h"
#include "platform/os/Settings.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace fx::frame {

namespace {

std::unique_ptr<fx::UtilFunctions>& utilita()
{
    static std::unique_ptr<fx::UtilFunctions> u;
    return u;
}

// A true first start on SQLite makes the file, with the upgrade window, before anything opens it.
void CreaAlPrimoAvvio(const Contesto& contesto, const QString& cartella, const fx::os::SettingsStore& impostazioni,
    ReporterFinestraAggiornamento& reporter)
{
    if (contesto.PercorsoDatabase.isEmpty() || !DaCreareAlPrimoAvvio(cartella, contesto.PercorsoDatabase, impostazioni))
        return;
    QDir().mkpath(QFileInfo(contesto.PercorsoDatabase).absolutePath());
    fx::schema::creaDatabase(contesto.StrConnessioneDB, fx::schema::VersioneCorrente, reporter);
}

// The start's one connection, opened: the checks that may refuse the database, then the upgrade.
void PreparaDatabase(fx::db::Connection& cn, const Contesto& contesto, const QString& cartella, const Orologio& orologio,
    fx::os::SettingsStore& impostazioni, ReporterFinestraAggiornamento& reporter)
{
    if (!contesto.PercorsoDatabase.isEmpty()) {
        RegistraDatabaseInUso(impostazioni, contesto.PercorsoDatabase);
        ControllaDatabaseScrivibile(cn, contesto.PercorsoDatabase);
    }
    fx::schema::Aggiornamento aggiornamento(
        contesto.StrConnessioneDB, reporter, [&](fx::db::Connection& c) { CopiaDatabaseInBackup(c, cartella, orologio()); });
    aggiornamento.AggiornaDatabase(cn);
}

// What the start does beside its first window, on a thread and a connection of its own: the
// secrets an older version left in clear are protected (a walk of every job card), then the
// periodic copy is taken when due. Its owner (the main window, or the application until there
// is one) waits for it when it goes, so a program that ends never leaves half a copy behind; a
// failure it reports then is dropped with the object.
class LavoriDiFondo : public QObject {
public:
    LavoriDiFondo(const QString& strConn, const QString& cartella, const Orologio& orologio, QObject* proprietario)
        : QObject(proprietario)
    {
        t_ = std::thread([this, strConn, cartella, orologio] {
            try {
                const auto cn = fx::db::Connection::open(strConn);
                std::optional<fx::os::SecretStore> segreti;
                ProteggiSegretiInChiaro(*cn, [&]() -> const fx::os::SecretStore& {
                    if (!segreti)
                        segreti.emplace(fx::os::SecretStore::forInstallation());
                    return *segreti;
                });
            } catch (const std::exception& e) {
                di(QString::number(NumeroErrore(e)) + u' ' + DescrizioneErrore(e), fx::ui::Critical, QString());
            }
            try {
                ControllaBackupPeriodico(strConn, cartella, orologio);
            } catch (const std::exception& e) {
                // A copy that cannot be taken must not keep the shop from working: it is said,
                // and the date stays behind, so the next start tries again.
                di(QStringLiteral("Attenzione: la copia di sicurezza non è stata eseguita: ") + DescrizioneErrore(e)
                        + QStringLiteral(".\nIl programma prosegue; alla prossima apertura la copia verrà ritentata. "
                                         "Controllare lo spazio libero e i permessi della cartella Archivi/Backup."),
                    fx::ui::Exclamation, QStringLiteral("Attenzione"));
            }
        });
    }
    ~LavoriDiFondo() override { attendi(); }

    void attendi()
    {
        if (t_.joinable())
            t_.join();
    }

private:
    // The box is shown by the window thread, once its loop runs.
    void di(const QString& testo, fx::ui::MsgBoxStyle stile, const QString& titolo)
    {
        QMetaObject::invokeMethod(
            this, [testo, stile, titolo] { fx::ui::MsgBox(testo, stile, titolo); }, Qt::QueuedConnection);
    }

    std::thread t_;
};

QPointer<LavoriDiFondo>& ultimiLavori()
{
    static QPointer<LavoriDiFondo> c;
    return c;
}

} // namespace

void AttendiLavoriDiAvvio()
{
    if (ultimiLavori())
        ultimiLavori()->attendi();
}

fx::UtilFunctions* oUtilFunctions()
{
    return utilita().get();
}

EsitoAvvio Main(const OpzioniAvvio& opzioni, MainForm** finestra)
{
    if (finestra)
        *finestra = nullptr;
    try {
        static fx::UtilFunctionsMsgBox utilUi;
        SetUtilFunctionsUi(&utilUi);
        utilita() = fx::makeUtilFunctions();
        InstallaAttesaDatabase();

        const QString cartella = QDir(opzioni.cartellaProgramma).absolutePath();
        QDir::setCurrent(cartella);
        const Connessione c = ConnessioneDaInstallazione(cartella);
        Contesto& contesto = ContestoProgramma();
        contesto.CartellaProgramma = cartella;
        contesto.PercorsoDatabase = c.percorsoDatabase;
        contesto.StrConnessioneDB = c.stringa;
        contesto.NomeOperatoreCorrente.clear();
        contesto.blnGestioneOperatori = false;
        contesto.blnAuthUserPerAction = false;

        bool mostraElenco = false;
        std::unique_ptr<MainForm> principale;
        {
            ReporterFinestraAggiornamento reporter;
            fx::os::SettingsStore impostazioni;
            CreaAlPrimoAvvio(contesto, cartella, impostazioni, reporter);
            // Opening a server's connection (its client library loaded, the server's answers)
            // waits mostly on others: the window thread builds the main window meanwhile, shown
            // only once every check that may refuse the start has passed.
            auto apertura = std::async(
                std::launch::async, [strConn = contesto.StrConnessioneDB] { return fx::db::Connection::open(strConn); });
            principale = std::make_unique<MainForm>(contesto);
            const auto cn = apertura.get();
            PreparaDatabase(*cn, contesto, cartella, opzioni.orologio, impostazioni, reporter);
            contesto.StrConnessioneCorrente = contesto.StrConnessioneDB;
            auto rs = cn->openRecordset(
                QStringLiteral("Select MostraElencoSchede, VersioneSW, GestioneOperatori, AuthUserPerAction From TImpostazioni"));
            if (!rs->eof()) {
                contesto.blnGestioneOperatori = rs->value(QStringLiteral("GestioneOperatori")).toBool();
                contesto.blnAuthUserPerAction = rs->value(QStringLiteral("AuthUserPerAction")).toBool();
                mostraElenco = rs->value(QStringLiteral("MostraElencoSchede")).toBool();
            }
        }

        // The walk of the job cards and the copy of a whole database take long: they run beside
        // the first window (the login, or the main window with its list).
        LavoriDiFondo* lavori = nullptr;
        const auto avviaLavori = [&](QObject* proprietario) {
            lavori = new LavoriDiFondo(contesto.StrConnessioneDB, cartella, opzioni.orologio, proprietario);
            ultimiLavori() = lavori;
        };
        if (contesto.blnGestioneOperatori) {
            avviaLavori(QCoreApplication::instance());
            frmLogin login(contesto);
            login.exec();
            if (login.NomeUtenteLoggato.isEmpty())
                return EsitoAvvio::NessunOperatore;
            contesto.NomeOperatoreCorrente = login.NomeUtenteLoggato;
        }

        // Shown, the window deletes itself when closed.
        MainForm* mostrata = principale.release();
        if (lavori)
            lavori->setParent(mostrata);
        mostrata->show();
        if (finestra)
            *finestra = mostrata;
        if (mostraElenco)
            Finestre::mostra(Finestra::ElencoSchede);
        if (!contesto.blnGestioneOperatori)
            avviaLavori(mostrata);
        return EsitoAvvio::Avviato;
    } catch (const std::exception& e) {
        fx::ui::MsgBox(
            QString::number(NumeroErrore(e)) + u' ' + DescrizioneErrore(e) + QStringLiteral(" Line = 0"), fx::ui::Critical);
        return EsitoAvvio::Errore;
    }
}

} // namespace fx::frame
