#pragma once
// The one start of the programs installed in SP/ (the editors, the registry, the documents,
// the opener, the import, the web synchronisation, the receipt modules). The starter writes
// the program file, one blank and the fields joined by "ç"; field 1 is the connection
// string. A malformed line, or a field the program refuses, ends the program at
// once, without a window and without opening the database.
#include "shared/programma/AvvioProgrammi.h"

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

// What a program asks of its line.
struct RegoleAvvio {
    RegoleAvvio(int minimi = 2) : campiMinimi(minimi) { }
    int campiMinimi;
    // A line without any "ç" still starts the program, with every field empty.
    bool separatoreFacoltativo = false;
    // Qt::CaseInsensitive: an upper-case "Ç" separates too, as in the programs that compare
    // as text; Qt::CaseSensitive for a program whose fields may hold "Ç".
    Qt::CaseSensitivity separatore = Qt::CaseInsensitive;
    // The program's own fields; false ends the program at once, before anything opens the
    // database.
    std::function<bool(const RigaAvvio&)> campiValidi;
};

// `arguments` as QCoreApplication::arguments() gives them (the program file first).
// nullopt when the line holds no "ç" (unless optional) or fewer than `campiMinimi` fields.
std::optional<RigaAvvio> leggiRigaAvvio(const QStringList& arguments, const RegoleAvvio& regole = {});

// What a program does once its line is read: shows its first window and returns true,
// or returns false to end at once. A failure it throws is shown in a message box and ends
// the program.
using AvvioProgramma = std::function<bool(const RigaAvvio&)>;

// The whole program: the application with the Italian locale and texts, the title of its
// boxes, the command log beside the main program, the line, then the event loop until the
// last window closes. Returns the process's exit code.
int eseguiProgrammaSP(int argc, char** argv, const QString& nome, const RegoleAvvio& regole, const AvvioProgramma& avvio);

// frame::avviaProgramma (shared/programma/AvvioProgrammi.h) for a window: a program that is
// not there is "Programma non trovato: <file>", one that does not start "Impossibile avviare
// <program>: <why>", both in a box titled "Errore". False then.
bool avviaProgrammaOAvvisa(const QString& programma, const QStringList& campi, const QString& cartellaLavoro = QString());

} // namespace fx::frame
