/*
 * Answers dialogs from a queue by way of the dialog hook, which the constructor sets and the
 * destructor removes. Answers are used in the order they were given, whatever the kind of dialog,
 * so a test queues them in the order its dialogs open.
 */
#include "platform/ui/DialogScript.h"

namespace fx::ui {

DialogScript::DialogScript()
{
    setDialogHook([this](const DialogRequest& r) { return respond(r); });
}

DialogScript::~DialogScript()
{
    // Clears the hook without bringing back an earlier one, so two scripts must not overlap.
    setDialogHook(nullptr);
}

DialogScript& DialogScript::answer(MsgBoxResult button)
{
    DialogAnswer a;
    a.button = button;
    answers_.push_back(a);
    return *this;
}

DialogScript& DialogScript::answerText(const QString& text)
{
    DialogAnswer a;
    a.text = text;
    answers_.push_back(a);
    return *this;
}

DialogScript& DialogScript::cancel()
{
    DialogAnswer a;
    a.button = MsgBoxResult::Cancel;
    answers_.push_back(a);
    return *this;
}

std::vector<QString> DialogScript::messages() const
{
    std::vector<QString> out;
    for (const DialogRequest& r : requests_) {
        if (r.kind == DialogRequest::Kind::Message)
            out.push_back(r.prompt);
    }
    return out;
}

DialogAnswer DialogScript::respond(const DialogRequest& r)
{
    requests_.push_back(r);
    if (!answers_.empty()) {
        DialogAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    ++unanswered_;
    DialogAnswer a;
    // The low three bits hold the button set, so an icon added to the style does not change the
    // choice. Input, file and folder boxes read only the answer's text.
    switch (r.style & 7) {
    case OkOnly:
        a.button = MsgBoxResult::Ok;
        break;
    case YesNo:
        a.button = MsgBoxResult::No;
        break;
    case AbortRetryIgnore:
        a.button = MsgBoxResult::Abort;
        break;
    default:
        a.button = MsgBoxResult::Cancel;
        break;
    }
    return a;
}

} // namespace fx::ui
