/*
 * Checks which commands AutorizzaComando lets through for a given operator name and pair of
 * switches, and that it asks for no identification or password that the command does not need.
 * AccessoDiProva takes the place of the two access dialogs: it gives preset answers and counts how
 * often it was asked. The operator, the switches and the connection string live in the shared
 * ContestoProgramma(), so the fixture puts them back to known values before and after each test.
 */
#include "main/frame/Diritti.h"
#include "main/frame/Inizio.h"

#include <gtest/gtest.h>

using namespace fx::frame;

namespace {

// Unless a test sets another answer, both checks refuse: "-1" is not "admin" and the master
// password fails. A gate that asks by mistake therefore shows up in the counts.
struct AccessoDiProva {
    QString risultatoRiconoscimento = QStringLiteral("-1");
    bool risultatoMaster = false;
    int riconoscimenti = 0;
    int richiesteMaster = 0;
    QString connessioneUsata;

    VerificheAccesso verifiche()
    {
        // Both functions hold this object's address, so it must outlive the VerificheAccesso it
        // returns; the counts are read from the same object after the call.
        return {[this](const QString& strConn) {
                    ++riconoscimenti;
                    connessioneUsata = strConn;
                    return risultatoRiconoscimento;
                },
            [this] {
                ++richiesteMaster;
                return risultatoMaster;
            }};
    }
};

class DirittiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ContestoProgramma().NomeOperatoreCorrente.clear();
        ContestoProgramma().blnGestioneOperatori = false;
        ContestoProgramma().blnAuthUserPerAction = false;
        ContestoProgramma().StrConnessioneCorrente = QStringLiteral("Provider=SQLite;Data Source=/x/FixoraDB.db");
    }
    // Runs the same reset afterwards, so that an operator or a switch set here does not reach
    // other tests that share the context.
    void TearDown() override { SetUp(); }
};

} // namespace

TEST_F(DirittiTest, UtenteAmministratore)
{
    // The comparison is exact: a capital, as in "Admin", or a trailing blank, as in "admin ", is
    // enough to lose the right.
    const std::pair<const char*, bool> casi[]
        = {{"", true}, {"admin", true}, {"Admin", false}, {"ADMIN", false}, {"mario", false}, {"admin ", false}};
    for (const auto& [nome, atteso] : casi) {
        ContestoProgramma().NomeOperatoreCorrente = QString::fromUtf8(nome);
        EXPECT_EQ(UtenteAmministratore(), atteso) << nome;
    }
}

TEST_F(DirittiTest, AdministratorCommandsRefuseOtherOperators)
{
    for (Comando c : {Comando::Backup, Comando::CompattaDatabase, Comando::RicostruzioneDatabase, Comando::ParametriPosta,
             Comando::RicambiMovim}) {
        AccessoDiProva a;
        // In capitals the name is refused here too, so the commands' gate is as exact as
        // UtenteAmministratore.
        ContestoProgramma().NomeOperatoreCorrente = QStringLiteral("ADMIN");
        EXPECT_FALSE(AutorizzaComando(c, a.verifiche()));
        ContestoProgramma().NomeOperatoreCorrente = QStringLiteral("admin");
        EXPECT_TRUE(AutorizzaComando(c, a.verifiche()));
        // With no operator name set, the commands pass as they do for "admin".
        ContestoProgramma().NomeOperatoreCorrente.clear();
        EXPECT_TRUE(AutorizzaComando(c, a.verifiche()));
        // The counters can only grow, so a sum of 0 after three calls proves that neither dialog
        // was asked.
        EXPECT_EQ(a.riconoscimenti + a.richiesteMaster, 0);
    }
    EXPECT_EQ(MessaggioRifiuto(Comando::Backup), QStringLiteral("Solo l'Amministratore può Copiare il Database."));
    EXPECT_EQ(MessaggioRifiuto(Comando::CompattaDatabase), QStringLiteral("Solo l'amministratore può compattare il database."));
    EXPECT_FALSE(MessaggioRifiuto(Comando::RicostruzioneDatabase).isEmpty());
    EXPECT_TRUE(MessaggioRifiuto(Comando::ParametriPosta).isEmpty());
    EXPECT_TRUE(MessaggioRifiuto(Comando::RicambiMovim).startsWith(QStringLiteral("Solo l'Amministratore può Gestire")));
}

TEST_F(DirittiTest, SettingsAndOperatorsAskIdentificationWhenBothSwitchesAreOn)
{
    struct Caso {
        bool gestione, auth;
        const char* corrente;
        const char* riconosciuto;
        bool atteso;
        int riconoscimenti;
    };
    // In the row with "admin" and "ADMIN" both switches are on, one identification is asked and
    // its answer refuses, although the current operator is the administrator. With auth off,
    // "mario" is refused by his name alone, with 0 identifications.
    const Caso casi[] = {
        {true, true, "mario", "admin", true, 1},
        {true, true, "admin", "ADMIN", false, 1},
        {true, true, "admin", "-1", false, 1},
        {true, true, "", "mario", false, 1},
        {true, false, "admin", "", true, 0},
        {true, false, "mario", "", false, 0},
        {false, true, "", "", true, 0},
        {false, false, "", "", true, 0},
    };
    for (Comando c : {Comando::Impostazioni, Comando::GestioneOperatori}) {
        for (const Caso& k : casi) {
            AccessoDiProva a;
            ContestoProgramma().blnGestioneOperatori = k.gestione;
            ContestoProgramma().blnAuthUserPerAction = k.auth;
            ContestoProgramma().NomeOperatoreCorrente = QString::fromUtf8(k.corrente);
            a.risultatoRiconoscimento = QString::fromUtf8(k.riconosciuto);
            EXPECT_EQ(AutorizzaComando(c, a.verifiche()), k.atteso) << k.corrente << "/" << k.riconosciuto;
            EXPECT_EQ(a.riconoscimenti, k.riconoscimenti);
            // The connection is recorded when the identification runs, so there is nothing to
            // compare in the rows that expect 0.
            if (k.riconoscimenti) {
                EXPECT_EQ(a.connessioneUsata, ContestoProgramma().StrConnessioneCorrente);
            }
        }
        EXPECT_TRUE(MessaggioRifiuto(c).isEmpty());
    }
}

TEST_F(DirittiTest, MasterPasswordCommands)
{
    for (Comando c : {Comando::StatCostiRicavi, Comando::TipiApparecchi}) {
        AccessoDiProva a;
        a.risultatoMaster = false;
        EXPECT_FALSE(AutorizzaComando(c, a.verifiche()));
        a.risultatoMaster = true;
        EXPECT_TRUE(AutorizzaComando(c, a.verifiche()));
        // Two calls make two requests: a password accepted or refused is not remembered for the
        // next command.
        EXPECT_EQ(a.richiesteMaster, 2);
    }
}

TEST_F(DirittiTest, UngatedCommandsAskNothing)
{
    // The strictest setting for these commands: an operator who is not the administrator, with
    // both switches on.
    ContestoProgramma().NomeOperatoreCorrente = QStringLiteral("mario");
    ContestoProgramma().blnGestioneOperatori = ContestoProgramma().blnAuthUserPerAction = true;
    for (Comando c : {Comando::ConfigCell, Comando::TestStampante, Comando::Esci, Comando::ElencoSchede, Comando::ClientiElenco,
             Comando::Marchi, Comando::ArchivioUbicazioni, Comando::Lavorazioni, Comando::StatiRiparazione,
             Comando::CollaudiFinali, Comando::ImportaSchedeDaCSV, Comando::SchedeMaterialiRicambi, Comando::Fornitori,
             Comando::ArchivioSms, Comando::UpdateDatabase, Comando::DocumentiTrasporto, Comando::PuntiRiparazione,
             Comando::Committenti, Comando::Vettori, Comando::TransitiCellulari, Comando::NovitaVersione}) {
        AccessoDiProva a;
        EXPECT_TRUE(AutorizzaComando(c, a.verifiche()));
        EXPECT_EQ(a.riconoscimenti + a.richiesteMaster, 0);
    }
}
