#pragma once
// Starting the suite's programs (ParametriAvvio): the program file, one blank, then the
// fields joined by "ç" (U+00E7). Field 1 is the connection string, which holds blanks,
// so the program started splits its whole command line on "ç" and never on blanks.
// The fields travel as one argument: no shell ever reads them.
#include <QString>
#include <QStringList>

namespace fx::os {

inline constexpr QChar FieldSeparator = QChar(0x00E7);

QString joinFields(const QStringList& fields);
// The command line as the starter composes it: program, one blank, the joined fields.
QString buildCommandLine(const QString& program, const QStringList& fields);

// Starts the program detached (not waited for) with the joined fields. False, with
// `error` set, when it cannot be started.
bool startProgram(
    const QString& program, const QStringList& fields, QString* error = nullptr, const QString& workingDir = QString());

// What a started program reads of its own command line.
struct StartFields {
    QString commandLine; // everything after the program file
    QStringList fields; // commandLine split on the separator; one field when it holds none
    bool hasSeparator() const { return fields.size() > 1; }
    // Field n counted from 1; empty when there are fewer fields.
    QString field(int n) const { return n >= 1 && n <= fields.size() ? fields[n - 1] : QString(); }
};
// `arguments` as QCoreApplication::arguments() gives them (the program file first). With
// Qt::CaseInsensitive an upper-case "Ç" separates too (the programs that compare as text);
// with Qt::CaseSensitive only "ç" does.
StartFields parseStartFields(const QStringList& arguments, Qt::CaseSensitivity separator = Qt::CaseInsensitive);

} // namespace fx::os
