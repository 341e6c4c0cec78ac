#pragma once
// The process's umask set for a test's body; the one before comes back at its end.
#include <sys/stat.h>

namespace fx::test {

class UmaskDiProva {
public:
    explicit UmaskDiProva(mode_t umask) : prima_(::umask(umask)) { }
    ~UmaskDiProva() { ::umask(prima_); }
    UmaskDiProva(const UmaskDiProva&) = delete;
    UmaskDiProva& operator=(const UmaskDiProva&) = delete;

private:
    mode_t prima_;
};

} // namespace fx::test
