#pragma once
// The notice a program shows while a write waits for another workstation's lock on the
// database: at once, and gone when the wait is over.
namespace fx::frame {

// Shows (true) or hides (false) the notice window frmAttesaDatabase.
void AttesaDatabase(bool inAttesa);

// Makes AttesaDatabase the database layer's lock-wait hook for this program.
void InstallaAttesaDatabase();

} // namespace fx::frame
