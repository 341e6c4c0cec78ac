#include "main/frame/Avvio.h"

#include "main/frame/Errori.h"
#include "main/frame/Finestre.h"
#include "main/frame/Inizio.h"
#include "main/frame/Installazione.h"
#include "main/frame/MainForm.h"
#include "main/frame/frmLogin.h"

#include "main/frame/schema/Aggiornamento.h"
#include "main/frame/schema/Creazione.h"
#include "main/frame/ReporterFinestraAggiornamento.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "components/utilfunctions/UtilFunctions.h"
#include "components/utilfunctions/UtilFunctionsMsgBox.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace fx::frame {

namespace {

std::unique_ptr<fx::UtilFunctions>& utilita()
{
    static std::unique_ptr<fx::UtilFunctions> u;
    return u;
}

void PreparaDatabase(const QString& cartella, const Orologio& orologio)
{
    ReporterFinestraAggiornamento reporter;
    if (!Inizio::PercorsoDatabase.isEmpty() && !QFile::exists(Inizio::PercorsoDatabase)) {
        QDir().mkpath(QFileInfo(Inizio::PercorsoDatabase).absolutePath());
        fx::schema::creaDatabase(Inizio::StrConnessioneDB, fx::schema::VersioneCorrente, reporter);
    }
    fx::schema::Aggiornamento aggiornamento(Inizio::StrConnessioneDB, reporter, [&](fx::db::Connection& cn) {
        CopiaDatabaseInBackup(cn, cartella, orologio());
    });
    aggiornamento.AggiornaDatabase();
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

        const QString cartella = QDir(opzioni.cartellaProgramma).absolutePath();
        QDir::setCurrent(cartella);
        const Connessione c = ConnessioneDaInstallazione(cartella);
        Inizio::CartellaProgramma = cartella;
        Inizio::PercorsoDatabase = c.percorsoDatabase;
        Inizio::StrConnessioneDB = c.stringa;
        Inizio::NomeOperatoreCorrente.clear();
        Inizio::blnGestioneOperatori = false;
        Inizio::blnAuthUserPerAction = false;

        PreparaDatabase(cartella, opzioni.orologio);
        ControllaBackupPeriodico(Inizio::StrConnessioneDB, cartella, opzioni.orologio);
        Inizio::StrConnessioneCorrente = Inizio::StrConnessioneDB;

        bool mostraElenco = false;
        {
            auto cn = fx::db::Connection::open(Inizio::StrConnessioneDB);
            auto rs = cn->openRecordset(QStringLiteral(
                "Select MostraElencoSchede, VersioneSW, GestioneOperatori, AuthUserPerAction From TImpostazioni"));
            if (!rs->eof()) {
                Inizio::blnGestioneOperatori = rs->value(QStringLiteral("GestioneOperatori")).toBool();
                Inizio::blnAuthUserPerAction = rs->value(QStringLiteral("AuthUserPerAction")).toBool();
                mostraElenco = rs->value(QStringLiteral("MostraElencoSchede")).toBool();
            }
        }

        if (Inizio::blnGestioneOperatori) {
            frmLogin login;
            login.exec();
            if (login.NomeUtenteLoggato.isEmpty())
                return EsitoAvvio::NessunOperatore;
            Inizio::NomeOperatoreCorrente = login.NomeUtenteLoggato;
        }

        auto* principale = new MainForm;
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
