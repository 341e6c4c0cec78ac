#pragma once
// What the job card's tabs open beyond the card: the lookups of the linked master data, the
// master-data windows and the satellite editors, the e-mails. Each works over the card open
// in the window (SchedaAperta) and shows its windows over it.
#include "main/jobcard/CollegamentiScheda.h"

#include "main/frame/Finestre.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace fx::jobcard {

struct PagineScheda;
class SchedaAperta;

class ServiziScheda {
public:
    // The tabs are read when a service runs: the window makes them after this object.
    ServiziScheda(QWidget& finestra, SchedaAperta& scheda, const PagineScheda& pagine);

    // The lookup r; the choice fills its boxes and marks the card modified.
    void ricerca(Ricerca r);
    // A lookup box emptied by its keys: no link.
    void svuotaCollegamento(QLineEdit* box);
    // The master-data window of p; false when the program has none, or when the list did not
    // load (its box told why): what follows it would fail again.
    bool descrizioni(const frame::ParametriDescrizioni& p);
    void avviaEditor(frame::Comando programma, const QString& strConn);
    // The quick e-mail to the recipient of tipo, in the desktop's mail program.
    void ComponiEmail(const QString& tipo);
    // The e-mail window on the templates of tipo, to primoDestinatario first.
    void emailDaModello(const QString& tipo, const QString& primoDestinatario);

private:
    QWidget& finestra_;
    SchedaAperta& scheda_;
    const PagineScheda& pagine_;
};

} // namespace fx::jobcard
