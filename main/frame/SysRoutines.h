#pragma once
// Opening a document (an attachment of a job card) with the desktop's program for it.
#include <QString>

namespace fx::frame {

// The verb, the parameters, the working folder and the window code are the callers' ("Open",
// "", "", 3); the desktop decides how its program opens the file. When the desktop has no
// program for the file, the operator picks one in a file dialog, which is started with the
// file as its only argument (no shell). Nothing is reported.
void ApriDocumento(
    const QString& verbo, const QString& percorso, const QString& parametri, const QString& cartella, int codiceFinestra);

} // namespace fx::frame
