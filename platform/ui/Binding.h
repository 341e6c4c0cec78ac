#pragma once
// Controls bound to values by name: the one way a window puts its values into its line
// edits, text areas, check boxes and Tags and reads them back. Binding a name to a missing
// control, or asking for a name never bound, raises fx::Error: a renamed control fails
// where it is used instead of leaving its field silently unbound.
#include "platform/types/ValoreLetto.h"

#include <QString>
#include <QStringList>
#include <map>

class QWidget;

namespace fx::ui {

class Binding {
public:
    // Binds nome to w. Raises fx::Error when w is null or the name is bound already.
    void bind(const QString& nome, QWidget* w);
    // Binds nome to the descendant of padre with that objectName; raises fx::Error when
    // there is none.
    void bindChild(const QWidget* padre, const QString& nome);
    // Binds every descendant of padre that has an objectName of its own (not Qt's "qt_…").
    void bindChildren(const QWidget* padre);

    bool has(const QString& nome) const { return controlli_.count(nome) != 0; }
    // The control bound to nome; raises fx::Error when none is.
    QWidget* control(const QString& nome) const;
    // The names among nomi that no control is bound to.
    QStringList unbound(const QStringList& nomi) const;
    // Raises fx::Error naming every name among nomi that no control is bound to.
    void require(const QStringList& nomi) const;

    // A line edit's or text area's text, a list's chosen entry; empty for other controls.
    QString text(const QString& nome) const;
    // Sets a line edit's or text area's text; other controls are left as they are.
    void setText(const QString& nome, const QString& testo);
    bool isCheck(const QString& nome) const;
    // A check box's state; false for other controls.
    bool checked(const QString& nome) const;
    void setChecked(const QString& nome, bool spuntato);
    QString tag(const QString& nome) const;
    void setTag(const QString& nome, const QString& valore);

    // A stored value shown in its control, and the value its save writes back
    // (platform/ui/ValoriLetti.h): the one read while the control still shows what it showed.
    void mostraLetto(const QString& nome, const Value& letto, const QString& testo);
    Value daSalvare(const QString& nome, const ConversioneValore& converti) const;

private:
    std::map<QString, QWidget*> controlli_;
};

} // namespace fx::ui
