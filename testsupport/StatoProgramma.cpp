// Restores the program-wide state after every test, whatever the test did or where it
// stopped: the dialog hook and the states the layers above registered. A test that fails
// half-way leaves nothing behind for the next one.
#include "testsupport/StatoProgramma.h"

#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>
#include <vector>

namespace fx::test {

namespace {

std::vector<std::function<Ripristino()>>& salvataggi()
{
    static std::vector<std::function<Ripristino()>> elenco;
    return elenco;
}

class RipristinoStato : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        ripristini_.clear();
        for (const auto& salva : salvataggi()) ripristini_.push_back(salva());
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (auto r = ripristini_.rbegin(); r != ripristini_.rend(); ++r) (*r)();
        ripristini_.clear();
        ui::setDialogHook({});
    }
    std::vector<Ripristino> ripristini_;
};

} // namespace

void ripristinaDopoOgniTest(std::function<Ripristino()> salva)
{
    salvataggi().push_back(std::move(salva));
}

void InstallaRipristinoStato()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new RipristinoStato);
}

} // namespace fx::test
