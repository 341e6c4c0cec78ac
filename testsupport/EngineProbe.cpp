// A one-test program on the engines of the test fixtures, run by TestDatabase_test under
// chosen environments: what a developer sees when running a test program by hand.
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class Probe : public fx::test::EngineTest {};

TEST_P(Probe, OpensItsDatabase)
{
    EXPECT_EQ(db().scalar(QStringLiteral("Select 1 + 1")).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, Probe, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
