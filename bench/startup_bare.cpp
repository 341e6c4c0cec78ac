// The comparator of startup_bench: a bare Qt main window with a table, started and ended the
// way the main program is under FIXORA_ESCI_DOPO_AVVIO=1.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow finestra;
    finestra.setCentralWidget(new QTableWidget(20, 8, &finestra));
    finestra.show();
    QTimer::singleShot(0, &app, [] {
        QFile mappe(QStringLiteral("/proc/self/maps"));
        QSet<QByteArray> oggetti;
        if (mappe.open(QIODevice::ReadOnly))
            for (const QByteArray& riga : mappe.readAll().split('\n'))
                if (const int inizio = riga.indexOf('/'); inizio >= 0 && riga.indexOf(".so", inizio) > 0)
                    oggetti.insert(riga.mid(inizio));
        std::printf("avvio mostrato: %d oggetti condivisi\n", int(oggetti.size()));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
