#pragma once
// The utility class's messages and date boxes shown with the suite's message boxes. A
// program that uses the class sets it once at start:
//     static fx::UtilFunctionsMsgBox utilUi;
//     SetUtilFunctionsUi(&utilUi);
// Header-only, so that it runs on the program's own window toolkit (and its test hook).
#include "components/utilfunctions/UtilFunctions.h"
#include "platform/ui/Dialogs.h"

namespace fx {

class UtilFunctionsMsgBox final : public UtilFunctionsUi {
public:
    void message(const QString& text, const QString& title, Icon icon) override
    {
        // The icons carry the message box's own style numbers.
        ui::MsgBox(text, ui::OkOnly | int(icon), title);
    }
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& proposed) override
    {
        return ui::InputBox(prompt, title, proposed);
    }
};

} // namespace fx
