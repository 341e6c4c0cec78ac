// The list window over a period: a search fills the grid from a statement with its values,
// keeps the statement and lays the columns out; a failed one keeps the last.
#include "platform/ui/DateRangeListDialog.h"

#include "platform/db/Connection.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/Grid.h"
#include "testsupport/TestDatabase.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace fx;

namespace {

// The smallest concrete window: it counts its layouts and keeps an error's text for the test to
// read.
class Periodo : public ui::DateRangeListDialog {
public:
    explicit Periodo(const QString& strConn)
        : ui::DateRangeListDialog(nullptr, QStringLiteral("frmPeriodo"), QStringLiteral("Periodo"),
            {QStringLiteral("Filtri Dati"), QStringLiteral("Cerca")}),
          strConn_(strConn)
    {
        top()->addWidget(FrameFiltri);
    }

    db::Statement statement;
    int disposizioni = 0;
    int ricerche = 0;
    QString errore;

protected:
    void Form_Load() override
    {
        // search() runs on cn_, which has to be open before the first click on cmdCerca.
        cn_.setConnectionString(strConn_);
        cn_.open();
    }
    void cmdInserisci_Click() override { }
    void cmdModifica_Click() override { }
    void cmdElimina_Click() override { }
    void cmdCerca_Click() override
    {
        ++ricerche;
        // search() throws the database's errors, and an exception must not leave a slot that Qt
        // called.
        try {
            search(statement);
        } catch (const std::exception& e) {
            errore = QString::fromUtf8(e.what());
        }
    }
    void layoutColumns() override { ++disposizioni; }

private:
    QString strConn_;
};

class DateRangeList : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A fatal failure in the base's SetUp returns from that function only, so it is checked
        // here before db() is used.
        if (HasFatalFailure())
            return;
        db().execute(QStringLiteral("CREATE TABLE TMovimenti (ID INTEGER, DataDoc DATETIME, Sigla TEXT(10))"));
        // One row a month, so that a date range can leave one out; the quote in O'1 shows that
        // text comes through whole.
        const struct {
            int id;
            QDate data;
            const char* sigla;
        } righe[] = {{1, {2024, 1, 10}, "A"}, {2, {2024, 2, 10}, "O'1"}, {3, {2024, 3, 10}, "A"}};
        for (const auto& r : righe)
            db().execute(QStringLiteral("Insert Into TMovimenti (ID, DataDoc, Sigla) Values (?, ?, ?)"),
                {Value(r.id), Value(r.data), Value(r.sigla)});
    }
};

TEST_P(DateRangeList, ASearchFillsTheGridFromTheStatementAndKeepsIt)
{
    Periodo f(database().connectionString());
    EXPECT_EQ(f.FrameFiltri->title(), "Filtri Dati");
    EXPECT_EQ(f.FrameFiltri->objectName(), "FrameFiltri");
    EXPECT_EQ(f.txtDataDal->parentWidget(), f.FrameFiltri);
    EXPECT_EQ(ui::maxLength(f.txtDataAl), 10);
    EXPECT_EQ(f.cmdCerca->text(), "Cerca");
    EXPECT_TRUE(f.isWindow());
    EXPECT_FALSE(f.isModal());
    f.show();
    EXPECT_TRUE(f.lastSearch().empty());

    db::Statement s{QStringLiteral("Select ID, Sigla From TMovimenti Where DataDoc >= ? and DataDoc <= ?"),
        {QDate(2024, 2, 1), QDate(2024, 3, 31)}};
    // The added value looks like SQL but is bound as a parameter: it is just a string that no
    // Sigla equals, so the condition drops no row. Its place after the two dates in params matches
    // the third question mark.
    s.andWhere(QStringLiteral("Sigla <> ?"), {Value("' or 1=1 or '")}).add(QStringLiteral(" Order By ID"));
    f.statement = s;
    // Read after show(), since a resize lays the columns out too; only a layout made by the click
    // may count.
    const int prima = f.disposizioni;
    f.cmdCerca->click();
    EXPECT_TRUE(f.errore.isEmpty()) << f.errore.toStdString();
    // The heading plus IDs 2 and 3: the row of 10 January falls before 1 February.
    ASSERT_EQ(f.FG->rows(), 3);
    EXPECT_EQ(f.FG->textMatrix(1, 1), "2");
    EXPECT_EQ(f.FG->textMatrix(1, 2), "O'1");
    EXPECT_EQ(f.FG->textMatrix(2, 1), "3");
    EXPECT_EQ(f.FG->row(), 1);
    EXPECT_GT(f.disposizioni, prima);
    EXPECT_EQ(f.lastSearch().sql, s.sql);
    EXPECT_EQ(f.lastSearch().params, s.params);

    // A statement the database refuses leaves the last search and its rows.
    f.statement = db::Statement{QStringLiteral("Select Nessuna From TMovimenti Where Sigla = ?"), {Value("A")}};
    // TMovimenti has no column Nessuna, so search() throws before it replaces lastSearch_.
    f.cmdCerca->click();
    EXPECT_FALSE(f.errore.isEmpty());
    EXPECT_EQ(f.lastSearch().sql, s.sql);
    EXPECT_EQ(f.FG->rows(), 3);
}

// Runs the test once for each engine that engines() returns.
INSTANTIATE_TEST_SUITE_P(
    Engines, DateRangeList, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
