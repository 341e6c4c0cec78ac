/*
 * Builds the tab's boxes and buttons in two columns and passes each button press on to the open
 * card. The constructor only lays the controls out. collega then stores the card in scheda_ and
 * connects the buttons, and since the handlers use scheda_ unchecked, it has to run before any of
 * them. The lookups, editors and e-mails go through the card's servizi(), while the re-invoicing
 * handlers work on this tab's own check boxes and mark the card modified.
 */
#include "main/jobcard/SchedaTabVarie.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/ServiziScheda.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace fx::jobcard {

namespace {

// Gives the amount boxes one common size and the Amount content, so a change here reaches the two
// repair costs, the estimate and the deposit together.
QLineEdit* importo(QWidget* padre, QLatin1StringView nome)
{
    return ui::sized(ui::box(padre, nome, 50), 12, ui::Content::Amount);
}

} // namespace

// The costs and the billing on the left; the principal and the external service centre, each
// with its transport documents, on the right.
SchedaTabVarie::SchedaTabVarie(QWidget* padre, const ProfiloScheda& profilo) : QWidget(padre)
{
    // Two columns: what is added before nextColumn() lands on the left, the rest on the right.
    ui::Form pagina(this, 2);
    ui::Form t = pagina.block();
    // Boxes inside a group take the group's owner() as parent, the others take the tab itself.
    ui::Form f6 = t.group(QStringLiteral("Frame6"), QStringLiteral("Costi Riparazione"));
    txtCostoSubito = f6.row(QStringLiteral("Sostenuto"), importo(f6.owner(), nomi::txtCostoSubito));
    txtCostoAddebitato = f6.row(QStringLiteral("Addebitato al Cliente"), importo(f6.owner(), nomi::txtCostoAddebitato));
    txtCostoPreventivo = t.row(QStringLiteral("Preventivo di Spesa"), importo(this, nomi::txtCostoPreventivo));
    txtDataPreventivo
        = t.row(QStringLiteral("Data Preventivo"), ui::sized(ui::box(this, nomi::txtDataPreventivo, 10), 10, ui::Content::Date));
    txtAccontoRiparazione = t.row(QStringLiteral("Acconto Lasciato"), importo(this, nomi::txtAccontoRiparazione));
    txtRifDocRic = t.row(QStringLiteral("Rif. Doc. Addizionale"), ui::box(this, nomi::txtRifDocRic, 50));
    // The header gives these pointers no initial value, so they are set to null before the profile
    // is asked. collega and the billing handlers test them for null to learn that the profile has
    // no billing.
    chkDaFatturare = nullptr;
    chkFatturaEseguita = nullptr;
    cmdReinviareInFatturazione = nullptr;
    if (profilo.fatturazione) {
        chkDaFatturare = ui::checkBox(this, nomi::chkDaFatturare, QStringLiteral("Da Fatturare"));
        chkFatturaEseguita = ui::checkBox(this, nomi::chkFatturaEseguita, QStringLiteral("Fattura Eseguita"));
        // The operator cannot change this box by hand until cmdReinviareInFatturazione_Click
        // enables it.
        chkFatturaEseguita->setEnabled(false);
        cmdReinviareInFatturazione
            = ui::button(this, QStringLiteral("cmdReinviareInFatturazione"), QStringLiteral("Reinviare In Fatturazione"));
        // Stays hidden until chkDaFatturare_Click finds both boxes ticked.
        cmdReinviareInFatturazione->hide();
        t.rowOf(QString(), {chkDaFatturare, chkFatturaEseguita, cmdReinviareInFatturazione});
    }

    pagina.nextColumn();
    ui::Form collegati = pagina.block();
    ui::Form fc = collegati.group(QStringLiteral("FrameCommittente"), QStringLiteral("Committente"));
    QWidget* gc = fc.owner();
    txtCommittente = ui::box(gc, nomi::txtCommittente, 30);
    bloccata(txtCommittente);
    txtCommittente->setToolTip(QStringLiteral("Persona o ditta che ha portato l'apparecchio"));
    cmdSelezCommittente = ui::button(gc, QStringLiteral("cmdSelezCommittente"), QStringLiteral("..."));
    cmdGestioneCommittenti = ui::button(gc, QStringLiteral("cmdGestioneCommittenti"), QStringLiteral("+"));
    cmdGestioneCommittenti->setToolTip(QStringLiteral("Gestione Archivio Committenti"));
    cmdEmailCommittente = ui::button(gc, QStringLiteral("cmdEmailCommittente"), QStringLiteral("@"));
    // Hidden at the start, yet collega connects it all the same, so it works as soon as it is
    // shown. The service centre's e-mail button below follows the same rule.
    cmdEmailCommittente->hide();
    fc.row(QString(), txtCommittente, {cmdSelezCommittente, cmdGestioneCommittenti, cmdEmailCommittente});
    txtRifDDTUscitaComm = fc.row(QStringLiteral("Rif. DDT in uscita"), ui::box(gc, nomi::txtRifDDTUscitaComm, 50));
    txtRifDDTEntrataComm = fc.row(QStringLiteral("Rif. DDT in entrata"), ui::box(gc, nomi::txtRifDDTEntrataComm, 50));

    ui::Form fa = collegati.group(QStringLiteral("FrameCentroAssistenza"), QStringLiteral("Centro Assistenza Esterno"));
    QWidget* ga = fa.owner();
    txtID_CentroAss = ui::box(ga, nomi::txtID_CentroAss, 30);
    bloccata(txtID_CentroAss);
    txtID_CentroAss->setToolTip(QStringLiteral("Persona o ditta a cui è stato consegnato l'apparecchio per la riparazione"));
    cmdCercaCentroAssistenza = ui::button(ga, QStringLiteral("cmdCercaCentroAssistenza"), QStringLiteral("..."));
    cmdGestioneCentriAss = ui::button(ga, QStringLiteral("cmdGestioneCentriAss"), QStringLiteral("+"));
    cmdGestioneCentriAss->setToolTip(QStringLiteral("Gestione Archivio PuntiRiparazione"));
    cmdEmailCentroAssistenza = ui::button(ga, QStringLiteral("cmdEmailCentroAssistenza"), QStringLiteral("@"));
    cmdEmailCentroAssistenza->hide();
    fa.row(QString(), txtID_CentroAss, {cmdCercaCentroAssistenza, cmdGestioneCentriAss, cmdEmailCentroAssistenza});
    txtRifDDTUscita = fa.row(QStringLiteral("Rif. DDT in uscita"), ui::box(ga, nomi::txtRifDDTUscita, 50));
    txtRifDDTEntrata = fa.row(QStringLiteral("Rif. DDT in entrata"), ui::box(ga, nomi::txtRifDDTEntrata, 50));
    for (QLineEdit* rif : {txtRifDDTUscitaComm, txtRifDDTEntrataComm, txtRifDDTUscita, txtRifDDTEntrata}) sfondo(rif, Grigio);
}

// Keeps only the address of s, so the card must outlive the use of this tab. Call it once: a
// second call would connect the buttons again, and one click would then run its handler twice.
void SchedaTabVarie::collega(SchedaAperta& s)
{
    scheda_ = &s;
    // A new button needs its pair here, or its click does nothing.
    const std::pair<QPushButton*, void (SchedaTabVarie::*)()> comandi[] = {
        {cmdReinviareInFatturazione, &SchedaTabVarie::cmdReinviareInFatturazione_Click},
        {cmdSelezCommittente, &SchedaTabVarie::cmdSelezCommittente_Click},
        {cmdGestioneCommittenti, &SchedaTabVarie::cmdGestioneCommittenti_Click},
        {cmdCercaCentroAssistenza, &SchedaTabVarie::cmdCercaCentroAssistenza_Click},
        {cmdGestioneCentriAss, &SchedaTabVarie::cmdGestioneCentriAss_Click},
        {cmdEmailCommittente, &SchedaTabVarie::cmdEmailCommittente_Click},
        {cmdEmailCentroAssistenza, &SchedaTabVarie::cmdEmailCentroAssistenza_Click},
    };
    // The re-invoicing button is null in a profile without billing and is skipped.
    for (const auto& [bottone, comando] : comandi)
        if (bottone)
            connect(bottone, &QPushButton::clicked, this, comando);
    for (QPushButton* b : {cmdEmailCommittente, cmdEmailCentroAssistenza}) b->setToolTip(QStringLiteral("Invio e-mail"));
    // Delete and Backspace empty the principal, Delete and the Cancel key the service centre.
    ui::emptiedByDelete(
        txtCommittente, [this] { scheda_->servizi().svuotaCollegamento(txtCommittente); }, {Qt::Key_Delete, Qt::Key_Backspace});
    // Both boxes are emptied through svuotaCollegamento and not just cleared, because the link is
    // kept in the box's tag: that call also sets the tag to "0" and marks the card modified.
    ui::emptiedByDelete(txtID_CentroAss, [this] { scheda_->servizi().svuotaCollegamento(txtID_CentroAss); });
}

// Offers the re-invoicing button when a card already invoiced is ticked for billing again. It only
// ever shows the button; unticking the box does not hide it.
void SchedaTabVarie::chkDaFatturare_Click()
{
    // Ticks set while the card is loading are not the operator's and must not bring up the button.
    // Testing chkDaFatturare is enough for all three billing controls, as the constructor creates
    // them together or not at all.
    if (scheda_->inCaricamento() || !chkDaFatturare)
        return;
    if (chkDaFatturare->isChecked() && chkFatturaEseguita->isChecked())
        cmdReinviareInFatturazione->show();
}

// After a confirmation, takes the card back to "not invoiced". Any answer but Yes leaves the boxes
// and the card untouched.
void SchedaTabVarie::cmdReinviareInFatturazione_Click()
{
    if (!chkFatturaEseguita)
        return;
    if (ui::MsgBox(QStringLiteral("La riparazione è già stata fatturata, la vuoi inviare in fatturazione di nuovo?"), ui::YesNo,
            QStringLiteral("Conferma Rifatturazione"))
        != ui::MsgBoxResult::Yes)
        return;
    // setChecked works on a disabled box too, so enabling is not needed for the next line: it lets
    // the operator tick the box again afterwards.
    chkFatturaEseguita->setEnabled(true);
    chkFatturaEseguita->setChecked(false);
    // The handler itself writes nothing to the database; the change waits in the card, marked as
    // modified.
    scheda_->SegnaModificato();
}

// ricerca does the whole job: it opens the list, fills the box with the choice and marks the card.
void SchedaTabVarie::cmdSelezCommittente_Click()
{
    scheda_->servizi().ricerca(Ricerca::Committente);
}

// This editor receives StrConnessioneDB, while cmdGestioneCentriAss_Click passes
// StrConnessioneCorrente. The two are separate strings of the context and are not to be swapped.
void SchedaTabVarie::cmdGestioneCommittenti_Click()
{
    scheda_->servizi().avviaEditor(frame::Comando::Committenti, scheda_->contesto().StrConnessioneDB);
}

// The word is a key, not a text for the operator: it goes down as tipo and selects the recipient,
// so it must match what jobcard::ComponiEmail expects. The same holds for "centroass" below.
void SchedaTabVarie::cmdEmailCommittente_Click()
{
    scheda_->servizi().ComponiEmail(QStringLiteral("committente"));
}

void SchedaTabVarie::cmdCercaCentroAssistenza_Click()
{
    scheda_->servizi().ricerca(Ricerca::CentroAssistenza);
}

void SchedaTabVarie::cmdGestioneCentriAss_Click()
{
    scheda_->servizi().avviaEditor(frame::Comando::PuntiRiparazione, scheda_->contesto().StrConnessioneCorrente);
}

void SchedaTabVarie::cmdEmailCentroAssistenza_Click()
{
    scheda_->servizi().ComponiEmail(QStringLiteral("centroass"));
}
} // namespace fx::jobcard
