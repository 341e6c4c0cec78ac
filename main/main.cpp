// Fixora, the main program.
#include "main/FinestreFixora.h"
#include "main/frame/Avvio.h"

#include "platform/ui/UiSetup.h"
#include "shared/programma/Applicazione.h"

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <cstdio>

namespace {

// The shared objects mapped into the process now.
int OggettiCondivisiCaricati()
{
    QFile mappe(QStringLiteral("/proc/self/maps"));
    if (!mappe.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> oggetti;
    for (const QByteArray& riga : mappe.readAll().split('\n')) {
        const int inizio = riga.indexOf('/');
        if (inizio >= 0 && riga.indexOf(".so", inizio) > 0)
            oggetti.insert(riga.mid(inizio));
    }
    return int(oggetti.size());
}

// For the start-up benchmark (FIXORA_ESCI_DOPO_AVVIO=1): once the main window and its list
// are on screen, one line says so with the shared objects loaded, and the program ends.
void EsciDopoAvvioSeRichiesto(QApplication& app)
{
    if (qEnvironmentVariableIntValue("FIXORA_ESCI_DOPO_AVVIO") != 1)
        return;
    QTimer::singleShot(0, &app, [] {
        std::printf("avvio mostrato: %d oggetti condivisi\n", OggettiCondivisiCaricati());
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}

} // namespace

int main(int argc, char** argv)
{
    fx::frame::Applicazione app(argc, argv);
    fx::ui::setUpProgram(app, QStringLiteral("Fixora"));
    fx::RegistraFinestreFixora();
    switch (fx::frame::Main({QCoreApplication::applicationDirPath()})) {
    case fx::frame::EsitoAvvio::Avviato: {
        EsciDopoAvvioSeRichiesto(app);
        const int esito = app.exec();
        fx::frame::AttendiLavoriDiAvvio();
        return esito;
    }
    case fx::frame::EsitoAvvio::NessunOperatore:
        fx::frame::AttendiLavoriDiAvvio();
        return 0;
    case fx::frame::EsitoAvvio::Errore:
        break;
    }
    return 1;
}
