/*
 * Checks the table of satellite programs against a second, hand-written list, and the command-line
 * fields built from each entry. The list must be changed together with the table. The second test
 * covers the removal of passwords from the connection string.
 */
#include "main/frame/Satelliti.h"

#include <gtest/gtest.h>

using namespace fx::frame;

TEST(Satelliti, EveryCommandHasItsProgramAndFields)
{
    const QString conn
        = QStringLiteral("Provider=SQLite;Data Source=/opt/fixora/Archivi/FixoraDB.db;Mode=ReadWrite|Share Deny None");
    const std::pair<Comando, const char*> attesi[] = {
        {Comando::DocumentiTrasporto, "BolleViaggio"},
        {Comando::PuntiRiparazione, "PuntiRiparazione"},
        {Comando::Committenti, "Committenti"},
        {Comando::Vettori, "Vettori"},
        {Comando::TransitiCellulari, "TransitiCellulari"},
        {Comando::Fornitori, "Fornitori"},
        {Comando::CollaudiFinali, "CollaudiFinali"},
        {Comando::TipiApparecchi, "FamiglieDispositivi"},
        {Comando::ParametriPosta, "ParametriPosta"},
        {Comando::ImportaSchedeDaCSV, "CaricaPratiche"},
        {Comando::RicambiMovim, "PezziCarichi"},
        {Comando::SchedeMaterialiRicambi, "PezziSchedario"},
        {Comando::UpdateDatabase, "FixoraWeb"},
    };
    // Catches an entry added to the table but not here; the loop catches the opposite.
    EXPECT_EQ(Satelliti().size(), std::size(attesi));
    for (const auto& [comando, programma] : attesi) {
        const auto s = SatelliteDelComando(comando);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(s) << programma;
        EXPECT_EQ(s->programma, QString::fromUtf8(programma));
        // The folder is given with a final slash to show that the second field drops it.
        const QStringList campi = CampiAvvio(*s, conn, QStringLiteral("/opt/fixora/"));
        const QString secondo = comando == Comando::UpdateDatabase ? QStringLiteral("/opt/fixora") : QString();
        // A connection string without a password item must come back unchanged, character for
        // character.
        EXPECT_EQ(campi, QStringList({conn, secondo})) << programma;
    }
    EXPECT_EQ(
        PercorsoSatellite(QStringLiteral("/opt/fixora"), QStringLiteral("Vettori")), QStringLiteral("/opt/fixora/SP/Vettori"));
    // A command that is in the enum but not in the table has no satellite.
    EXPECT_FALSE(SatelliteDelComando(Comando::ElencoSchede));
}

TEST(Satelliti, NoPasswordOnACommandLine)
{
    const auto s = *SatelliteDelComando(Comando::Vettori);
    // Both spellings must go, "Password=" and "pwd = " with spaces around the equals sign, while
    // the other items keep their order.
    const QStringList campi
        = CampiAvvio(s, QStringLiteral("Provider=PostgreSQL;Host=srv;Password=segreta;Database=fixora;pwd = x;User ID=negozio"),
            QStringLiteral("/opt/fixora"));
    EXPECT_EQ(campi[0], QStringLiteral("Provider=PostgreSQL;Host=srv;Database=fixora;User ID=negozio"));
}
