/*
 * Checks the binding against real widgets held in a small window that each test builds anew. The
 * first test writes through the binding and looks at the widgets, then changes the widgets and
 * reads through the binding, so both directions are covered. The other two provoke the errors and
 * check that a refused bind leaves the map as it was.
 */
#include "platform/ui/Binding.h"

#include "platform/types/Error.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::ui;

namespace {

// The window w is declared first because members are initialised in declaration order and the
// controls' initialisers take its address.
struct Finestra {
    QWidget w;
    QLineEdit* txtNome = ui::box(&w, QStringLiteral("txtNome"));
    QPlainTextEdit* txtNote = ui::textArea(&w, QStringLiteral("txtNote"));
    QCheckBox* chkAttivo = ui::checkBox(&w, QStringLiteral("chkAttivo"), QStringLiteral("Attivo"));
    QComboBox* cboStato = ui::list(&w, QStringLiteral("cboStato"));
};

} // namespace

TEST(Binding, ReadsAndWritesTextChecksAndTagsByName)
{
    Finestra f;
    f.cboStato->addItems({QStringLiteral("Aperta"), QStringLiteral("Chiusa")});
    Binding b;
    b.bindChildren(&f.w);
    b.setText(QStringLiteral("txtNome"), QStringLiteral("Rossi"));
    b.setText(QStringLiteral("txtNote"), QStringLiteral("riga 1\nriga 2"));
    b.setChecked(QStringLiteral("chkAttivo"), true);
    b.setTag(QStringLiteral("txtNome"), QStringLiteral("42"));
    // Chosen on the widget itself, since setText leaves a list as it is; index 1 is the second
    // entry, Chiusa.
    f.cboStato->setCurrentIndex(1);
    EXPECT_EQ(f.txtNome->text(), QStringLiteral("Rossi"));
    EXPECT_EQ(f.txtNote->toPlainText(), QStringLiteral("riga 1\nriga 2"));
    EXPECT_TRUE(f.chkAttivo->isChecked());
    EXPECT_EQ(ui::tag(f.txtNome), QStringLiteral("42"));

    // From here the widgets are changed behind the binding's back: a binding that kept copies
    // would still answer Rossi and true.
    f.txtNome->setText(QStringLiteral("Bianchi"));
    f.chkAttivo->setChecked(false);
    EXPECT_EQ(b.text(QStringLiteral("txtNome")), QStringLiteral("Bianchi"));
    EXPECT_EQ(b.text(QStringLiteral("txtNote")), QStringLiteral("riga 1\nriga 2"));
    EXPECT_EQ(b.text(QStringLiteral("cboStato")), QStringLiteral("Chiusa"));
    EXPECT_FALSE(b.checked(QStringLiteral("chkAttivo")));
    EXPECT_TRUE(b.isCheck(QStringLiteral("chkAttivo")));
    EXPECT_FALSE(b.isCheck(QStringLiteral("txtNome")));
    // The tag is apart from the text: still 42 after the text became Bianchi.
    EXPECT_EQ(b.tag(QStringLiteral("txtNome")), QStringLiteral("42"));
    EXPECT_EQ(b.control(QStringLiteral("txtNote")), f.txtNote);
}

TEST(Binding, ANameWhoseControlIsMissingIsAnError)
{
    Finestra f;
    Binding b;
    // The control was renamed: its old name finds nothing.
    f.txtNome->setObjectName(QStringLiteral("txtCognome"));
    EXPECT_THROW(b.bindChild(&f.w, QStringLiteral("txtNome")), Error);
    EXPECT_THROW(b.bind(QStringLiteral("txtNome"), nullptr), Error);
    // Neither failed call left an entry, because bind tests for null before it touches the map.
    EXPECT_FALSE(b.has(QStringLiteral("txtNome")));
    EXPECT_THROW(b.setText(QStringLiteral("txtNome"), QStringLiteral("Rossi")), Error);
    EXPECT_THROW((void)b.text(QStringLiteral("txtNome")), Error);
    EXPECT_THROW((void)b.tag(QStringLiteral("txtNome")), Error);

    b.bindChild(&f.w, QStringLiteral("txtCognome"));
    b.bindChild(&f.w, QStringLiteral("chkAttivo"));
    const QStringList nomi{
        QStringLiteral("txtCognome"), QStringLiteral("txtNome"), QStringLiteral("chkAttivo"), QStringLiteral("txtNote")};
    // The missing names come back in the order they were asked for. The extra parentheses keep the
    // macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(b.unbound(nomi), (QStringList{QStringLiteral("txtNome"), QStringLiteral("txtNote")}));
    try {
        b.require(nomi);
        // Reached only when require returns without raising.
        FAIL() << "unbound names accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("txtNome, txtNote"))) << e.description().toStdString();
    }
    EXPECT_NO_THROW(b.require({QStringLiteral("txtCognome"), QStringLiteral("chkAttivo")}));
}

TEST(Binding, ANameIsBoundOnce)
{
    Finestra f;
    Binding b;
    b.bind(QStringLiteral("txtNome"), f.txtNome);
    EXPECT_THROW(b.bind(QStringLiteral("txtNome"), f.txtNote), Error);
    // The refused call has not replaced the first control with the second.
    EXPECT_EQ(b.control(QStringLiteral("txtNome")), f.txtNome);
}
