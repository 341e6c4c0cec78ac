// Modulo_Accettazione1: prints the intake receipt of the card named on the command line.
#include "receipts/Modulo_Accettazione1/rptAccettazione1.h"

int main(int argc, char** argv)
{
    return fx::receipts::eseguiModulo(
        argc, argv, QStringLiteral("Modulo_Accettazione1"), [](fx::db::Connection& conn, const QString& cartella) {
            return std::make_unique<fx::receipts::rptAccettazione1>(conn, cartella);
        });
}
