/*
 * Compares the whole refusal text for fixed lists of executables, through the overload that needs
 * no database.
 */
#include "shared/ProgrammiAperti.h"

#include <gtest/gtest.h>

using namespace fx::shared;

// The refusal names the programs of this computer as their windows do; without any, it points
// to the other workstations and this program's other windows.
TEST(ProgrammiAperti, TheRefusalNamesTheProgramsByTheirWindowsAndWhereTheyAre)
{
    // The cases cover an empty list, one program with the singular "questo programma", two with
    // the plural, and a program outside the suite. That last one, sqlite3, keeps its executable's
    // name between the quotation marks.
    const struct {
        QStringList eseguibili;
        const char* testo;
    } casi[] = {
        {{},
            "Il database è aperto su un'altra postazione, o in un'altra finestra di questo programma: chiudere Fixora "
            "sulle altre postazioni e le altre finestre di questo programma, poi riprovare."},
        {{QStringLiteral("PezziSchedario")},
            "Il database è aperto su questo computer da «Schede Materiali Ricambi»: chiudere questo programma e, se "
            "Fixora è aperto anche sulle altre postazioni, chiuderlo anche lì, poi riprovare."},
        {{QStringLiteral("BolleViaggio"), QStringLiteral("VistaPratica")},
            "Il database è aperto su questo computer da «Elenco Documenti di Trasporto», «Scheda Apparecchio»: chiudere "
            "questi programmi e, se Fixora è aperto anche sulle altre postazioni, chiuderlo anche lì, poi riprovare."},
        {{QStringLiteral("Fixora"), QStringLiteral("sqlite3")},
            "Il database è aperto su questo computer da «Fixora», «sqlite3»: chiudere questi programmi e, se Fixora è "
            "aperto anche sulle altre postazioni, chiuderlo anche lì, poi riprovare."},
    };
    for (const auto& c : casi) {
        // Names the case in a failure, since all of them share the one assertion below.
        SCOPED_TRACE(c.eseguibili.join(u' ').toStdString());
        // Compared as std::string, so that a failure prints both sentences in readable form.
        EXPECT_EQ(chiTieneIlDatabase(c.eseguibili).toStdString(), std::string(c.testo));
    }
}
