#pragma once
// The windows each program opens by itself: its first window, those of its menus and commands
// that are not opened from another window of its own. Every program registers them at its start
// (a registration function of its library) and opens them through here, so that the list is the
// programs' own: the tests take every window of every program from it, and reach the windows
// these open (a list's record window, a lookup) through their commands.
//
// A window is made by its entry and shown by its opener; it loads as its window does, when made
// or when first shown (a list). Its load goes the one way (frame::CaricaOChiudi,
// frame::CaricaOLasciaVuota): the entry says which, since after a failed load a record window
// closes and a list stays, empty, for its next command.
#include "shared/programma/AvvioSP.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace fx::frame {

// What a window is opened with. The main program's windows take their database from the
// program's context; a satellite's first window, from its command line.
struct AperturaFinestra {
    RigaAvvio riga; // a satellite's line: the database (field 1), its own fields, its folders
    long long chiave = 0; // the record a window opens (0: a new one, or none)
    QWidget* padre = nullptr;

    static AperturaFinestra diRiga(const RigaAvvio& riga) { return {riga, 0, nullptr}; }
};

enum class GenereFinestra {
    Elenco, // after a failed load it stays, empty, and its next command opens the connection again
    Record, // saves what it shows: after a failed load it closes, nothing written
};

struct VoceFinestra {
    QString programma; // the program's name, as its start gives it ("Fixora", "Committenti"...)
    QString nome; // the window's objectName
    QString variante; // one of several uses of the same window (a code table, a profile); or empty
    GenereFinestra genere = GenereFinestra::Elenco;
    bool modale = false; // a dialog its opener waits for (exec) instead of showing it
    // Made, not shown. Null when the window is not to be shown: a load it ran at once failed
    // (shown already, the one box) and its program ends. A first window whose program's start
    // shows its failure (frame::eseguiProgrammaSP) may throw it instead.
    std::function<std::unique_ptr<QWidget>(const AperturaFinestra&)> crea;
};

class RegistroFinestre {
public:
    // Adds the entry, or replaces the one of the same program, window and use.
    static void registra(VoceFinestra voce);
    static const std::vector<VoceFinestra>& voci();
    static const VoceFinestra* trova(const QString& programma, const QString& nome, const QString& variante = QString());
    // The window made by its entry; an entry not registered is the program's fault (fx::Error).
    static std::unique_ptr<QWidget> crea(
        const QString& programma, const QString& nome, const AperturaFinestra& apertura, const QString& variante = QString());
    // Shows it as its opener does: modal until it closes, or shown and left to Qt (deleted on
    // close). False when it was not to be shown (its load failed).
    static bool apri(
        const QString& programma, const QString& nome, const AperturaFinestra& apertura, const QString& variante = QString());
    static void azzera();
};

} // namespace fx::frame
