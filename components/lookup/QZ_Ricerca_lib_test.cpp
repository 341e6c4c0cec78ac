// The delivered library as a program uses it: only the component's class is reached;
// the window is driven by object names and keys.
#include "components/lookup/ZoomGenerale.h"

#include "platform/db/Connection.h"
#include "testsupport/TempInstall.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString makeDatabase(const fx::test::TempInstall& install)
{
    const QString conn = fx::db::ConnectionString::sqlite(install.databasePath());
    auto cn = fx::db::Connection::create(conn);
    fx::db::ColumnDef id;
    id.name = "ID";
    id.kind = fx::db::ColumnKind::AutoIncrement;
    id.primaryKey = true;
    fx::db::ColumnDef name;
    name.name = "RagioneSociale";
    name.size = 50;
    cn->catalog().createTable("TCentriAss", {id, name});
    cn->execute("Insert Into TCentriAss (RagioneSociale) Values ('Zeta Assistenza')");
    cn->execute("Insert Into TCentriAss (RagioneSociale) Values ('Alfa Service')");
    return conn;
}

// Presses a key in the lookup's grid once the window shows.
void pressInGrid(Qt::Key key)
{
    QTimer::singleShot(0, [key]() {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), "frmZoomGenerale");
        QWidget* fg = w->findChild<QWidget*>("FG");
        ASSERT_NE(fg, nullptr);
        fg->setFocus();
        QTest::keyClick(fg, key);
    });
}

} // namespace

TEST(QZ_Ricerca, EnterAnswersTheFirstRowAndKeysStayProcessWide)
{
    fx::test::TempInstall install;
    const QString conn = makeDatabase(install);
    {
        fx::Dictionary d;
        d.set("StrConn", conn);
        d.set("strSqlSelectGenerica", "Select ID, RagioneSociale From TCentriAss Order by RagioneSociale");
        d.set("strTitoloGenerico", "Centri di Assistenza");
        fx::lookup::ZoomGenerale z;
        pressInGrid(Qt::Key_Return);
        z.Avvia(d);
        EXPECT_EQ(z.GetCodiceSelezionato().toString(), "2"); // Alfa Service
        EXPECT_EQ(z.GetCodiceSelezionato().toString(), "2");
    }
    {
        // A new object, no connection or statement given: the earlier ones serve.
        fx::Dictionary d;
        d.set("strMultiSelect", true);
        fx::lookup::ZoomGenerale z;
        QTimer::singleShot(0, []() {
            QWidget* fg = QApplication::activeModalWidget()->findChild<QWidget*>("FG");
            fg->setFocus();
            QTest::keyClick(fg, Qt::Key_Return); // marks row 1
            QTest::keyClick(fg, Qt::Key_Down);
            QTest::keyClick(fg, Qt::Key_Return); // marks row 2
            QTest::keyClick(fg, Qt::Key_Escape);
        });
        z.Avvia(d);
        EXPECT_EQ(z.GetCodiceSelezionato().toString(), QString("2\u00a71\u00a7"));
    }
}
