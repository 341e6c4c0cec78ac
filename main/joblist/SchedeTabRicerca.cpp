/*
 * Builds the main search tab, resets it and copies its values into a FiltriElenco. The principal,
 * customer and centre boxes each carry two values, the visible text and a code in the tag, and
 * whoever changes one has to keep the other in step. The tab does not query the database:
 * SchedeFiltri loads the state list, answers the lookup and "Oggi" buttons, and writes the results
 * into these public controls. azzera also sets the range that SchedeFiltri then passes to the
 * second tab's repair dates.
 */
#include "main/joblist/SchedeTabRicerca.h"

#include "main/joblist/CaselleElenco.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fx::joblist {

// The header gives the control pointers no initial value, so each must be assigned here before it
// is used; the loops further down take them in groups and rely on that.
SchedeTabRicerca::SchedeTabRicerca(QWidget* padre) : QWidget(padre)
{
    txtDataIngressoDal = ui::box(this, QStringLiteral("txtDataIngressoDal"));
    txtDataIngressoAl = ui::box(this, QStringLiteral("txtDataIngressoAl"));
    txtNumeroSeriale = ui::box(this, QStringLiteral("txtNumeroSeriale"), 50);
    txtNumScheda = ui::box(this, QStringLiteral("txtNumScheda"), 10);
    cboStatoRip = ui::list(this, QStringLiteral("cboStatoRip"));
    txtCommittente = ui::box(this, QStringLiteral("txtCommittente"));
    txtNomeCliente = ui::box(this, QStringLiteral("txtNomeCliente"));
    chkClienteFullText
        = ui::checkBox(this, QStringLiteral("chkClienteFullText"), QStringLiteral("Ricerca su parte del campo cliente"));
    // The column holds 20 characters.
    txtFilterCodBarre = ui::box(this, QStringLiteral("txtFilterCodBarre"), 20);
    chkRiconsegnato
        = ui::checkBox(this, QStringLiteral("chkRiconsegnato"), QStringLiteral("Elenca Solo Apparecchi Riconsegnati"));
    txtDataRiconsegnaDal = ui::box(this, QStringLiteral("txtDataRiconsegnaDal"));
    txtDataRiconsegnaAl = ui::box(this, QStringLiteral("txtDataRiconsegnaAl"));
    txtID_CentroAss = ui::box(this, QStringLiteral("txtID_CentroAss"));
    chkEscludiRiconsegnati
        = ui::checkBox(this, QStringLiteral("chkEscludiRiconsegnati"), QStringLiteral("Escludi Apparecchi Riconsegnati"));
    txtGruppo = ui::box(this, QStringLiteral("txtGruppo"), 2);
    chkSchedeNonLavorateGiorni
        = ui::checkBox(this, QStringLiteral("chkSchedeNonLavorateGiorni"), QStringLiteral("Schede Non Lavorate da oltre"));
    txtNumGiorniNonLavorate = ui::box(this, QStringLiteral("txtNumGiorniNonLavorate"));
    txtNumOrdine = ui::box(this, QStringLiteral("txtNumOrdine"), 10);
    // Set from the start, so that a read before the first azzera already finds "0", the value for
    // no choice, and not an unset tag.
    for (QLineEdit* b : {txtCommittente, txtNomeCliente, txtID_CentroAss}) ui::setTag(b, QStringLiteral("0"));
    // Starting values for the four dates; azzera overwrites them with a range counted from the
    // current day.
    txtDataIngressoDal->setText(QStringLiteral("01/01/2000"));
    txtDataIngressoAl->setText(QStringLiteral("01/01/2020"));
    txtDataRiconsegnaDal->setText(QStringLiteral("01/01/2000"));
    txtDataRiconsegnaAl->setText(QStringLiteral("01/01/2020"));
    // The number of days is set only here: azzera unticks the filter beside it but leaves the
    // number as the user last had it.
    txtNumGiorniNonLavorate->setText(QStringLiteral("15"));
    cmdCerca = ui::button(this, QStringLiteral("cmdCerca"), QStringLiteral("C&erca"));
    cmdResetFiltri = ui::button(this, QStringLiteral("cmdResetFiltri"), QStringLiteral("&Reset Filtri"));
    cmdSelezCommittente = ui::button(this, QStringLiteral("cmdSelezCommittente"), QStringLiteral("..."));
    cmdSelezCliente = ui::button(this, QStringLiteral("cmdSelezCliente"), QStringLiteral("..."));
    cmdCercaCentroAssistenza = ui::button(this, QStringLiteral("cmdCercaCentroAssistenza"), QStringLiteral("..."));
    cmdOggi = ui::button(this, QStringLiteral("cmdOggi"), QStringLiteral("Oggi"));
    cmdOggi2 = ui::button(this, QStringLiteral("cmdOggi2"), QStringLiteral("Oggi"));

    // Three columns over the list: the date ranges and the state, the names chosen by lookup,
    // the numbers and codes typed; the two buttons at the foot on the right.
    for (QLineEdit* giorno : {txtDataIngressoDal, txtDataIngressoAl, txtDataRiconsegnaDal, txtDataRiconsegnaAl})
        ui::sized(giorno, 10, ui::Content::Date);
    for (QLineEdit* nome : {txtCommittente, txtNomeCliente, txtID_CentroAss}) ui::sized(nome, 50);
    ui::sized(cboStatoRip, 36);
    ui::sized(txtNumeroSeriale, 20);
    ui::sized(txtNumScheda, 10, ui::Content::Number);
    ui::sized(txtNumOrdine, 10, ui::Content::Code);
    ui::sized(txtFilterCodBarre, 20);
    ui::sized(txtGruppo, 2, ui::Content::Code);
    ui::sized(txtNumGiorniNonLavorate, 4, ui::Content::Number);
    // Rows fill the current column in call order and each nextColumn starts the next, so the order
    // of these calls is the layout the user sees.
    ui::Form f(this, 3);
    f.rowOf(QStringLiteral("Data Ingresso"),
        {ui::caption(this, QStringLiteral("Dal")), txtDataIngressoDal, ui::caption(this, QStringLiteral("al")), txtDataIngressoAl,
            cmdOggi});
    f.row(QString(), chkRiconsegnato);
    f.rowOf(QStringLiteral("Data Riconsegna"),
        {ui::caption(this, QStringLiteral("Dal")), txtDataRiconsegnaDal, ui::caption(this, QStringLiteral("al")),
            txtDataRiconsegnaAl, cmdOggi2});
    f.row(QStringLiteral("Stato Riparazione"), cboStatoRip);
    f.rowOf(QString(), {chkSchedeNonLavorateGiorni, txtNumGiorniNonLavorate, ui::caption(this, QStringLiteral("giorni"))});
    f.nextColumn();
    f.row(QStringLiteral("Committente"), txtCommittente, {cmdSelezCommittente});
    f.row(QStringLiteral("Cliente"), txtNomeCliente, {cmdSelezCliente});
    f.row(QString(), chkClienteFullText);
    f.row(QStringLiteral("Centro Assistenza"), txtID_CentroAss, {cmdCercaCentroAssistenza});
    f.row(QString(), chkEscludiRiconsegnati);
    f.nextColumn();
    f.row(QStringLiteral("Matricola/IMEI"), txtNumeroSeriale);
    f.row(QStringLiteral("Num Scheda"), txtNumScheda);
    f.row(QStringLiteral("Num Ordine"), txtNumOrdine);
    f.row(QStringLiteral("Cod. Barre Etichetta"), txtFilterCodBarre);
    f.row(QStringLiteral("Gruppo"), txtGruppo);
    f.buttons({cmdResetFiltri, cmdCerca});

    // Both boxes hold a name that stands for a code, so a key empties them whole instead of
    // editing single letters. txtNomeCliente is left out: its text can be typed freely and serves
    // as the filter of the customer lookup.
    svuotaConTasti(txtCommittente, {ui::vbKeyDelete, ui::vbKeyBack}, true);
    svuotaConTasti(txtID_CentroAss, {ui::vbKeyDelete, ui::vbKeyCancel}, true);
}

// chkClienteFullText, chkEscludiRiconsegnati and the number of days are not touched, so they keep
// the user's setting through a reset.
void SchedeTabRicerca::azzera(const QDate& oggi)
{
    // With oggi at 10/03/2024 the range runs from 12/09/2023 to 31/12/2024: the start may fall in
    // the previous year, while the end is always in the year of oggi.
    txtDataIngressoDal->setText(oggi.addDays(-180).toString(QStringLiteral("dd/MM/yyyy")));
    txtDataIngressoAl->setText(QStringLiteral("31/12/") + QString::number(oggi.year()));
    // Copied from the entry boxes, so these two lines have to follow the ones that set them.
    txtDataRiconsegnaDal->setText(txtDataIngressoDal->text());
    txtDataRiconsegnaAl->setText(txtDataIngressoAl->text());
    txtNumeroSeriale->clear();
    txtNumScheda->clear();
    // The items are loaded elsewhere and stay; only the selection goes back, to -1 if the list is
    // still empty.
    cboStatoRip->setCurrentIndex(cboStatoRip->count() > 0 ? 0 : -1);
    // Text and tag are cleared together: leggi passes on the tag by itself, so a code left behind
    // would go on filtering under an empty box.
    for (QLineEdit* b : {txtCommittente, txtNomeCliente}) {
        b->clear();
        ui::setTag(b, QStringLiteral("0"));
    }
    txtFilterCodBarre->clear();
    chkRiconsegnato->setChecked(false);
    txtID_CentroAss->clear();
    // The same pairing for the centre: the name is gone, so its code must go back to "0" too.
    ui::setTag(txtID_CentroAss, QStringLiteral("0"));
    txtGruppo->clear();
    chkSchedeNonLavorateGiorni->setChecked(false);
    txtNumOrdine->clear();
}

// Copies without converting or checking: dates, numbers and tags all stay text, so a half-typed
// date reaches f as it is.
void SchedeTabRicerca::leggi(FiltriElenco& f) const
{
    f.dataIngressoDal = txtDataIngressoDal->text();
    f.dataIngressoAl = txtDataIngressoAl->text();
    f.numeroSeriale = txtNumeroSeriale->text();
    f.numScheda = txtNumScheda->text();
    f.numOrdine = txtNumOrdine->text();
    // The state is passed on as its visible text, while SchedeFiltri::filtroDefault keeps its
    // position; with an empty list the text is empty.
    f.statoRip = cboStatoRip->currentText();
    // The principal and the centre are passed on by code alone; the names in their boxes are for
    // display.
    f.committenteTag = ui::tag(txtCommittente);
    f.nomeCliente = txtNomeCliente->text();
    // The customer goes out both ways, name and code: a name typed without the lookup has no code
    // of its own, and the tag is "0" after a reset.
    f.clienteTag = ui::tag(txtNomeCliente);
    f.clienteFullText = chkClienteFullText->isChecked();
    f.codBarre = txtFilterCodBarre->text();
    f.riconsegnato = chkRiconsegnato->isChecked();
    f.dataRiconsegnaDal = txtDataRiconsegnaDal->text();
    f.dataRiconsegnaAl = txtDataRiconsegnaAl->text();
    f.centroAssTag = ui::tag(txtID_CentroAss);
    f.escludiRiconsegnati = chkEscludiRiconsegnati->isChecked();
    f.gruppo = txtGruppo->text();
    f.nonLavorate = chkSchedeNonLavorateGiorni->isChecked();
    // Read whether or not its check box is ticked; nonLavorate tells if the number is meant to
    // count.
    f.numGiorniNonLavorate = txtNumGiorniNonLavorate->text();
}

} // namespace fx::joblist
