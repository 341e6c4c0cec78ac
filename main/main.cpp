// Fixora, the main program.
#include "main/frame/Avvio.h"
#include "main/frame/Finestre.h"
#include "main/frame/FinestreAnagrafiche.h"
#include "main/notices/sms/FinestreSms.h"
#include "main/notices/phone/frmConfigCell.h"
#include "main/jobcard/frmScheda.h"
#include "main/joblist/frmSchede.h"
#include "main/joblist/frmStatCostiRicavi.h"
#include "main/joblist/frmTestStampante.h"
#include "main/settings/frmOpzioni.h"

#include "platform/ui/UiSetup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    fx::ui::setUpProgram(app, QStringLiteral("Fixora"));
    fx::frame::RegistraFinestreAnagrafiche();
    fx::joblist::RegistraElencoSchede();
    fx::jobcard::RegistraScheda();
    fx::sms::RegistraFinestreSms();
    fx::frame::Finestre::registraInvioSms(fx::sms::MostraInvioSms);
    fx::phone::RegistraConfigCell();
    // The windows of the other subsystems that the main window opens, as they are built.
    fx::frame::Finestre::registra(fx::frame::Finestra::TestStampante, [] {
        fx::joblist::frmTestStampante finestra;
        finestra.exec();
    });
    fx::frame::Finestre::registra(
        fx::frame::Finestra::Opzioni, fx::settings::frmOpzioni::Mostra, fx::settings::frmOpzioni::Chiudi);
    fx::frame::Finestre::registra(fx::frame::Finestra::StatCostiRicavi, fx::joblist::frmStatCostiRicavi::Mostra,
                                  fx::joblist::frmStatCostiRicavi::Chiudi);
    switch (fx::frame::Main({QCoreApplication::applicationDirPath()})) {
    case fx::frame::EsitoAvvio::Avviato:
        return app.exec();
    case fx::frame::EsitoAvvio::NessunOperatore:
        return 0;
    case fx::frame::EsitoAvvio::Errore:
        break;
    }
    return 1;
}
