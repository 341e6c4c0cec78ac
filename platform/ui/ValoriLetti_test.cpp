/*
 * Checks the round trip of a stored value through a form control: the value is shown with its
 * display text, the control is perhaps edited, and the value to save is then asked for. An
 * unchanged control must return the value read, type included, while a changed one has its text
 * run through the converter the test passes in. Finestra supplies the controls, and the values are
 * built by hand, so no database takes part.
 */
#include "platform/ui/ValoriLetti.h"

#include "platform/types/ComError.h"
#include "platform/ui/Form.h"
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

// An empty result says that the text has no value, which is what makes daSalvare throw in these
// tests. "12" gives 12, while "abc", "dodici" and an empty text give nothing.
std::optional<Value> numero(const QString& t)
{
    bool ok = false;
    const long long n = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::optional<Value>(std::in_place, n);
}

std::optional<Value> testo(const QString& t)
{
    return std::optional<Value>(std::in_place, t);
}

// w is declared first because members are initialised in that order and the controls below are
// built on it.
struct Finestra {
    QWidget w;
    QLineEdit* txtQuantita = ui::box(&w, QStringLiteral("txtQuantita"));
    QPlainTextEdit* txtNote = ui::textArea(&w, QStringLiteral("txtNote"));
    QCheckBox* chkAttivo = ui::checkBox(&w, QStringLiteral("chkAttivo"), QStringLiteral("&Attivo"));
    QComboBox* cboStato = ui::list(&w, QStringLiteral("cboStato"));
    Finestra()
    {
        Form f(&w);
        // The refusal message is expected to name this box by its row caption, without the "&" and
        // the colon.
        f.row(QStringLiteral("&Quantità:"), txtQuantita);
        f.row(QStringLiteral("Note:"), txtNote);
        f.row(QStringLiteral("Stato:"), cboStato);
        // The row caption is empty because the check box carries its own, "&Attivo", from which
        // nomeControllo must get "Attivo".
        f.row(QString(), chkAttivo);
    }
};

} // namespace

// Whatever an older release left in the column, a control the user did not touch gives it back.
TEST(ValoriLetti, AnUntouchedControlGivesBackExactlyWhatWasRead)
{
    // The converter refuses the first four display texts, so running it on an untouched control
    // would throw. The last one is the largest 64-bit signed integer and must come back without
    // losing a digit.
    const struct {
        const char* caso;
        Value letto;
        QString mostrato;
    } casi[] = {
        {"testo in una colonna numerica", Value(QStringLiteral("abc")), QStringLiteral("abc")},
        {"blob", Value(QByteArray("\x01\x02", 2)), QStringLiteral("?")},
        {"numero mostrato arrotondato", Value(2.675), QStringLiteral("2,68")},
        {"nullo", Value::null(), QString()},
        {"intero oltre la casella", Value(9223372036854775807LL), QStringLiteral("9223372036854775807")},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        Finestra f;
        mostraLetto(f.txtQuantita, c.letto, c.mostrato);
        EXPECT_EQ(f.txtQuantita->text(), c.mostrato);
        const Value v = daSalvare(f.txtQuantita, numero);
        // The type is compared too, so the test does not depend on how == treats values of
        // different types.
        EXPECT_EQ(v.type(), c.letto.type());
        EXPECT_TRUE(v == c.letto);
    }
}

TEST(ValoriLetti, AChangedTextIsConvertedAndOneWithNoValueRefusesNamingTheControl)
{
    Finestra f;
    mostraLetto(f.txtQuantita, Value(QStringLiteral("abc")), QStringLiteral("abc"));
    f.txtQuantita->setText(QStringLiteral("12"));
    EXPECT_TRUE(daSalvare(f.txtQuantita, numero) == Value(12LL));

    f.txtQuantita->setText(QStringLiteral("dodici"));
    try {
        daSalvare(f.txtQuantita, numero);
        FAIL() << "a text that is no number was saved";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), ComError::TypeMismatch);
        EXPECT_EQ(e.description(),
            QStringLiteral("Il valore di \"Quantità\" non è valido: \"dodici\". Nulla è stato salvato: correggerlo e salvare "
                           "di nuovo."));
    }
}

TEST(ValoriLetti, ANewRecordsControlIsConvertedAndAReloadForgetsTheOldValue)
{
    Finestra f;
    f.txtQuantita->setText(QStringLiteral("7"));
    EXPECT_FALSE(letto(f.txtQuantita));
    EXPECT_TRUE(daSalvare(f.txtQuantita, numero) == Value(7LL));

    mostraLetto(f.txtQuantita, Value(QStringLiteral("x")), QStringLiteral("x"));
    // Neither "x" nor an empty text is a number, so conversion must fail here; a value still
    // remembered would have been returned instead.
    dimenticaLetto(f.txtQuantita);
    EXPECT_THROW(daSalvare(f.txtQuantita, numero), ComError);
}

TEST(ValoriLetti, LineBreaksAsStoredSurviveATextArea)
{
    Finestra f;
    // A QPlainTextEdit gives back "\n" for each line break, so its text differs from the stored
    // one even before any edit.
    const Value letto(QStringLiteral("riga 1\r\nriga 2\rriga 3"));
    mostraLetto(f.txtNote, letto, letto.toString());
    EXPECT_TRUE(daSalvare(f.txtNote, testo) == letto);
    // Once edited, the text is saved with the breaks the control gives; the old "\r\n" and "\r"
    // are not restored.
    f.txtNote->setPlainText(QStringLiteral("riga 1\nriga 2\nriga 3 bis"));
    EXPECT_TRUE(daSalvare(f.txtNote, testo) == Value(QStringLiteral("riga 1\nriga 2\nriga 3 bis")));
}

TEST(ValoriLetti, ChecksListsAndTagsKeepWhatWasRead)
{
    Finestra f;
    mostraLetto(f.chkAttivo, Value(QStringLiteral("-1")), QStringLiteral("1"));
    EXPECT_TRUE(f.chkAttivo->isChecked());
    EXPECT_TRUE(daSalvare(f.chkAttivo, numero) == Value(QStringLiteral("-1")));
    // Unticking is a change, so the converter runs; it must get a text that reads as 0, since an
    // empty one would be refused.
    f.chkAttivo->setChecked(false);
    EXPECT_TRUE(daSalvare(f.chkAttivo, numero) == Value(0LL));
    EXPECT_EQ(nomeControllo(f.chkAttivo), QStringLiteral("Attivo"));

    // A list whose entries do not hold the stored text shows none and still gives it back.
    f.cboStato->addItems({QStringLiteral("Aperta"), QStringLiteral("Chiusa")});
    mostraLetto(f.cboStato, Value(QStringLiteral("Sospesa")), QStringLiteral("Sospesa"));
    EXPECT_TRUE(daSalvare(f.cboStato, testo) == Value(QStringLiteral("Sospesa")));
    f.cboStato->setCurrentIndex(1);
    EXPECT_TRUE(daSalvare(f.cboStato, testo) == Value(QStringLiteral("Chiusa")));

    // Here the comparison is with the tag and not with the visible text: "k9" comes back while the
    // tag stands, and setTag counts as the edit.
    mostraLettoNelTag(f.txtQuantita, Value(QStringLiteral("k9")), QStringLiteral("k9"));
    EXPECT_TRUE(daSalvareDalTag(f.txtQuantita, numero) == Value(QStringLiteral("k9")));
    ui::setTag(f.txtQuantita, QStringLiteral("5"));
    EXPECT_TRUE(daSalvareDalTag(f.txtQuantita, numero) == Value(5LL));
}

TEST(ValoriLetti, TheValueReadStandsWhileTheTextIsTheOneShown)
{
    Finestra f;
    // An empty result covers two cases: nothing was loaded, as here, or the text has changed
    // since, as with "3" below.
    EXPECT_FALSE(lettoIntatto(f.txtQuantita)) << "nothing was loaded";
    mostraLetto(f.txtQuantita, Value(QByteArray("\x01", 1)), QStringLiteral("?"));
    const std::optional<Value> v = lettoIntatto(f.txtQuantita);
    ASSERT_TRUE(v);
    EXPECT_TRUE(*v == Value(QByteArray("\x01", 1)));
    f.txtQuantita->setText(QStringLiteral("3"));
    EXPECT_FALSE(lettoIntatto(f.txtQuantita));

    const Value note(QStringLiteral("a\r\nb"));
    mostraLetto(f.txtNote, note, note.toString());
    ASSERT_TRUE(lettoIntatto(f.txtNote));
    EXPECT_TRUE(*lettoIntatto(f.txtNote) == note);
}
