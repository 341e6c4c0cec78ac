// A workstation that saves unload documents:
// documents_test_worker <connection string> <count> documenti|scheda <first card ID>.
// "documenti" saves them as the documents program does, each with the number it proposed;
// "scheda" as the job card does for the cards from the first ID on.
#include "main/jobcard/modGestioneRicambi.h"
#include "parts_documents/Documenti.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    auto cn = fx::db::Connection::open(QString::fromUtf8(argv[1]));
    const int quante = QString::fromUtf8(argv[2]).toInt();
    const bool scheda = QString::fromUtf8(argv[3]) == QLatin1String("scheda");
    const long long primaScheda = QString::fromUtf8(argv[4]).toLongLong();
    try {
        for (int i = 0; i < quante; ++i) {
            if (scheda) {
                fx::jobcard::RicambiScheda r;
                r.modificati = true;
                r.righe.push_back({QStringLiteral("DSP01"), 1, fx::Currency::fromUnits(10), 22, QString(), QString()});
                r.totale = fx::Currency::fromUnits(10);
                const fx::jobcard::TestataScarico t{QStringLiteral("15/12/2026"), QString(), QStringLiteral("Riparazione")};
                cn->writeTransaction([&] { fx::jobcard::SalvaRicambi(*cn, primaScheda + i, r, t); });
                continue;
            }
            fx::documenti::Documento d;
            d.tipoMov = fx::documenti::Scarico;
            d.dataMovim = QStringLiteral("15/12/2026");
            d.numDoc = fx::documenti::proponiNumeroDoc(*cn, d.tipoMov, QDateTime::currentDateTime());
            d.numeroProposto = d.numDoc;
            d.righe.push_back({QStringLiteral("DSP01"), 1, fx::Currency::fromUnits(10), 22});
            const auto esito = fx::documenti::SalvaDocumento(*cn, d);
            if (!esito.salvato()) {
                std::fprintf(stderr, "non salvato\n");
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
