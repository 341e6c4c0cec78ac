#pragma once
// What the program shows while a write waits for the lock of another workstation: the hook
// is called with true as soon as a wait begins and with false when it is over, so the
// operator is told at once instead of facing a program that seems stuck. Process-wide; an
// empty hook shows nothing.
#include <functional>

namespace fx::db {

using LockWaitHook = std::function<void(bool waiting)>;
void setLockWaitHook(LockWaitHook hook);

// For the engines: tells the hook that a wait has begun, for as long as the object lives.
class LockWait {
public:
    LockWait();
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;
};

} // namespace fx::db
