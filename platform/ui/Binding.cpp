/*
 * Keeps a map from names to controls and serves each read or write by looking the name up and
 * acting on the widget found. bindChild and bindChildren go through bind, and the accessors
 * through control, so an unknown name fails the same way in all of them. No value is cached: a
 * read asks the widget for its present state. The map holds plain pointers it does not own, so a
 * bound control must outlive its use here.
 */
#include "platform/ui/Binding.h"

#include "platform/types/Error.h"
#include "platform/ui/Kit.h"
#include "platform/ui/ValoriLetti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace fx::ui {

namespace {

// Callers count on this not returning: bind would go on to store a null control, and control to
// dereference the end iterator.
[[noreturn]] void nonCollegato(const QString& descrizione)
{
    throw Error(Error::Generic, QStringLiteral("Binding"), descrizione);
}

} // namespace

void Binding::bind(const QString& nome, QWidget* w)
{
    if (!w)
        nonCollegato(QStringLiteral("Nessun controllo per il campo ") + nome);
    // emplace leaves an existing entry alone and gives false, so a refused second binding keeps
    // the first control.
    if (!controlli_.emplace(nome, w).second)
        nonCollegato(QStringLiteral("Campo già collegato: ") + nome);
}

void Binding::bindChild(const QWidget* padre, const QString& nome)
{
    bind(nome, padre->findChild<QWidget*>(nome));
}

void Binding::bindChildren(const QWidget* padre)
{
    // Two descendants sharing a name make the second bind throw; the ones bound before it stay in
    // the map.
    for (QWidget* w : padre->findChildren<QWidget*>())
        // Qt names the inner parts of its own widgets (scroll areas' viewports) "qt_…".
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            bind(w->objectName(), w);
}

QWidget* Binding::control(const QString& nome) const
{
    const auto it = controlli_.find(nome);
    if (it == controlli_.end())
        nonCollegato(QStringLiteral("Nessun controllo per il campo ") + nome);
    return it->second;
}

QStringList Binding::unbound(const QStringList& nomi) const
{
    QStringList mancanti;
    for (const QString& n : nomi)
        if (!has(n))
            mancanti << n;
    return mancanti;
}

void Binding::require(const QStringList& nomi) const
{
    const QStringList mancanti = unbound(nomi);
    if (!mancanti.isEmpty())
        nonCollegato(QStringLiteral("Nessun controllo per i campi ") + mancanti.join(QStringLiteral(", ")));
}

QString Binding::text(const QString& nome) const
{
    const QWidget* w = control(nome);
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* a = qobject_cast<const QPlainTextEdit*>(w))
        return a->toPlainText();
    if (const auto* l = qobject_cast<const QComboBox*>(w))
        return l->currentText();
    return QString();
}

void Binding::setText(const QString& nome, const QString& testo)
{
    QWidget* w = control(nome);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(testo);
    else if (auto* a = qobject_cast<QPlainTextEdit*>(w))
        a->setPlainText(testo);
}

bool Binding::isCheck(const QString& nome) const
{
    return qobject_cast<const QCheckBox*>(control(nome)) != nullptr;
}

bool Binding::checked(const QString& nome) const
{
    const auto* c = qobject_cast<const QCheckBox*>(control(nome));
    return c && c->isChecked();
}

void Binding::setChecked(const QString& nome, bool spuntato)
{
    if (auto* c = qobject_cast<QCheckBox*>(control(nome)))
        c->setChecked(spuntato);
}

QString Binding::tag(const QString& nome) const
{
    // The ui:: is needed: inside the class the plain name finds the member, which takes a name and
    // not a widget.
    return ui::tag(control(nome));
}

void Binding::setTag(const QString& nome, const QString& valore)
{
    ui::setTag(control(nome), valore);
}

void Binding::mostraLetto(const QString& nome, const Value& letto, const QString& testo)
{
    ui::mostraLetto(control(nome), letto, testo);
}

Value Binding::daSalvare(const QString& nome, const ConversioneValore& converti) const
{
    return ui::daSalvare(control(nome), converti);
}

} // namespace fx::ui
