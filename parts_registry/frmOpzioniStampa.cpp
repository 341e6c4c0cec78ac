/*
 * Builds a small dialog of four check boxes and two buttons, and turns the ticks into a previewed
 * inventory report. The caller sets the public filter fields strFiltriQuery and
 * strFiltriDescrizione; they are read when the print button is clicked, not when the dialog is
 * built, so the last values set before the click count. The report is composed before the preview
 * receives it, and the dialog closes afterwards only if the guarded step reports success.
 */
#include "parts_registry/frmOpzioniStampa.h"

#include "parts_registry/rptInventario.h"
#include "platform/db/Connection.h"
#include "platform/report/Output.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "platform/ui/TitleBar.h"
#include "shared/programma/Errori.h"

#include <QCheckBox>
#include <QPushButton>

namespace fx::registry {

frmOpzioniStampa::frmOpzioniStampa(QString strConn, QWidget* parent) : QDialog(parent), strConn_(std::move(strConn))
{
    setObjectName(QStringLiteral("frmOpzioniStampa"));
    setWindowTitle(QStringLiteral("Opzioni di Stampa"));
    setModal(false);
    ui::Form l(this);
    chkOrdinaMarca = ui::checkBox(this, QStringLiteral("chkOrdinaMarca"), QStringLiteral("Ordina i Dati per Marca"));
    chkEscludiGiacZero = ui::checkBox(this, QStringLiteral("chkEscludiGiacZero"), QStringLiteral("Escludi Giacenza 0"));
    chkPrezziConIva = ui::checkBox(this, QStringLiteral("chkPrezziConIva"), QStringLiteral("Prezzi Con Iva"));
    chkSottoScorta = ui::checkBox(this, QStringLiteral("chkSottoScorta"), QStringLiteral("Solo Articoli Sotto Scorta"));
    cmdStampa = ui::button(this, QStringLiteral("cmdStampa"), QStringLiteral("Esegui Stampa"));
    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    for (QWidget* w : {chkOrdinaMarca, chkEscludiGiacZero, chkPrezziConIva, chkSottoScorta}) l.row(QString(), w);
    l.buttons({cmdStampa, cmdChiudi});
    // The check boxes alone leave the title bar too narrow for the title.
    setMinimumWidth(ui::frameWidthForTitle(this));
    connect(cmdStampa, &QPushButton::clicked, this, [this] { cmdStampa_Click(); });
    connect(cmdChiudi, &QPushButton::clicked, this, [this] { close(); });
}

void frmOpzioniStampa::cmdStampa_Click()
{
    // Two of the ticks go into the nested righe, which decides the rows left out; the other two
    // set the order and the prices.
    OpzioniStampaInventario o;
    o.ordinaMarca = chkOrdinaMarca->isChecked();
    o.righe.escludiGiac0 = chkEscludiGiacZero->isChecked();
    o.prezziConIva = chkPrezziConIva->isChecked();
    o.righe.sottoScorta = chkSottoScorta->isChecked();
    const bool stampato = frame::Intercetta([&] {
        // The report reads on a connection of its own.
        const auto cn = db::Connection::open(strConn_);
        report::showPreview(componiInventario(*cn, strFiltriQuery, strFiltriDescrizione, o), this);
    });
    // On false the dialog stays open with its ticks unchanged, so the print can be tried again
    // from the same choices.
    if (stampato)
        close();
}

} // namespace fx::registry
