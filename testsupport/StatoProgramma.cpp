// Restores the program-wide state after every test, whatever the test did or where it
// stopped: the program's context and the dialog hook. A test that fails half-way leaves
// nothing behind for the next one.
#include "main/frame/Contesto.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

namespace {

class RipristinoStato : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { salvato_ = fx::frame::ContestoProgramma(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        fx::frame::ContestoProgramma() = salvato_;
        fx::ui::setDialogHook({});
    }
    fx::frame::Contesto salvato_;
};

} // namespace

namespace fx::test {

void InstallaRipristinoStato()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new RipristinoStato);
}

} // namespace fx::test
