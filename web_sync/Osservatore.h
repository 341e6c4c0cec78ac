#pragma once
// What the steps of an update tell the window: lines of the log, the two status labels,
// and the points where pending window events may run. The steps never open a dialog, so
// an unattended timed update never waits on one.
#include <QString>

namespace fx::websync {

class Osservatore {
public:
    virtual ~Osservatore() = default;
    virtual void log(const QString& riga) = 0;
    virtual void statoOperazione(const QString& testo) = 0;
    virtual void statoDownloadSchede(const QString& testo) = 0;
    virtual void lasciaScorrere() = 0;
};

} // namespace fx::websync
