/*
 * Keeps beside a control's text or Tag the stored value it came from, so that a save can tell an
 * untouched field from an edited one. Loading first writes the control, then records the value
 * with the resulting text in a dynamic property; saving hands that record and the present text to
 * one shared rule. Text and Tag have separate records, so a lookup box can carry both.
 */
#include "platform/ui/ValoriLetti.h"

#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVariant>

// Lets a QVariant carry the type; it has to stand at global scope and before the first use below.
Q_DECLARE_METATYPE(fx::ValoreLetto)

namespace fx::ui {

namespace {

constexpr char kLetto[] = "fx_letto";
constexpr char kLettoNelTag[] = "fx_lettoNelTag";

void impostaTesto(QWidget* w, const QString& testo)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(testo);
    else if (auto* a = qobject_cast<QPlainTextEdit*>(w))
        a->setPlainText(testo);
    else if (auto* c = qobject_cast<QCheckBox*>(w))
        c->setChecked(testo == QLatin1String("1"));
    else if (auto* l = qobject_cast<QComboBox*>(w)) {
        const int i = l->findText(testo);
        // An unknown text gives -1, which deselects a fixed list; an editable one takes the text
        // as if typed.
        if (i >= 0 || !l->isEditable())
            l->setCurrentIndex(i);
        else
            l->setEditText(testo);
    }
}

std::optional<ValoreLetto> proprieta(const QWidget* w, const char* nome)
{
    const QVariant v = w->property(nome);
    if (!v.isValid())
        return std::nullopt;
    return v.value<ValoreLetto>();
}

Value converte(const QWidget* w, const std::optional<ValoreLetto>& letto, const QString& ora, const ConversioneValore& converti)
{
    if (const std::optional<Value> v = valoreDaSalvare(letto, ora, converti))
        return *v;
    // No value is left to return after this call, so rifiutaValore must not come back.
    rifiutaValore(nomeControllo(w), ora);
}

} // namespace

QString testoControllo(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* a = qobject_cast<const QPlainTextEdit*>(w))
        return a->toPlainText();
    if (const auto* c = qobject_cast<const QCheckBox*>(w))
        return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto* l = qobject_cast<const QComboBox*>(w))
        return l->currentText();
    return QString();
}

void mostraLetto(QWidget* w, const Value& letto, const QString& testo)
{
    impostaTesto(w, testo);
    // The text as the control holds it: a text area's line breaks, a list without that entry.
    w->setProperty(kLetto, QVariant::fromValue(ValoreLetto{letto, testoControllo(w)}));
}

void mostraLettoNelTag(QWidget* w, const Value& letto, const QString& tag)
{
    setTag(w, tag);
    // The ui:: is needed because the parameter tag hides the function.
    w->setProperty(kLettoNelTag, QVariant::fromValue(ValoreLetto{letto, ui::tag(w)}));
}

std::optional<ValoreLetto> letto(const QWidget* w)
{
    return proprieta(w, kLetto);
}

std::optional<ValoreLetto> lettoNelTag(const QWidget* w)
{
    return proprieta(w, kLettoNelTag);
}

std::optional<Value> lettoIntatto(const QWidget* w)
{
    const std::optional<ValoreLetto> l = letto(w);
    // A stored 2.345 shown as 2,35 is handed back as 2.345 while the box still reads 2,35.
    if (l && testoIntatto(l->mostrato, testoControllo(w)))
        return l->letto;
    return std::nullopt;
}

void dimenticaLetto(QWidget* w)
{
    // An invalid QVariant removes a dynamic property; the text and Tag themselves stay as they
    // are.
    w->setProperty(kLetto, QVariant());
    w->setProperty(kLettoNelTag, QVariant());
}

Value daSalvare(const QWidget* w, const ConversioneValore& converti)
{
    return converte(w, letto(w), testoControllo(w), converti);
}

Value daSalvareDalTag(const QWidget* w, const ConversioneValore& converti)
{
    return converte(w, lettoNelTag(w), ui::tag(w), converti);
}

QString nomeControllo(const QWidget* w)
{
    if (const QLabel* etichetta = captionOf(w)) {
        QString t = etichetta->text();
        // Drops the mnemonic's & but keeps one of a doubled pair: &Codice: ends as Codice, and A
        // && B as A & B.
        t.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        t = t.trimmed();
        if (t.endsWith(u':'))
            t.chop(1);
        if (!t.isEmpty())
            return t;
    }
    // A check box carries its own caption, used when no label gives one.
    if (const auto* c = qobject_cast<const QCheckBox*>(w); c && !c->text().isEmpty())
        return c->text().remove(u'&');
    return w->objectName();
}

} // namespace fx::ui
