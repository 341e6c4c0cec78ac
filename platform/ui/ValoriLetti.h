#pragma once
// The one way a window shows a stored value in a control and takes it back for its save: the
// control remembers the value it was loaded from and the text it showed, and a save writes that
// value back whole while the control still shows that text (fx::valoreDaSalvare). A window that
// loads and saves through these has the rule by using them: a text an older release left in a
// number column, a blob, a number the box shows rounded, the line breaks as stored, all survive a
// save of another field. Line edits, text areas, lists (their text) and check boxes ("1"/"0");
// a lookup box's key sits in its Tag (ui::tag) and is loaded and saved as the Tag.
#include "platform/types/ValoreLetto.h"

#include <QString>
#include <optional>

class QWidget;

namespace fx::ui {

// The control's text as the rule reads it: a line edit's or a text area's text, a list's
// current text, "1"/"0" for a check box.
QString testoControllo(const QWidget* controllo);
// Shows testo in the control and remembers letto with the text the control then holds.
void mostraLetto(QWidget* controllo, const Value& letto, const QString& testo);
// Sets the control's Tag to tag and remembers letto with it.
void mostraLettoNelTag(QWidget* controllo, const Value& letto, const QString& tag);
// What the control was loaded with, if it was (a new record's control holds none).
std::optional<ValoreLetto> letto(const QWidget* controllo);
std::optional<ValoreLetto> lettoNelTag(const QWidget* controllo);
// The value the control was loaded with while it still shows the text it showed; none once its
// text changed, or when it was not loaded. For a save whose plain class converts the texts itself:
// the columns given so are written as read, the others converted (the rule of daSalvare).
std::optional<Value> lettoIntatto(const QWidget* controllo);
// Forgets what the control was loaded with: a window that loads another record into it.
void dimenticaLetto(QWidget* controllo);

// What the save writes for the control: the value it was loaded with while it still shows the
// text it showed, else converti of its text; a text converti finds no value in refuses the save
// (fx::rifiutaValore), naming the control by its caption.
Value daSalvare(const QWidget* controllo, const ConversioneValore& converti);
Value daSalvareDalTag(const QWidget* controllo, const ConversioneValore& converti);

// The caption a message names the control by: its form row's caption without the mnemonic and
// the colon, else its objectName.
QString nomeControllo(const QWidget* controllo);

} // namespace fx::ui
