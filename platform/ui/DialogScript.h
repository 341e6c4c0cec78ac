#pragma once
// For tests: while an object lives, message, input, file and folder boxes are not shown;
// each is recorded and answered from the queue of scripted answers. With the queue empty
// a message box gets its safest answer (Ok for OK alone, otherwise Cancel or No) and any
// other dialog is cancelled.
#include "platform/ui/Dialogs.h"

#include <deque>
#include <vector>

namespace fx::ui {

class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    DialogScript& answer(MsgBoxResult button);
    DialogScript& answerText(const QString& text);
    DialogScript& cancel();

    const std::vector<DialogRequest>& requests() const { return requests_; }
    // Texts of the message boxes shown, in order.
    std::vector<QString> messages() const;
    const DialogRequest& last() const { return requests_.back(); }
    // Requests that found no scripted answer.
    int unanswered() const { return unanswered_; }
    void clear()
    {
        requests_.clear();
        answers_.clear();
        unanswered_ = 0;
    }

private:
    DialogAnswer respond(const DialogRequest& r);

    std::deque<DialogAnswer> answers_;
    std::vector<DialogRequest> requests_;
    int unanswered_ = 0;
};

} // namespace fx::ui
