#pragma once
// The standard sqlite3 shell on a file, as another program would write it: the statements (or a
// dot command) as its input, stopping at the first error. Its exit code (-1 where it did not
// start or end) and what it wrote.
#include <QProcess>
#include <QString>
#include <utility>

namespace fx::test {

inline std::pair<int, QString> sqlite3Tool(const QString& file, const QString& statements)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
    if (!p.waitForStarted())
        return {-1, QStringLiteral("sqlite3 non avviato: ") + p.errorString()};
    p.write(statements.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return {-1, QStringLiteral("sqlite3 non terminato")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll()).trimmed()};
}

} // namespace fx::test
