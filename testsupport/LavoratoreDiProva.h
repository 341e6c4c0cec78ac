#pragma once
// The database layer's helper program (db_test_worker) as the other workstation of a test:
// started with its mode and arguments, it prints "ready" once it holds what the mode asks
// (a transaction, a lock, the writers' gate, an idle session) and lets go when its input closes.
#include "testsupport/BuildPaths.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace fx::db::prova {

inline std::unique_ptr<QProcess> startWorker(const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(test::buildPath(FIXORA_DB_WORKER));
    p->setArguments(args);
    p->start();
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
}

inline void waitReady(QProcess& p)
{
    while (!p.canReadLine()) ASSERT_TRUE(p.waitForReadyRead(30000)) << p.readAllStandardError().toStdString();
    ASSERT_EQ(p.readLine().trimmed(), "ready");
}

inline void letGo(QProcess& p)
{
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
}

} // namespace fx::db::prova
