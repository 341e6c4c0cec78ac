#include "main/frame/Avvio.h"

#include "main/frame/AttesaDatabase.h"
#include "main/frame/Errori.h"
#include "main/frame/Finestre.h"
#include "main/frame/Inizio.h"
#include "main/frame/Installazione.h"
#include "main/frame/MainForm.h"
#include "main/frame/Segreti.h"
#include "main/frame/frmLogin.h"

#include "main/frame/schema/Aggiornamento.h"
#include "main/frame/schema/Creazione.h"
#include "main/frame/ReporterFinestraAggiornamento.h"

#include "components/utilfunctions/UtilFunctions.h"
#include "components/utilfunctions/UtilFunctionsMsgBox.h"
#include "platform/db/Connection.h"
#include "platform/os/SecretStore.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <optional>

namespace fx::frame {

namespace {

std::unique_ptr<fx::UtilFunctions>& utilita()
{
    static std::unique_ptr<fx::UtilFunctions> u;
    return u;
}

void PreparaDatabase(const Contesto& contesto, const QString& cartella, const Orologio& orologio)
{
    ReporterFinestraAggiornamento reporter;
    if (!contesto.PercorsoDatabase.isEmpty() && DaCreareAlPrimoAvvio(cartella, contesto.PercorsoDatabase)) {
        QDir().mkpath(QFileInfo(contesto.PercorsoDatabase).absolutePath());
        fx::schema::creaDatabase(contesto.StrConnessioneDB, fx::schema::VersioneCorrente, reporter);
    }
    fx::schema::Aggiornamento aggiornamento(contesto.StrConnessioneDB, reporter, [&](fx::db::Connection& cn) {
        CopiaDatabaseInBackup(cn, cartella, orologio());
    });
    aggiornamento.AggiornaDatabase();
    // Secrets an older version left in clear are protected at once, not at their next use.
    auto cn = fx::db::Connection::open(contesto.StrConnessioneDB);
    std::optional<fx::os::SecretStore> segreti;
    ProteggiSegretiInChiaro(*cn, [&]() -> const fx::os::SecretStore& {
        if (!segreti)
            segreti.emplace(fx::os::SecretStore::forInstallation());
        return *segreti;
    });
}

} // namespace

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

        PreparaDatabase(contesto, cartella, opzioni.orologio);
        // A copy that cannot be taken must not keep the shop from working: it is said, and
        // the date stays behind, so the next start tries again.
        try {
            ControllaBackupPeriodico(contesto.StrConnessioneDB, cartella, opzioni.orologio);
        } catch (const std::exception& e) {
            fx::ui::MsgBox(QStringLiteral("Attenzione: la copia di sicurezza non è stata eseguita: ") + DescrizioneErrore(e)
                    + QStringLiteral(".\nIl programma prosegue; alla prossima apertura la copia verrà ritentata. "
                                     "Controllare lo spazio libero e i permessi della cartella Archivi/Backup."),
                fx::ui::Exclamation, QStringLiteral("Attenzione"));
        }
        contesto.StrConnessioneCorrente = contesto.StrConnessioneDB;

        bool mostraElenco = false;
        {
            auto cn = fx::db::Connection::open(contesto.StrConnessioneDB);
            auto rs = cn->openRecordset(QStringLiteral(
                "Select MostraElencoSchede, VersioneSW, GestioneOperatori, AuthUserPerAction From TImpostazioni"));
            if (!rs->eof()) {
                contesto.blnGestioneOperatori = rs->value(QStringLiteral("GestioneOperatori")).toBool();
                contesto.blnAuthUserPerAction = rs->value(QStringLiteral("AuthUserPerAction")).toBool();
                mostraElenco = rs->value(QStringLiteral("MostraElencoSchede")).toBool();
            }
        }

        if (contesto.blnGestioneOperatori) {
            frmLogin login(contesto);
            login.exec();
            if (login.NomeUtenteLoggato.isEmpty())
                return EsitoAvvio::NessunOperatore;
            contesto.NomeOperatoreCorrente = login.NomeUtenteLoggato;
        }

        auto* principale = new MainForm(contesto);
        principale->show();
        if (finestra)
            *finestra = principale;
        if (mostraElenco)
            Finestre::mostra(Finestra::ElencoSchede);
        return EsitoAvvio::Avviato;
    } catch (const std::exception& e) {
        fx::ui::MsgBox(QString::number(NumeroErrore(e)) + u' ' + DescrizioneErrore(e) + QStringLiteral(" Line = 0"),
                       fx::ui::Critical);
        return EsitoAvvio::Errore;
    }
}

} // namespace fx::frame
