// The destinations list as a person sees it: the default one marked with a check, nothing cut.
#include "editors/Destinazioni/Destinazioni.h"

#include "platform/ui/Grid.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/SchemaTest.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::editors;

namespace {

// Checks the destinations list against a test database holding two destinations of one principal,
// of which only Sede A is the default. The list window is built directly, its layout is checked,
// and the Predef column is then read both through the grid and through its model. The suite is
// repeated for each engine that TestDatabase::engines() returns.
class DestinazioniTest : public test::SchemaTest { };

TEST_P(DestinazioniTest, TheDefaultShowsAsACheckAndTheListFitsTheScreen)
{
    database().exec(QStringLiteral("Insert Into TCommittenti (Committente) Values ('Rossi')"));
    // The first row is taken, so this relies on Rossi being the only principal in the table.
    const long long rossi = database().rows(QStringLiteral("Select ID From TCommittenti"))[0][0].toInt();
    database().exec(
        QStringLiteral("Insert Into TDestinazioni (Nome, Indirizzo, ID_Committente, ID_CentroAssistenza, "
                       "Predefinita) Values ('Sede A', 'Via Roma 1', ?, 0, True), ('Sede B', 'Via Po 2', ?, 0, False)"),
        {rossi, rossi});
    frame::RigaAvvio riga;
    riga.strConn = database().connectionString();
    riga.campi = {riga.strConn, QStringLiteral("ID_Committente=") + QString::number(rossi)};
    Proprietario p;
    p.idCommittente = rossi;
    frmMainDestinazioni elenco(p, riga);
    const QStringList problemi = test::problemiImpaginazione(&elenco, QStringLiteral("Destinazioni_righe"));
    EXPECT_TRUE(problemi.isEmpty()) << qPrintable(problemi.join(u'\n'));
    auto* fg = elenco.findChild<ui::Grid*>(QStringLiteral("FG"));
    // One heading row and two destinations; the list is sorted by name, so Sede A is row 1.
    ASSERT_EQ(fg->rows(), 3);
    const int predef = fg->colIndex(QStringLiteral("Predef"));
    ASSERT_GT(predef, 0);
    EXPECT_EQ(fg->colDataType(predef), ui::Grid::ColumnType::Boolean);
    EXPECT_EQ(fg->textMatrix(1, predef), QStringLiteral("-1"));
    // The model leaves out the heading row and the grid's first column: grid cell (1, predef) is
    // model cell (0, predef - 1). The assertion that predef is above 0 keeps that index valid.
    EXPECT_EQ(fg->model()->data(fg->model()->index(0, predef - 1), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(fg->model()->data(fg->model()->index(1, predef - 1), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

INSTANTIATE_TEST_SUITE_P(Motori, DestinazioniTest, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
