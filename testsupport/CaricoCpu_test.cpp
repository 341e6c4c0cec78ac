// The busy machine of the tests takes the processors the run gives the test, not the machine's.
#include "testsupport/CaricoCpu.h"

#include <QDir>
#include <QHash>
#include <gtest/gtest.h>
#include <sched.h>

namespace {

int threadsDelProcesso()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Restores the process's variable and the thread's processors at its end.
class Ambiente {
public:
    Ambiente() { sched_getaffinity(0, sizeof insieme_, &insieme_); }
    ~Ambiente()
    {
        ripristinaProcessori();
        for (const char* nome : {"FIXORA_TEST_JOBS", "FIXORA_JOBS"}) {
            if (prima_[nome].isNull())
                qunsetenv(nome);
            else
                qputenv(nome, prima_[nome]);
        }
    }
    Ambiente(const Ambiente&) = delete;
    Ambiente& operator=(const Ambiente&) = delete;
    int processori() const { return CPU_COUNT(&insieme_); }
    void ripristinaProcessori() const { sched_setaffinity(0, sizeof insieme_, &insieme_); }

private:
    cpu_set_t insieme_{};
    QHash<QByteArray, QByteArray> prima_{
        {"FIXORA_TEST_JOBS", qgetenv("FIXORA_TEST_JOBS")}, {"FIXORA_JOBS", qgetenv("FIXORA_JOBS")}};
};

} // namespace

// Twice the processors the test may run on, no more than twice the run's jobs at once: the
// run's own count first, the developer's by hand next.
TEST(CaricoCpu, SpinsTwiceTheProcessorsTheRunGivesTheTest)
{
    const Ambiente ambiente;
    const int tutti = ambiente.processori();
    ASSERT_GE(tutti, 1);
    const struct {
        const char* nome;
        const char* lavoriProva; // nullptr: unset
        const char* lavori;
        bool unProcessore; // the thread pinned to one processor, as taskset does
        int attesi;
    } casi[] = {
        {"the run's jobs", "1", "3", false, 2},
        {"the jobs by hand", nullptr, "1", false, 2},
        {"pinned, no jobs", nullptr, nullptr, true, 2},
        {"pinned, more jobs", "4", nullptr, true, 2},
        {"every processor", nullptr, nullptr, false, 2 * tutti},
        {"no number", "tanti", nullptr, false, 2 * tutti},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        for (const auto& [nome, valore] : {std::pair{"FIXORA_TEST_JOBS", c.lavoriProva}, std::pair{"FIXORA_JOBS", c.lavori}}) {
            if (valore)
                qputenv(nome, valore);
            else
                qunsetenv(nome);
        }
        cpu_set_t uno;
        CPU_ZERO(&uno);
        CPU_SET(sched_getcpu(), &uno);
        if (c.unProcessore) {
            ASSERT_EQ(sched_setaffinity(0, sizeof uno, &uno), 0);
        }
        const int prima = threadsDelProcesso();
        {
            const fx::test::CaricoCpu carico;
            EXPECT_EQ(threadsDelProcesso() - prima, c.attesi);
        }
        ambiente.ripristinaProcessori();
    }
}
