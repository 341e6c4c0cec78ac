/*
 * Runs the services the tabs call: lookups, master-data windows, satellite editors and e-mails. A
 * lookup reads the card's data from the boxes, applies the choice to that copy and shows again
 * only the boxes it concerns, so the card changes on screen and is marked modified but is not
 * saved here. The e-mail services read the same boxes through the card's binding, by control name.
 */
#include "main/jobcard/ServiziScheda.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/NotificheScheda.h"
#include "main/jobcard/PagineScheda.h"
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/SchedaTabAnnotazioni.h"
#include "main/jobcard/SchedaTabCliente.h"

#include "components/lookup/ZoomGenerale.h"
#include "main/frame/Avvio.h"
#include "main/frame/Satelliti.h"
#include "main/frame/SysRoutines.h"
#include "main/notices/email/frmSendEmail.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Kit.h"
#include "shared/Sistema.h"
#include "shared/programma/Errori.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace fx::jobcard {

// Only stores the references and reads nothing through them, since the tabs in pagine do not exist
// yet. All three objects must outlive this one.
ServiziScheda::ServiziScheda(QWidget& finestra, SchedaAperta& scheda, const PagineScheda& pagine)
    : finestra_(finestra), scheda_(scheda), pagine_(pagine)
{
}

// --- Linked master data ------------------------------------------------------------------

void ServiziScheda::ricerca(Ricerca r)
{
    frame::Intercetta([&] {
        const DefinizioneRicerca& definizione = definizioneRicerca(r);
        const ProfiloScheda& profilo = scheda_.profilo();
        // The opener lists its own customer columns.
        const QString elenco
            = r == Ricerca::Cliente && !profilo.elencoClienti.isEmpty() ? profilo.elencoClienti : definizione.elenco;
        // An empty string means that nothing was chosen.
        const QString scelta = lookup::scegliCodice(scheda_.contesto().StrConnessioneCorrente, elenco, definizione.titolo);
        if (!scelta.isEmpty()) {
            // Starts from what the boxes hold now, so edits not yet saved go into d along with the
            // choice.
            DatiScheda d = scheda_.leggiDati();
            applicaScelta(scheda_.connessione(), d, r, scelta);
            // Shows only the boxes that belong to r. A Ricerca value without a case here would be
            // applied to d but never reach the screen.
            switch (r) {
            case Ricerca::Cliente:
                pagine_.cliente->mostraCliente(d);
                break;
            case Ricerca::Committente:
                scheda_.mostraCampi(d, {nomi::txtCommittente});
                break;
            case Ricerca::CentroAssistenza:
                scheda_.mostraCampi(d, {nomi::txtID_CentroAss});
                break;
            case Ricerca::Ubicazione:
                scheda_.mostraCampi(d, {nomi::txtUbicazione});
                break;
            case Ricerca::Lavorazione:
                scheda_.mostraCampi(d, {nomi::txtDescrizioneRiparazione});
                break;
            }
        }
        // With segnaSempre the card is marked even when the list was closed without a choice.
        if (!scelta.isEmpty() || definizione.segnaSempre)
            scheda_.SegnaModificato();
    });
}

void ServiziScheda::svuotaCollegamento(QLineEdit* box)
{
    box->clear();
    // The tag holds the linked record's key, and "0" stands for no link. Clearing the text alone
    // would leave the old link in place.
    ui::setTag(box, QStringLiteral("0"));
    scheda_.SegnaModificato();
}

bool ServiziScheda::descrizioni(const frame::ParametriDescrizioni& p)
{
    // Two different failures return false: a window the program lacks, announced here, and a list
    // that did not load, which gets no second message.
    bool caricata = false;
    if (!frame::Finestre::mostraDescrizioni(p, &caricata)) {
        ui::MsgBox(frame::kFunzioneNonDisponibile, ui::Information, QStringLiteral("Attenzione"));
        return false;
    }
    return caricata;
}

void ServiziScheda::avviaEditor(frame::Comando programma, const QString& strConn)
{
    frame::Finestre::avviaSatellite(programma, strConn, scheda_.contesto().CartellaProgramma);
}

// --- Notices ------------------------------------------------------------------------------

void ServiziScheda::ComponiEmail(const QString& tipo)
{
    frame::Intercetta([&] {
        const ui::Binding& campi = scheda_.campi();
        // The jobcard:: prefix is needed, as the plain name would find this member function
        // instead of the free one. The two lambdas supply a box's text and its link by name, so
        // the free function needs no widgets.
        const EmailRapida e = jobcard::ComponiEmail(
            scheda_.connessione(), tipo, [&campi](const QString& nome) { return campi.text(nome); },
            [&campi](const QString& nome) { return tagCollegamento(campi.control(nome)); }, scheda_.profilo().emailConPreventivo);
        shared::ApriEmail(&finestra_, e.destinatario, e.oggetto, e.corpo);
    });
}

void ServiziScheda::emailDaModello(const QString& tipo, const QString& primoDestinatario)
{
    // The window lives only for this call, so its fields must be filled before exec(), which
    // returns when it is closed.
    email::frmSendEmail finestra(scheda_.contesto().StrConnessioneCorrente, frame::oUtilFunctions(), &finestra_);
    finestra.TipoDestinatario = tipo;
    finestra.PrimoDestinatario = primoDestinatario;
    const ui::Binding& campi = scheda_.campi();
    // isHidden() is true only for a box hidden on purpose; testing isVisible() would also count
    // one that merely sits on a tab not in front.
    finestra.CampiDatiDinanici = jobcard::CampiModelloEmail(
        [&campi](const QString& nome) { return campi.text(nome); }, pagine_.annotazioni->txtNoteInterne->isHidden());
    finestra.exec();
}

} // namespace fx::jobcard
