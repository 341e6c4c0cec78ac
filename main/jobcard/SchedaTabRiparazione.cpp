/*
 * Builds the page for the work done and the spare-part codes, and connects its buttons to the
 * card's services, the code list and the clipboard. The combo box lstCodiciRicambi itself holds
 * the codes: mostraCodici replaces them and codici reads them back in list order. codiciSalvati_,
 * taken from the profile at construction, decides whether editing that list marks the card as
 * modified. collega has to run before the buttons are used, since it connects them and sets
 * scheda_.
 */
#include "main/jobcard/SchedaTabRiparazione.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/ServiziScheda.h"
#include "main/jobcard/modGestioneRicambi.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::jobcard {

// The work done and its check on the left; the notes for the repair and the spare-part codes
// on the right.
SchedaTabRiparazione::SchedaTabRiparazione(QWidget* padre, const ProfiloScheda& profilo)
    : QWidget(padre), codiciSalvati_(profilo.codiciRicambi)
{
    ui::Form pagina(this, 2);
    ui::Form t = pagina.block();
    // QPlainTextEdit has no length limit of its own, unlike a line edit, so lunghezzaMassima has
    // to supply the 254 characters.
    txtDescrizioneRiparazione = ui::sized(lunghezzaMassima(ui::textArea(this, nomi::txtDescrizioneRiparazione), 254), 6);
    cmdCercaLavorazione = ui::button(this, QStringLiteral("cmdCercaLavorazione"), QStringLiteral("..."));
    cmdGestioneLavorazioni = ui::button(this, QStringLiteral("cmdGestioneLavorazioni"), QStringLiteral("+"));
    cmdGestioneLavorazioni->setToolTip(QStringLiteral("Gestione Archivio Lavorazioni"));
    t.row(QStringLiteral("Descrizione della Riparazione Effettuata"), txtDescrizioneRiparazione,
        {cmdCercaLavorazione, cmdGestioneLavorazioni});
    t.note(QStringLiteral(
        "Scrivi il lavoro effettuato oppure seleziona un modello di descrizione da cui partire per successive integrazioni."));
    txtNonConformita = t.row(
        QStringLiteral("Non conformità"), ui::sized(lunghezzaMassima(ui::textArea(this, nomi::txtNonConformita), 100), 3));
    txtSerialNumber3 = t.row(QStringLiteral("Nuovo Codice IMEI o Seriale"), ui::box(this, nomi::txtSerialNumber3, 50));
    txtTecnicoCheHaConcluso
        = t.row(QStringLiteral("Tecnico che ha concluso la riparazione"), ui::box(this, nomi::txtTecnicoCheHaConcluso, 30));
    // Created with the left column's controls but placed in the right one further down. It is null
    // where the profile has no order data, which is why that placement is guarded.
    txtNoteSullaRiparazione
        = profilo.datiOrdine ? ui::sized(lunghezzaMassima(ui::textArea(this, nomi::txtNoteSullaRiparazione), 1024), 14) : nullptr;
    allegato = rigaAllegato(t, 4);

    pagina.nextColumn();
    ui::Form destra = pagina.block();
    if (txtNoteSullaRiparazione)
        destra.row(QStringLiteral("Annotazioni sulla Riparazione da Effettuare"), txtNoteSullaRiparazione);
    // The group is built for every profile and merely hidden where codes are not used, so the list
    // and its buttons exist in either case and mostraCodici and codici need no null test.
    ui::Form fn = destra.group(QStringLiteral("FrameNascosto1"),
        profilo.codiciRicambi ? QStringLiteral("Codici Ricambi Utilizzati") : QStringLiteral("Nascosto per adesso"));
    // The form hands back a plain widget; the cast gives null for anything but a QGroupBox, and
    // the next line relies on group having made one.
    FrameNascosto1 = qobject_cast<QGroupBox*>(fn.owner());
    FrameNascosto1->setVisible(profilo.codiciRicambi);
    lstCodiciRicambi = elenco(ui::list(FrameNascosto1, QStringLiteral("lstCodiciRicambi")), 30);
    cmdAggiungiCodiceRicambio = ui::button(FrameNascosto1, QStringLiteral("cmdAggiungiCodiceRicambio"), QStringLiteral("+"));
    cmdEliminaCodiceRicambio = ui::button(FrameNascosto1, QStringLiteral("cmdEliminaCodiceRicambio"), QStringLiteral("-"));
    cmdCopyMemoryRicambio = ui::button(FrameNascosto1, QStringLiteral("cmdCopyMemoryRicambio"), QStringLiteral("Copia"));
    // The caption appears once: in the group's title when the profile uses the codes, otherwise on
    // this row.
    fn.row(profilo.codiciRicambi ? QString() : QStringLiteral("Codici Ricambi Utilizzati (per tecnici Samsung)"),
        lstCodiciRicambi, {cmdAggiungiCodiceRicambio, cmdEliminaCodiceRicambio, cmdCopyMemoryRicambio});
}

void SchedaTabRiparazione::mostraCodici(const QStringList& codici)
{
    // Cleared first, so that codes shown earlier do not mix with the new ones; an empty list of
    // codes leaves the box empty.
    lstCodiciRicambi->clear();
    lstCodiciRicambi->addItems(codici);
}

QStringList SchedaTabRiparazione::codici() const
{
    QStringList c;
    // Reads each entry by position whatever is selected, so order and duplicates are kept.
    for (int i = 0; i < lstCodiciRicambi->count(); ++i) c << lstCodiciRicambi->itemText(i);
    return c;
}

void SchedaTabRiparazione::aggiungiCodice(const QString& codice)
{
    lstCodiciRicambi->addItem(codice);
}

void SchedaTabRiparazione::eliminaCodice()
{
    // The index is -1 when the list is empty or nothing is selected, and then nothing is removed.
    if (lstCodiciRicambi->currentIndex() >= 0)
        lstCodiciRicambi->removeItem(lstCodiciRicambi->currentIndex());
}

// Returns nullopt when no entry is selected, which a caller could not tell from an entry with
// empty text if a plain string came back.
std::optional<QString> SchedaTabRiparazione::codiceScelto() const
{
    if (lstCodiciRicambi->currentIndex() < 0)
        return std::nullopt;
    return lstCodiciRicambi->currentText();
}

void SchedaTabRiparazione::collega(SchedaAperta& s)
{
    scheda_ = &s;
    connect(cmdCercaLavorazione, &QPushButton::clicked, this, &SchedaTabRiparazione::cmdCercaLavorazione_Click);
    connect(cmdGestioneLavorazioni, &QPushButton::clicked, this, &SchedaTabRiparazione::cmdGestioneLavorazioni_Click);
    connect(cmdAggiungiCodiceRicambio, &QPushButton::clicked, this, &SchedaTabRiparazione::cmdAggiungiCodiceRicambio_Click);
    connect(cmdEliminaCodiceRicambio, &QPushButton::clicked, this, &SchedaTabRiparazione::cmdEliminaCodiceRicambio_Click);
    connect(cmdCopyMemoryRicambio, &QPushButton::clicked, this, &SchedaTabRiparazione::cmdCopyMemoryRicambio_Click);
    // The unload document is annotated with the repair description, so a change rewrites it
    // at the next save.
    connect(txtDescrizioneRiparazione, &QPlainTextEdit::textChanged, this, [this] {
        // Filling the box by code fires textChanged too; without this test, loading a card would
        // count as a change to its spare-part lines.
        if (!scheda_->inCaricamento())
            scheda_->righeRicambi().blnRicambiModificati = true;
    });
}

void SchedaTabRiparazione::cmdCercaLavorazione_Click()
{
    scheda_->servizi().ricerca(Ricerca::Lavorazione);
}

void SchedaTabRiparazione::cmdGestioneLavorazioni_Click()
{
    // The texts are matched by position, so their order must be kept; the last one is the name of
    // the archive's table, not a caption.
    scheda_->servizi().descrizioni({QStringLiteral("Gestione Lavorazioni"), QStringLiteral("Elenco Lavorazioni di riparazione"),
        QStringLiteral("Codice"), QStringLiteral("Lavorazione"), QStringLiteral("TLavorazioni")});
}

void SchedaTabRiparazione::cmdAggiungiCodiceRicambio_Click()
{
    const QString codice = ui::InputBox(QStringLiteral("Inserisci il Codice del Ricambio"), QStringLiteral("Codice Ricambio"));
    // An empty answer adds nothing and leaves the card unmarked.
    if (codice.isEmpty())
        return;
    aggiungiCodice(codice);
    // The list can be edited under any profile that reaches this handler, but it counts as a
    // change to the card just where the profile has spare-part codes.
    if (codiciSalvati_)
        scheda_->SegnaModificato();
}

void SchedaTabRiparazione::cmdEliminaCodiceRicambio_Click()
{
    eliminaCodice();
    if (codiciSalvati_)
        scheda_->SegnaModificato();
}

void SchedaTabRiparazione::cmdCopyMemoryRicambio_Click()
{
    const std::optional<QString> codice = codiceScelto();
    // Returning before the clipboard is cleared keeps its present content when no code is
    // selected.
    if (!codice)
        return;
    QClipboard* appunti = QGuiApplication::clipboard();
    appunti->clear();
    appunti->setText(*codice);
}

} // namespace fx::jobcard
