// The utility class's messages reach the suite's message boxes through the adapter.
#include "components/utilfunctions/UtilFunctionsMsgBox.h"

#include <gtest/gtest.h>

namespace {
// Records the dialogs that the utility class raises, so that the tests can check what a user would
// see. While a Wired object lives, its adapter is the registered interface and its hook answers
// each dialog in place of a screen. The destructor takes out both, so that no later test calls
// into a destroyed object. An input request is answered from the list at the request's own
// position, counting messages too, so the answers must be filled in before the call under test.
struct Wired {
    Wired()
    {
        SetUtilFunctionsUi(&adapter);
        fx::ui::setDialogHook([this](const fx::ui::DialogRequest& r) {
            requests.push_back(r);
            fx::ui::DialogAnswer a;
            if (r.kind == fx::ui::DialogRequest::Kind::Input)
                a.text = answers.at(requests.size() - 1);
            return a;
        });
    }
    ~Wired()
    {
        fx::ui::setDialogHook({});
        SetUtilFunctionsUi(nullptr);
    }
    fx::UtilFunctionsMsgBox adapter;
    std::vector<fx::ui::DialogRequest> requests;
    std::vector<QString> answers;
};
} // namespace

TEST(UtilFunctionsMsgBox, MessagesGoToTheMessageBox)
{
    Wired w;
    auto u = fx::makeUtilFunctions();
    EXPECT_EQ(u->FormatCur(QStringLiteral("abc"), 2), QStringLiteral("0"));
    EXPECT_FALSE(u->ControlloCodFis(QStringLiteral("corto")));
    ASSERT_EQ(w.requests.size(), 2u);
    EXPECT_EQ(w.requests[0].kind, fx::ui::DialogRequest::Kind::Message);
    EXPECT_EQ(w.requests[0].prompt, QStringLiteral("Valore non numerico. Verrà impostato a 0 (zero)."));
    EXPECT_EQ(w.requests[0].title, QStringLiteral("Errore"));
    EXPECT_EQ(w.requests[0].style, fx::ui::OkOnly | fx::ui::Critical);
    EXPECT_EQ(w.requests[1].prompt, QStringLiteral("Non sono 16 caratteri."));
    EXPECT_EQ(w.requests[1].title, QStringLiteral("Controlo Codice Fiscale"));
    EXPECT_EQ(w.requests[1].style, fx::ui::OkOnly);
}

TEST(UtilFunctionsMsgBox, DateBoxIsTheInputBox)
{
    Wired w;
    // The empty first answer makes RichiestaData ask a second time; the second one is read day
    // first, as 5 March 2024.
    w.answers = {QString(), QStringLiteral("05/03/2024")};
    auto u = fx::makeUtilFunctions();
    EXPECT_EQ(u->RichiestaData(QStringLiteral("oggi")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    ASSERT_EQ(w.requests.size(), 2u);
    EXPECT_EQ(w.requests[0].kind, fx::ui::DialogRequest::Kind::Input);
    EXPECT_EQ(w.requests[0].prompt, QStringLiteral("Data"));
    EXPECT_EQ(w.requests[0].title, QStringLiteral("Data"));
    EXPECT_EQ(w.requests[0].defaultText, QStringLiteral("oggi"));
    EXPECT_EQ(w.requests[1].defaultText, QString());
}
