#include "main/joblist/SchedeTabRicerca.h"

#include "main/joblist/CaselleElenco.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fx::joblist {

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
    for (QLineEdit* b : {txtCommittente, txtNomeCliente, txtID_CentroAss}) ui::setTag(b, QStringLiteral("0"));
    txtDataIngressoDal->setText(QStringLiteral("01/01/2000"));
    txtDataIngressoAl->setText(QStringLiteral("01/01/2020"));
    txtDataRiconsegnaDal->setText(QStringLiteral("01/01/2000"));
    txtDataRiconsegnaAl->setText(QStringLiteral("01/01/2020"));
    txtNumGiorniNonLavorate->setText(QStringLiteral("15"));
    cmdCerca = ui::button(this, QStringLiteral("cmdCerca"), QStringLiteral("C&erca"));
    cmdResetFiltri = ui::button(this, QStringLiteral("cmdResetFiltri"), QStringLiteral("&Reset Filtri"));
    cmdSelezCommittente = ui::button(this, QStringLiteral("cmdSelezCommittente"), QStringLiteral("..."));
    cmdSelezCliente = ui::button(this, QStringLiteral("cmdSelezCliente"), QStringLiteral("..."));
    cmdCercaCentroAssistenza = ui::button(this, QStringLiteral("cmdCercaCentroAssistenza"), QStringLiteral("..."));
    cmdOggi = ui::button(this, QStringLiteral("cmdOggi"), QStringLiteral("Oggi"));
    cmdOggi2 = ui::button(this, QStringLiteral("cmdOggi2"), QStringLiteral("Oggi"));

    auto* g = new QGridLayout(this);
    const auto etichetta = [this](const QString& t) { return new QLabel(t, this); };
    int r = 0;
    g->addWidget(etichetta(QStringLiteral("Data Ingresso")), r, 0);
    g->addWidget(etichetta(QStringLiteral("Dal")), r, 1);
    g->addWidget(txtDataIngressoDal, r, 2);
    g->addWidget(etichetta(QStringLiteral("al")), r, 3);
    g->addWidget(txtDataIngressoAl, r, 4);
    g->addWidget(cmdOggi, r, 5);
    g->addWidget(etichetta(QStringLiteral("Matricola/IMEI")), r, 6);
    g->addWidget(txtNumeroSeriale, r, 7);
    g->addWidget(etichetta(QStringLiteral("Num Scheda")), r, 8);
    g->addWidget(txtNumScheda, r, 9);
    ++r;
    g->addWidget(etichetta(QStringLiteral("Stato Riparazione")), r, 0);
    g->addWidget(cboStatoRip, r, 1, 1, 4);
    g->addWidget(etichetta(QStringLiteral("Committente")), r, 6);
    g->addWidget(txtCommittente, r, 7);
    g->addWidget(cmdSelezCommittente, r, 8);
    g->addWidget(etichetta(QStringLiteral("Num Ordine")), r, 9);
    g->addWidget(txtNumOrdine, r, 10);
    ++r;
    g->addWidget(etichetta(QStringLiteral("Cliente")), r, 0);
    g->addWidget(txtNomeCliente, r, 1, 1, 3);
    g->addWidget(cmdSelezCliente, r, 4);
    g->addWidget(chkClienteFullText, r, 5, 1, 2);
    g->addWidget(etichetta(QStringLiteral("Cod. Barre Etichetta")), r, 7);
    g->addWidget(txtFilterCodBarre, r, 8, 1, 2);
    ++r;
    g->addWidget(chkRiconsegnato, r, 0, 1, 2);
    g->addWidget(etichetta(QStringLiteral("Data Riconsegna")), r, 2);
    g->addWidget(etichetta(QStringLiteral("Dal")), r, 3);
    g->addWidget(txtDataRiconsegnaDal, r, 4);
    g->addWidget(etichetta(QStringLiteral("al")), r, 5);
    g->addWidget(txtDataRiconsegnaAl, r, 6);
    g->addWidget(cmdOggi2, r, 7);
    ++r;
    g->addWidget(etichetta(QStringLiteral("Centro Assistenza")), r, 0);
    g->addWidget(txtID_CentroAss, r, 1, 1, 3);
    g->addWidget(cmdCercaCentroAssistenza, r, 4);
    g->addWidget(chkEscludiRiconsegnati, r, 5, 1, 2);
    g->addWidget(etichetta(QStringLiteral("Gruppo")), r, 7);
    g->addWidget(txtGruppo, r, 8);
    ++r;
    g->addWidget(chkSchedeNonLavorateGiorni, r, 0, 1, 2);
    g->addWidget(txtNumGiorniNonLavorate, r, 2);
    g->addWidget(etichetta(QStringLiteral("giorni")), r, 3);
    g->addWidget(cmdResetFiltri, r, 8);
    g->addWidget(cmdCerca, r, 9);

    svuotaConTasti(txtCommittente, {ui::vbKeyDelete, ui::vbKeyBack}, true);
    svuotaConTasti(txtID_CentroAss, {ui::vbKeyDelete, ui::vbKeyCancel}, true);
}

void SchedeTabRicerca::azzera(const QDate& oggi)
{
    txtDataIngressoDal->setText(oggi.addDays(-180).toString(QStringLiteral("dd/MM/yyyy")));
    txtDataIngressoAl->setText(QStringLiteral("31/12/") + QString::number(oggi.year()));
    txtDataRiconsegnaDal->setText(txtDataIngressoDal->text());
    txtDataRiconsegnaAl->setText(txtDataIngressoAl->text());
    txtNumeroSeriale->clear();
    txtNumScheda->clear();
    cboStatoRip->setCurrentIndex(cboStatoRip->count() > 0 ? 0 : -1);
    for (QLineEdit* b : {txtCommittente, txtNomeCliente}) {
        b->clear();
        ui::setTag(b, QStringLiteral("0"));
    }
    txtFilterCodBarre->clear();
    chkRiconsegnato->setChecked(false);
    txtID_CentroAss->clear();
    ui::setTag(txtID_CentroAss, QStringLiteral("0"));
    txtGruppo->clear();
    chkSchedeNonLavorateGiorni->setChecked(false);
    txtNumOrdine->clear();
}

void SchedeTabRicerca::leggi(FiltriElenco& f) const
{
    f.dataIngressoDal = txtDataIngressoDal->text();
    f.dataIngressoAl = txtDataIngressoAl->text();
    f.numeroSeriale = txtNumeroSeriale->text();
    f.numScheda = txtNumScheda->text();
    f.numOrdine = txtNumOrdine->text();
    f.statoRip = cboStatoRip->currentText();
    f.committenteTag = ui::tag(txtCommittente);
    f.nomeCliente = txtNomeCliente->text();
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
    f.numGiorniNonLavorate = txtNumGiorniNonLavorate->text();
}

} // namespace fx::joblist
