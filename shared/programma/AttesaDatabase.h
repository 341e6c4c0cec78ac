#pragma once
// The notice a program shows while a write waits for another workstation's lock on the
// database: at once, on the screen before the wait holds the window's thread, and gone when
// the wait is over; and its question when the server stops answering.
#include <QString>

namespace fx::frame {

// What the notice says is waited for: by default another workstation saving; the
// maintenance that needs the file alone (compaction, rebuild) waits for the suite's other
// programs to close it.
inline const QString AttesaSalvataggio
    = QStringLiteral("Attendere prego: il database è in uso da un'altra postazione che sta salvando.\n"
                     "L'operazione prosegue appena il database si libera.");
// A save's wait behind an import of cards that a program of this computer runs on the database.
inline const QString AttesaImportazioneSchede
    = QStringLiteral("Attendere prego: il database è in uso da un'importazione di schede in corso su questo computer.\n"
                     "L'operazione prosegue appena l'importazione finisce di scrivere.");
inline const QString AttesaAltriProgrammi
    = QStringLiteral("Attendere prego: si attende che gli altri programmi di Fixora chiudano il database,\n"
                     "su questo computer e sulle altre postazioni. L'operazione prosegue appena lo chiudono.");

// Gives the notice the text of what is waited for while the object lives (the text before it
// comes back at its end).
class MotivoAttesa {
public:
    explicit MotivoAttesa(const QString& testo);
    ~MotivoAttesa();
    MotivoAttesa(const MotivoAttesa&) = delete;
    MotivoAttesa& operator=(const MotivoAttesa&) = delete;

private:
    QString prima_;
};

// Shows (true) or hides (false) the notice window frmAttesaDatabase; hidden while a work notice
// lives, it says that work again.
void AttesaDatabase(bool inAttesa);

// The same notice saying what long work of the window's thread is under way (a copy, a
// compaction): on the screen when the object is made, before the work holds the thread, and gone
// at chiudi() or its end. A wait inside the work says what it waits for, then the work's text.
class AvvisoLavoro {
public:
    explicit AvvisoLavoro(const QString& testo);
    ~AvvisoLavoro();
    AvvisoLavoro(const AvvisoLavoro&) = delete;
    AvvisoLavoro& operator=(const AvvisoLavoro&) = delete;
    // Before a box that tells the work's outcome, which the notice would cover.
    void chiudi();

private:
    bool aperto_ = true;
};

// Asks whether to keep waiting for a database server that has sent nothing for the seconds
// given (stopped, or the network gone): true waits on, false gives the operation up. Away
// from the window thread nobody can answer, and the wait goes on.
bool ServerSilenzioso(int secondi);

// Makes AttesaDatabase the database layer's lock-wait hook for this program, and
// ServerSilenzioso its question for a silent server.
void InstallaAttesaDatabase();

} // namespace fx::frame
