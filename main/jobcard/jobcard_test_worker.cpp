// A workstation that saves new job cards: jobcard_test_worker <connection string> <count> <log folder>.
#include "main/jobcard/SchedaCore.h"

#include "shared/LogComandi.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Exit code 2 marks a wrong number of arguments, 1 a save that failed and 0 a run that reached
    // its end.
    if (argc != 4)
        return 2;
    fx::shared::impostaCartellaProgramma(QString::fromUtf8(argv[3]));
    auto conn = fx::db::Connection::open(QString::fromUtf8(argv[1]));
    // Text that is no number converts to 0, so the loop is skipped and the process still ends with
    // 0.
    const int quante = QString::fromUtf8(argv[2]).toInt();
    const fx::jobcard::ImpostazioniScheda imp = fx::jobcard::leggiImpostazioni(*conn);
    fx::jobcard::SalvataggioScheda salvataggio(*conn, imp, QStringLiteral("worker"));
    const QDate oggi = QDate::currentDate();
    for (int i = 0; i < quante; ++i) {
        fx::jobcard::DatiScheda d = fx::jobcard::nuovaScheda(*conn, imp, QString(), oggi);
        d.testi[QStringLiteral("txtModello")] = QStringLiteral("Modello %1").arg(i);
        const auto esito = salvataggio.salva(d, false, oggi);
        // The first failed save ends the run: its message goes to stderr and the remaining cards
        // are not tried.
        if (!esito.riuscito) {
            std::fprintf(stderr, "%s\n", qPrintable(esito.messaggio));
            return 1;
        }
    }
    return 0;
}
