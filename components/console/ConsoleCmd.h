#pragma once
// TerminaleNascosto: the console command runner. Runs one program without a window and
// without a shell, collects what it writes to its standard output and/or standard error
// and returns it as one text, processing the caller's window events while it waits.
//
// The virtual members are the interface table in its fixed order; new members are only
// ever appended at the end.
#include "platform/types/ComError.h"
#include "platform/types/Value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace fx {

class ConsoleCmd {
public:
    virtual ~ConsoleCmd() = default;

    // The text collected by the last run that started a process (empty at creation).
    virtual Value Outputs() const = 0;
    // Runs a command line: its first item is the program (found on the search path),
    // the rest its arguments, split as a command line is ("double quotes" group blanks).
    // With neither stream asked for the call fails with error 5. When the program cannot
    // be started the result is the failure text and Outputs keeps the previous run's text.
    virtual QString GetCommandOutput(
        const QString& sCommandLine, bool blnStdOut = true, bool blnStdErr = false, bool blnOEMConvert = true)
        = 0;
    // The same with the program and its arguments given one by one (nothing is split);
    // a time limit above 0 ms ends the process (and the processes it started) when it runs
    // longer, and the result is what it wrote until then.
    virtual QString GetCommandOutputArgs(const QStringList& arguments, bool blnStdOut = true, bool blnStdErr = false,
        bool blnOEMConvert = true, int timeLimitMs = 0)
        = 0;
    // Whether the last run was ended by its time limit.
    virtual bool TimedOut() const = 0;

    // The event OutputAvailable: raised on the caller's thread once per chunk read, with
    // the chunk's text.
    using OutputAvailableHandler = std::function<void(QString& CommandOutputs)>;
    void setOutputAvailable(OutputAvailableHandler handler) { outputAvailable_ = std::move(handler); }

protected:
    void raiseOutputAvailable(QString& chunk)
    {
        if (outputAvailable_)
            outputAvailable_(chunk);
    }

private:
    OutputAvailableHandler outputAvailable_;
};

} // namespace fx

// The library's factory; the caller owns the object.
extern "C" fx::ConsoleCmd* CreateConsoleCmd();

namespace fx {
inline std::unique_ptr<ConsoleCmd> makeConsoleCmd()
{
    return std::unique_ptr<ConsoleCmd>(CreateConsoleCmd());
}
} // namespace fx
