// A one-test program on the engines of the test fixtures, run by TestDatabase_test under
// chosen environments: what a developer sees when running a test program by hand.
#include "testsupport/TestDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class Probe : public fx::test::EngineTest { };

TEST_P(Probe, OpensItsDatabase)
{
    EXPECT_EQ(db().scalar(QStringLiteral("Select 1 + 1")).toInt(), 2);
}

// Started several at once with one FIXORA_PROBE_TEMPLATE: the maker of the template appends
// the engine's name to FIXORA_PROBE_LOG.
class ProbeTemplate : public fx::test::EngineTest {
protected:
    std::unique_ptr<fx::test::TestDatabase> nuovoDatabase(fx::db::Engine engine) override
    {
        const QString modello = fx::test::TestDatabase::modello(
            engine, qEnvironmentVariable("FIXORA_PROBE_TEMPLATE"), [engine](const QString& cs) {
                fx::db::Connection::open(cs)->execute(QStringLiteral("Create Table Prova (ID Long)"));
                QFile log(qEnvironmentVariable("FIXORA_PROBE_LOG"));
                if (!log.open(QIODevice::Append) || log.write((fx::test::TestDatabase::engineName(engine) + u'\n').toUtf8()) < 0)
                    throw std::runtime_error("cannot write the probe's log");
            });
        return std::make_unique<fx::test::TestDatabase>(engine, modello);
    }
};

TEST_P(ProbeTemplate, CopiesTheTemplate)
{
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From Prova")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, ProbeTemplate, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

INSTANTIATE_TEST_SUITE_P(Engines, Probe, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
