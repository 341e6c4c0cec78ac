#pragma once
// The one start of the programs installed in SP/ (the editors, the registry, the documents,
// the opener, the import, the web synchronisation, the receipt modules). The starter writes
// the program file, one blank and the fields joined by "ç"; field 1 is the connection
// string. A malformed line ends the program at once, without a window and without opening
// the database.
#include "main/frame/Satelliti.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QApplication;

namespace fx::frame {

struct RigaAvvio {
    QString strConn; // field 1, without any password item
    QStringList campi; // every field, field 1 first
    QString cartellaPropria; // the folder of the running program (SP)
    QString cartellaPrincipale; // its parent: the main program's folder
    // Field n counted from 1; empty when the line has fewer.
    QString campo(int n) const { return n >= 1 && n <= campi.size() ? campi[n - 1] : QString(); }
};

// `arguments` as QCoreApplication::arguments() gives them (the program file first).
// nullopt when the line holds no "ç" or fewer than `campiMinimi` fields.
std::optional<RigaAvvio> leggiRigaAvvio(const QStringList& arguments, int campiMinimi = 2);

// What a program does once its line is read: shows its first window and returns true,
// or returns false to end at once (a field of its own that it refuses). A failure it
// throws is shown in a message box and ends the program.
using AvvioProgramma = std::function<bool(const RigaAvvio&)>;

// The whole program: the application with the Italian locale and texts, the title of its
// boxes, the command log beside the main program, the line, then the event loop until the
// last window closes. Returns the process's exit code.
int eseguiProgrammaSP(int argc, char** argv, const QString& nome, int campiMinimi, const AvvioProgramma& avvio);

// frame::avviaProgramma (main/frame/Satelliti.h) for a window: a program that is not there is "Programma non trovato: <file>",
// one that does not start "Impossibile avviare <program>: <why>", both in a box titled
// "Errore". False then.
bool avviaProgrammaOAvvisa(const QString& programma, const QStringList& campi, const QString& cartellaLavoro = QString());

} // namespace fx::frame
