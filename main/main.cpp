// Fixora, the main program.
#include "Avvio.h"
#include "Finestre.h"
#include "FinestreAnagrafiche.h"
#include "FinestreSms.h"
#include "frmConfigCell.h"
#include "frmScheda.h"
#include "frmSchede.h"
#include "frmStatCostiRicavi.h"
#include "frmTestStampante.h"

#include "Dialogs.h"
#include "UiSetup.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fixora"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    fx::ui::setUpItalianUi(app);
    fx::ui::setProgramTitle(QStringLiteral("Fixora"));
    fx::frame::RegistraFinestreAnagrafiche();
    fx::joblist::RegistraElencoSchede();
    fx::jobcard::RegistraScheda();
    fx::sms::RegistraFinestreSms();
    fx::joblist::frmSchede::mostraInvioSms = fx::sms::MostraInvioSms;
    fx::jobcard::frmScheda::mostraInvioSms = fx::sms::MostraInvioSms;
    fx::phone::RegistraConfigCell();
    // The windows of the other subsystems that the main window opens, as they are built.
    fx::frame::Finestre::registra(fx::frame::Finestra::TestStampante, [] {
        fx::joblist::frmTestStampante finestra;
        finestra.exec();
    });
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
