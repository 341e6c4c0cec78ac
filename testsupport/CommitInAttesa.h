#pragma once
// For the race tests: the other workstation's transaction, which the test holds open, commits
// as soon as this workstation starts waiting for its lock; the announced waits are kept.
#include "platform/db/Connection.h"
#include "platform/db/LockWait.h"

#include <vector>

namespace fx::test {

class CommitInAttesa {
public:
    explicit CommitInAttesa(db::Connection& altra) : altra_(altra)
    {
        db::setLockWaitHook([this](bool inAttesa) {
            annunci.push_back(inAttesa);
            if (inAttesa && altra_.inTransaction())
                altra_.commitTrans();
        });
    }
    ~CommitInAttesa() { db::setLockWaitHook({}); }
    CommitInAttesa(const CommitInAttesa&) = delete;
    CommitInAttesa& operator=(const CommitInAttesa&) = delete;

    std::vector<bool> annunci; // true as a wait begins, false as it ends

private:
    db::Connection& altra_;
};

} // namespace fx::test
