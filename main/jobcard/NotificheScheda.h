#pragma once
// The card's notices without the window: the placeholder list CampiDatiDinanici that the
// card hands to the e-mail window, the quick e-mail for the default mail program, the
// recipients' addresses, the courtesy-device line of the printed notes and the password
// check of the internal notes. The window hands in the texts its controls show.
#include <QString>
#include <functional>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::jobcard {

// The text a control of the card shows (or its tag), by the control's name.
using TestoControllo = std::function<QString(const QString& controllo)>;

struct CampoEmail {
    QString chiave; // "[NumeroScheda]"
    QString controllo; // the control whose text is the value
};
// The 22 keys in their order.
const std::vector<CampoEmail>& campiModelloEmail();

// "[NumeroScheda] = <value>|,| [TipoApparecchio] = <value>..." with the values as they
// stand. [StatoRiparazione] is the long text of the state entry ("ID - short - long"),
// empty when no state is chosen; [NoteInterne] is empty while the notes are locked.
QString CampiModelloEmail(const TestoControllo& testo, bool noteInterneBloccate);

// The Email of the principal (by Codice) or of the service centre (by ID) named by a
// tag; empty when the tag names no row or the row has none.
QString EmailCommittente(db::Connection& cn, const QString& tag);
QString EmailCentroAssistenza(db::Connection& cn, const QString& tag);

// The quick e-mail of a kind ("cliente", "committente", "centroass"): the recipient from
// the linked row, the settings row's template with the card's tokens replaced, the subject
// of device type, brand and model. Without conPreventivo "[CostoPreventivo]" stays as written.
struct EmailRapida {
    QString destinatario, oggetto, corpo;
};
EmailRapida ComponiEmail(
    db::Connection& cn, const QString& tipo, const TestoControllo& testo, const TestoControllo& tag, bool conPreventivo = true);

// The printed notes with the courtesy-device line at their end, in place of an earlier one
// and everything after it.
inline const QString MarcatoreAppCortesia = QStringLiteral("* Apparecchio di cortesia");
QString NoteConAppCortesia(
    const QString& note, const QString& marcaModello, const QString& seriale, const QString& statoGenerale);

// True when the answer opens the internal notes: it is checked against the stored master
// password as the master-password prompt checks it; a Null master password never opens them.
bool PasswordNoteInterne(db::Connection& cn, const QString& risposta);

} // namespace fx::jobcard
