#pragma once
// The one rule of every save that writes back what a window loaded: a control whose text is
// still the text the load showed writes back exactly the value that was read, whatever the
// statement (a text or a blob an older release left in a number column, a number past what the
// box shows, the line breaks as stored); only a text the user changed is converted, and one that
// holds no value the column takes refuses the save, naming the control.
#include "platform/types/Value.h"

#include <QString>
#include <functional>
#include <optional>

namespace fx {

// A stored value as a window read it, and the text it showed for it.
struct ValoreLetto {
    Value letto;
    QString mostrato;
};

// Whether ora, a control's text now, is still the text shown. Line breaks compare as breaks
// whatever their form: a text area gives back "\n" for a stored "\r\n".
bool testoIntatto(const QString& mostrato, const QString& ora);

// A text's conversion into the value of its column; nullopt when it holds none.
using ConversioneValore = std::function<std::optional<Value>(const QString& testo)>;

// What a save writes for a control that holds ora: the value read while the text is still the
// one shown (letto absent: nothing was read, a new record), else the conversion of ora; nullopt
// when the conversion finds no value in it.
std::optional<Value> valoreDaSalvare(
    const std::optional<ValoreLetto>& letto, const QString& ora, const ConversioneValore& converti);

// The refusal of a save whose control holds a text its column cannot take, naming the control
// by its caption: a ComError TypeMismatch, which the window shows in its one error box.
[[noreturn]] void rifiutaValore(const QString& etichetta, const QString& testo);

} // namespace fx
