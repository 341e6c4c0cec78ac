#pragma once
// File names, temporary names, the computer name, the fixed wait and the mail link.
#include <QString>

class QWidget;

namespace fx::shared {

QString GetNomeFile(const QString& percorso);
QString GetPercorso(const QString& percorso);

// A new name in the user's private temporary folder: prefix, a number, "." and the
// extension. The number is reserved by an empty ".TMP" file created exclusively, which
// stays there; the name itself is not created. Empty text when no name can be taken.
QString GetFileTemporaneo(const QString& prefisso, const QString& estensione);

// The computer's name; a single blank when the system gives none.
QString ComputerNameIs();

// Handles the waiting events, waits the given seconds without handling any, then
// handles the waiting events once more.
void Attendi(double secondi);

// Opens a new message in the default mail program: "mailto:" with the recipient, the
// subject and the body percent-encoded, so that "&", "#", "%" and line breaks arrive
// intact. The owner window and the fifth text have no effect. Always empty text.
QString ApriEmail(QWidget* proprietario, const QString& destinatario, const QString& oggetto, const QString& corpo,
    const QString& nonUsato = QString());

} // namespace fx::shared
