/*
 * Registers itself as the current interface while it lives, so tests can read what was shown and
 * queue replies beforehand. Use one instance at a time: the destructor clears the registration
 * whichever object holds it.
 */
#pragma once
// The user interface of the tests: records every message and answers the input boxes
// from a script.
#include "components/utilfunctions/UtilFunctions.h"

#include <deque>
#include <vector>

struct ShownMessage {
    QString text;
    QString title;
    fx::UtilFunctionsUi::Icon icon;
};

class TestUi final : public fx::UtilFunctionsUi {
public:
    TestUi() { SetUtilFunctionsUi(this); }
    ~TestUi() override { SetUtilFunctionsUi(nullptr); }
    TestUi(const TestUi&) = delete;
    TestUi& operator=(const TestUi&) = delete;

    void message(const QString& text, const QString& title, Icon icon) override { messages.push_back({text, title, icon}); }
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& proposed) override
    {
        prompts.push_back({prompt, title, proposed});
        // The prompt is recorded before this throw, so it can still be inspected. An empty
        // optional in the queue counts as an answer.
        if (answers.empty())
            throw std::logic_error("input box not expected");
        auto a = answers.front();
        answers.pop_front();
        return a;
    }

    std::vector<ShownMessage> messages;
    struct Prompt {
        QString prompt, title, proposed;
    };
    std::vector<Prompt> prompts;
    std::deque<std::optional<QString>> answers;
};
