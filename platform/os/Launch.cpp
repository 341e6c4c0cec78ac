#include "platform/os/Launch.h"

#include <QFileInfo>
#include <QProcess>

namespace fx::os {

QString joinFields(const QStringList& fields)
{
    return fields.join(FieldSeparator);
}

QString buildCommandLine(const QString& program, const QStringList& fields)
{
    return program + u' ' + joinFields(fields);
}

bool startProgram(const QString& program, const QStringList& fields, QString* error, const QString& workingDir)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments({joinFields(fields)});
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (error) {
        *error = QFileInfo::exists(program) ? QStringLiteral("Impossibile avviare ") + program
                                            : QStringLiteral("File non trovato: ") + program;
    }
    return false;
}

StartFields parseStartFields(const QStringList& arguments, Qt::CaseSensitivity separator)
{
    StartFields s;
    // Started by another program the fields are one argument; typed at a prompt they may
    // arrive split on blanks, and the blanks are put back.
    s.commandLine = arguments.mid(1).join(u' ');
    s.fields = s.commandLine.split(FieldSeparator, Qt::KeepEmptyParts, separator);
    return s;
}

} // namespace fx::os
