#pragma once
// Synthetic key presses: a key down and a key up posted to the widget that has the focus.
#include <Qt>

namespace fx::os {

// False when no widget has the focus.
bool postKeyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace fx::os
