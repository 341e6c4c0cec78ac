#pragma once
// The notice a program shows while a write waits for another workstation's lock on the
// database: at once, and gone when the wait is over; and its question when the server stops
// answering.
namespace fx::frame {

// Shows (true) or hides (false) the notice window frmAttesaDatabase.
void AttesaDatabase(bool inAttesa);

// Asks whether to keep waiting for a database server that has sent nothing for the seconds
// given (stopped, or the network gone): true waits on, false gives the operation up. Away
// from the window thread nobody can answer, and the wait goes on.
bool ServerSilenzioso(int secondi);

// Makes AttesaDatabase the database layer's lock-wait hook for this program, and
// ServerSilenzioso its question for a silent server.
void InstallaAttesaDatabase();

} // namespace fx::frame
