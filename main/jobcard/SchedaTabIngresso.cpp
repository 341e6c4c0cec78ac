/*
 * Builds the card's first page and turns the operator's actions on it into changes of the card.
 * Choosing a state or ticking the return box reads the card into a DatiScheda, lets a function
 * adjust that copy for today's date, and shows the one date field concerned. A changed card number
 * takes a longer path: it is compared with the confirmed one, put to the operator, looked up in
 * the database and then saved at once. collega has to run before events and handlers arrive, since
 * they use scheda_, and CaricaComboStati before statoPredefinito can select a state.
 */
#include "main/jobcard/SchedaTabIngresso.h"

#include "main/jobcard/CampiScheda.h"
#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/RiquadroAcquisto.h"
#include "main/jobcard/RiquadroApparecchio.h"
#include "main/jobcard/RiquadroEtichetta.h"
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/SchedaModulo.h"

#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/programma/Errori.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

namespace fx::jobcard {

namespace {

QLineEdit* campoData(QWidget* padre, QLatin1StringView nome)
{
    return ui::sized(ui::box(padre, nome, 10), 10, ui::Content::Date);
}

} // namespace

// The card's header with the purchase document below it on the left; the device on the right.
SchedaTabIngresso::SchedaTabIngresso(QWidget* padre, const ProfiloScheda& profilo) : QWidget(padre)
{
    ui::Form t(this, 2);
    ui::Form f1 = t.group(QStringLiteral("Frame1"), QString());
    QWidget* g1 = f1.owner();
    // The dates beside the card's flags.
    ui::Form ft = f1.block(2);
    QWidget* testata = ft.owner();
    txtNumScheda
        = ft.row(QStringLiteral("Num. Scheda"), ui::sized(ui::box(testata, nomi::txtNumScheda, 10), 10, ui::Content::Number));
    sfondo(txtNumScheda, VerdeChiaro);
    txtDataIngresso = ft.row(QStringLiteral("Data Ingresso"), campoData(testata, nomi::txtDataIngresso));
    txtDataRiconsegna = ft.row(QStringLiteral("Data Riconsegna"), campoData(testata, nomi::txtDataRiconsegna));
    txtDataRiparazione = ft.row(QStringLiteral("Data Riparaz."), campoData(testata, nomi::txtDataRiparazione));
    txtDataPrevRip = ft.row(QStringLiteral("Consegna Prevista"), campoData(testata, nomi::txtDataPrevRip));
    // Without profilo.datiOrdine neither order box is created, so code that uses them has to test
    // the pointers first.
    txtDataOrdine = profilo.datiOrdine ? ft.row(QStringLiteral("Data Ordine"), campoData(testata, nomi::txtDataOrdine)) : nullptr;
    txtNumOrdine = profilo.datiOrdine ? ft.row(QStringLiteral("Num Ordine"), ui::sized(ui::box(testata, nomi::txtNumOrdine), 15))
                                      : nullptr;
    // Qt's default tab order follows creation, so making the list here places it between the boxes
    // and the flags, although its row is added below them later.
    cboStatoRip = ui::list(g1, nomi::cboStatoRip);
    ft.nextColumn();
    chkInGaranzia = ft.row(QString(), ui::checkBox(testata, nomi::chkInGaranzia, QStringLiteral("In Garanzia")));
    chkRiparazioneInSede
        = ft.row(QString(), ui::checkBox(testata, nomi::chkRiparazioneInSede, QStringLiteral("Riparazione in sede")));
    chkRiconsegnato = ft.row(QString(), ui::checkBox(testata, nomi::chkRiconsegnato, QStringLiteral("Riconsegnato al Cliente")));
    // The palette is copied and just two roles are changed, so the text keeps its colours; the
    // yellow behind the box also needs setAutoFillBackground, as Qt does not fill a child widget's
    // background by default.
    QPalette giallo = chkRiconsegnato->palette();
    giallo.setColor(QPalette::Button, GialloChiaro);
    giallo.setColor(QPalette::Window, GialloChiaro);
    chkRiconsegnato->setPalette(giallo);
    chkRiconsegnato->setAutoFillBackground(true);
    chkRipaPagamento = ft.row(QString(), ui::checkBox(testata, nomi::chkRipaPagamento, QStringLiteral("Rip. a Pagamento")));
    chkConsegnatoSenzaDoc
        = ft.row(QString(), ui::checkBox(testata, nomi::chkConsegnatoSenzaDoc, QStringLiteral("Ricons. No Ricevuta")));
    chkisFarePreventivo = ft.row(QString(), ui::checkBox(testata, nomi::chkisFarePreventivo, QStringLiteral("Fare Preventivo")));
    cmdSendSms = ui::button(testata, QStringLiteral("cmdSendSms"), QStringLiteral("Avviso SMS al Cliente"));
    ft.rowOf(QString(), {cmdSendSms});
    f1.row(QStringLiteral("Stato della Riparazione"), elenco(cboStatoRip, 24));
    f1.note(QStringLiteral(
        "NON è assolutamente necessario compilare tutti i campi. Utilizzare solo quelli che vi servono al momento."));

    acquisto = new RiquadroAcquisto(f1);

    t.nextColumn();
    apparecchio = new RiquadroApparecchio(t, profilo);

    txtDataRiparazione->setToolTip(QStringLiteral("Data effettiva in cui è avvenuta la riparazione"));
}

// --- Handlers ------------------------------------------------------------------------------

void SchedaTabIngresso::collega(SchedaAperta& s)
{
    scheda_ = &s;
    connect(cmdSendSms, &QPushButton::clicked, this, &SchedaTabIngresso::cmdSendSms_Click);
    // Focus and double clicks are seen after the wrappers have checked the box (theirs are
    // installed later and run first).
    for (QLineEdit* box : {txtNumScheda, txtDataRiparazione}) box->installEventFilter(this);
    // The unload document is dated with the repair date, so a change rewrites it at the next save.
    connect(txtDataRiparazione, &QLineEdit::textChanged, this, [this] {
        // textChanged also fires when code sets the text. Without this test, loading a card would
        // mark its spare-part lines as changed, while a date set later by a double click or by
        // cboStatoRip_Click is rightly counted.
        if (!scheda_->inCaricamento())
            scheda_->righeRicambi().blnRicambiModificati = true;
    });
    acquisto->collega(s);
    apparecchio->collega(s);
}

// Handles the two boxes that collega gave this filter, each for one event: leaving txtNumScheda
// and double-clicking txtDataRiparazione. The event is then passed on to the base class, so the
// box still does its own work with it.
bool SchedaTabIngresso::eventFilter(QObject* oggetto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::FocusOut: {
        // A message box or another window taking the focus is not the operator leaving the box.
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason || scheda_->inCaricamento())
            break;
        if (oggetto == txtNumScheda)
            txtNumScheda_LostFocus();
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (oggetto == txtDataRiparazione)
            txtDataRiparazione_DblClick();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(oggetto, evento);
}

// Not a code table: each entry shows ID, short and long description, and the ID is the
// entry's first part.
void SchedaTabIngresso::CaricaComboStati(db::Connection& conn, long long idPredefinito)
{
    QComboBox* c = cboStatoRip;
    c->clear();
    // Position 0 stays the default when no row has the ID idPredefinito.
    intStatoPredefinito_ = 0;
    auto rs = conn.openRecordset(QStringLiteral("Select ID, DescrBreve, StatoRiparazione From TStatoRip Order by ID"));
    for (; !rs->eof(); rs->moveNext()) {
        // A row with ID 3, short text "RIP" and long text "Riparato" becomes "3 - RIP - Riparato".
        c->addItem(italian::text(rs->value(0)) + QStringLiteral(" - ") + italian::text(rs->value(1)) + QStringLiteral(" - ")
            + italian::text(rs->value(2)));
        // The entry was added just above, so its position is count() - 1: a match on the third row
        // stores 2, whatever its ID is.
        if (rs->value(0).toInt() == idPredefinito)
            intStatoPredefinito_ = c->count() - 1;
    }
    statoPredefinito();
}

// intStatoPredefinito_ is a position in the list as last filled, not a state's ID. An empty list
// gets -1, which in Qt means no selection.
void SchedaTabIngresso::statoPredefinito()
{
    cboStatoRip->setCurrentIndex(cboStatoRip->count() > 0 ? intStatoPredefinito_ : -1);
}

void SchedaTabIngresso::caricato(const DatiScheda& d)
{
    apparecchio->etichetta->caricato(d);
    apparecchio->caricato();
}

// The choice may affect the repair date, so statoScelto works on a copy of the card with the
// entry's text and today's date, and mostraCampi is asked to show just that field again.
void SchedaTabIngresso::cboStatoRip_Click()
{
    // The index is -1 when nothing is selected, as after the list has been cleared; there is no
    // state to apply then.
    if (scheda_->inCaricamento() || cboStatoRip->currentIndex() < 0)
        return;
    DatiScheda d = scheda_->leggiDati();
    statoScelto(d, cboStatoRip->currentText(), QDate::currentDate());
    scheda_->mostraCampi(d, {nomi::txtDataRiparazione});
    scheda_->SegnaModificato();
}

void SchedaTabIngresso::chkRiconsegnato_Click()
{
    scheda_->SegnaModificato();
    if (scheda_->inCaricamento())
        return;
    // d is a working copy: riconsegnaCambiata changes it, and the return date is the one field
    // named for display.
    DatiScheda d = scheda_->leggiDati();
    riconsegnaCambiata(d, QDate::currentDate());
    scheda_->mostraCampi(d, {nomi::txtDataRiconsegna});
}

// Unticking takes the annotation out of the print notes without a question, while ticking asks
// first and a No leaves the notes as they are. The notes are not a control of this tab, so they
// are read and written by name through the card's bindings.
void SchedaTabIngresso::chkisFarePreventivo_Click()
{
    if (scheda_->inCaricamento())
        return;
    ui::Binding& campi = scheda_->campi();
    const QString note = campi.text(nomi::txtNoteStampa);
    if (!chkisFarePreventivo->isChecked())
        campi.setText(nomi::txtNoteStampa, noteSenzaPreventivo(note));
    else if (ui::MsgBox(QStringLiteral("Inserire nelle note?"), ui::YesNo, QStringLiteral("Annotazione Preventivo"))
        == ui::MsgBoxResult::Yes)
        campi.setText(nomi::txtNoteStampa, noteConPreventivo(note));
}

void SchedaTabIngresso::txtDataRiparazione_DblClick()
{
    // Setting the text also fires the textChanged connection made in collega, so the spare-part
    // lines are marked for rewriting as well.
    txtDataRiparazione->setText(italian::formatDate(QDate::currentDate()));
    scheda_->SegnaModificato();
}

// The box's tag holds the last confirmed number. With 120 in the tag and 125 typed, answering No
// puts 120 back, and so does a 125 that is already in use; a Yes with a free number goes on to the
// save.
void SchedaTabIngresso::txtNumScheda_LostFocus()
{
    QLineEdit* box = txtNumScheda;
    const QString confermato = ui::tag(box);
    const CambioNumero cambio = cambioNumero(box->text(), confermato);
    if (cambio.esito == CambioNumero::Invariato)
        return;
    // Ripristina is tested first, so in that case the confirmed number returns without the
    // question being asked.
    if (cambio.esito == CambioNumero::Ripristina
        || ui::MsgBox(QStringLiteral("Sicuro di voler cambiare il numero di scheda?"), ui::YesNo, QStringLiteral("Conferma"))
            == ui::MsgBoxResult::No) {
        box->setText(confermato);
        return;
    }
    bool libero = false;
    // When Intercetta returns false the answer about the number is not known, so the method ends
    // before either the message or the save.
    if (!frame::Intercetta([&] { libero = !numeroUsato(scheda_->connessione(), cambio.numero, scheda_->idScheda()); }))
        return;
    if (!libero) {
        ui::MsgBox(QStringLiteral("Esiste già una scheda con il numero inserito"), ui::Information, QStringLiteral("Errore"));
        box->setText(confermato);
        return;
    }
    // The save moves the card (and its quality-control results) to the new number and
    // confirms it in the tag; a new card takes the next free number instead. A save that
    // fails leaves the new number unsaved on screen, so the card counts as modified.
    scheda_->SegnaModificato();
    scheda_->salva();
}

// "Avviso SMS al Cliente": the SMS compose window for the saved card.
void SchedaTabIngresso::cmdSendSms_Click()
{
    // An ID of 0 means there is no saved card whose number the SMS window could be given.
    if (scheda_->idScheda() == 0)
        return;
    frame::Intercetta([&] {
        if (!frame::Finestre::mostraInvioSms(QString::number(scheda_->idScheda())))
            ui::MsgBox(frame::kFunzioneNonDisponibile, ui::Information, QStringLiteral("Attenzione"));
    });
}

} // namespace fx::jobcard
