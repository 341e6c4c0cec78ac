// Modulo_Riconsegna1: prints the return receipt of the card named on the command line.
#include "receipts/Modulo_Riconsegna1/rptRiconsegna1.h"

int main(int argc, char** argv)
{
    return fx::receipts::eseguiModulo(
        argc, argv, QStringLiteral("Modulo_Riconsegna1"), [](fx::db::Connection& conn, const QString& cartella) {
            return std::make_unique<fx::receipts::rptRiconsegna1>(conn, cartella);
        });
}
