/*
 * Builds the window that sums revenue, cost and profit per device type and passes the user's
 * choices to statistica_, which does the computing and composes the print. Loading proposes the
 * period, then opens cn_ and reads the repair states; Calcola recomputes statistica_, and the grid
 * is redrawn from its rows. Stampa reads those same rows, so it prints the result of the last
 * Calcola. Load, compute and print each catch their own failures, so an error ends as a message
 * and the window stays usable.
 */
#include "main/joblist/frmStatCostiRicavi.h"

#include "shared/programma/Errori.h"
#include "shared/programma/clsEnhTextBox.h"

#include "platform/db/Connection.h"
#include "platform/report/Output.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/SingleInstance.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace fx::joblist {

frmStatCostiRicavi::frmStatCostiRicavi(frame::Contesto& contesto, QWidget* parent)
    : QWidget(parent, Qt::Window), contesto_(contesto), cn_(contesto.StrConnessioneDB)
{
    setObjectName(QStringLiteral("frmStatCostiRicavi"));
    setWindowTitle(QStringLiteral("Statistiche Costi e Ricavi"));
    // close() also schedules the deletion of the window, so a pointer to it must not be used after
    // cmdChiudi or Chiudi().
    setAttribute(Qt::WA_DeleteOnClose);

    // The period and the state side by side over the grid, which takes the rest.
    ui::Form f(this, 2);
    ui::Form periodo = f.group(QStringLiteral("Frame2"), QStringLiteral("Data di Riparazione"));
    Frame2 = static_cast<QGroupBox*>(periodo.owner());
    txtDataIngressoDal = ui::sized(ui::box(Frame2, QStringLiteral("txtDataIngressoDal")), 10, ui::Content::Date);
    txtDataIngressoAl = ui::sized(ui::box(Frame2, QStringLiteral("txtDataIngressoAl")), 10, ui::Content::Date);
    periodo.rowOf(QStringLiteral("Dal"), {txtDataIngressoDal, ui::caption(Frame2, QStringLiteral("al")), txtDataIngressoAl});
    f.nextColumn();
    cboStatoRip = ui::sized(ui::list(this, QStringLiteral("cboStatoRip")), 36);
    f.row(QStringLiteral("Stato Riparazione"), cboStatoRip);

    lblRicaviTipoApparecchio = new QLabel(QStringLiteral("Ricavi per tipo di apparecchio"), this);
    lblRicaviTipoApparecchio->setObjectName(QStringLiteral("lblRicaviTipoApparecchio"));
    FG = new fx::ui::Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setSelectionMode(fx::ui::Grid::SelectionMode::ByRow);

    cmdCalcola = fx::ui::button(this, QStringLiteral("cmdCalcola"), QStringLiteral("Calcola"));
    cmdStampa = fx::ui::button(this, QStringLiteral("cmdStampa"), QStringLiteral("Stampa"));
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"));
    f.across(lblRicaviTipoApparecchio);
    f.across(FG);
    f.buttons({cmdCalcola, cmdStampa}, {cmdChiudi});
    resize(720, 480);

    connect(cmdCalcola, &QPushButton::clicked, this, &frmStatCostiRicavi::cmdCalcola_Click);
    connect(cmdStampa, &QPushButton::clicked, this, &frmStatCostiRicavi::cmdStampa_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmStatCostiRicavi::cmdChiudi_Click);

    for (QLineEdit* box : {txtDataIngressoDal, txtDataIngressoAl})
        (new fx::frame::clsEnhTextBox(this))->SetProp(box, QStringLiteral("Data"), true, true);
    // Comes last because it writes into the boxes and the combo created above.
    Form_Load(QDate::currentDate());
}

frmStatCostiRicavi::~frmStatCostiRicavi() = default;

void frmStatCostiRicavi::Form_Load(const QDate& oggi)
{
    // The period needs no database: a load that fails leaves it for the next Calcola.
    const auto [dal, al] = StatCostiRicavi::DateIniziali(oggi);
    // The period runs from the first day of last year to the last day of this one: 15/03/2025
    // gives 01/01/2024 and 31/12/2025.
    txtDataIngressoDal->setText(dal);
    txtDataIngressoAl->setText(al);
    fx::frame::CaricaOLasciaVuota([&] {
        cn_.open();
        CaricaStati();
    });
}

void frmStatCostiRicavi::CaricaStati()
{
    // Read before the combo is cleared, so a query that throws leaves the entries as they were.
    const QStringList voci = StatCostiRicavi::VociStatoRip(*cn_);
    cboStatoRip->clear();
    cboStatoRip->addItems(voci);
    // The first entry, "0 - TUTTI - TUTTI", stands for all states, so a new window computes
    // without a state filter.
    cboStatoRip->setCurrentIndex(0);
}

// An exception from Calcola skips MostraRighe, so the grid keeps the previous result; a date such
// as 32/01/2024 ends this way, with one error box.
void frmStatCostiRicavi::cmdCalcola_Click()
{
    fx::frame::Intercetta([&] {
        // The states a load that failed did not give.
        if (cboStatoRip->count() == 0)
            CaricaStati();
        // The dates go in as typed and the state as the whole text of its entry; turning them into
        // values is left to Calcola.
        statistica_.Calcola(*cn_, txtDataIngressoDal->text(), txtDataIngressoAl->text(), cboStatoRip->currentText());
        MostraRighe();
    });
}

void frmStatCostiRicavi::MostraRighe()
{
    const auto& righe = statistica_.Righe();
    // Column 0 gets no heading and no data; the four visible fields take columns 1 to 4. Row 0
    // holds the headings, so five device types make six rows, and an empty result leaves the
    // headings alone.
    FG->setCols(5);
    FG->setRows(int(righe.size()) + 1);
    const QStringList intestazioni{
        QStringLiteral("Tipo di Apparecchiatura"), QStringLiteral("Ricavi"), QStringLiteral("Costi"), QStringLiteral("Utile")};
    for (int c = 0; c < 4; ++c) {
        FG->setTextMatrix(0, c + 1, intestazioni[c]);
        // Only the first column has a key that differs from its heading; the three amounts use the
        // heading for both.
        FG->setColKey(c + 1, c == 0 ? QStringLiteral("TipoApparecchio") : intestazioni[c]);
    }
    for (int r = 0; r < int(righe.size()); ++r) {
        const RigaStatistica& riga = righe[size_t(r)];
        FG->setTextMatrix(r + 1, 1, riga.TipoApparecchio);
        FG->setTextMatrix(r + 1, 2, fx::italian::text(Value(riga.Ricavi)));
        FG->setTextMatrix(r + 1, 3, fx::italian::text(Value(riga.Costi)));
        FG->setTextMatrix(r + 1, 4, fx::italian::text(Value(riga.Utile)));
    }
    for (int c = 2; c <= 4; ++c) {
        // The format fixes two decimals on display: 40 shows as 40,00 and 80.25 as 80,25.
        FG->setColFormat(c, QStringLiteral("#,##0.00"));
        FG->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Half the width the grid has at this moment, in twips; each Calcola measures it again.
    FG->setColWidth(1, FG->gridWidthTwips() / 2);
}

// The rows come from the last Calcola but the period from the boxes as they are now, so dates
// edited in between change the printed parameters and not the amounts.
void frmStatCostiRicavi::cmdStampa_Click()
{
    try {
        fx::report::showPreview(
            statistica_.ComponiStampa(contesto_.StrConnessioneDB, txtDataIngressoDal->text(), txtDataIngressoAl->text()), this);
    } catch (const std::exception& e) {
        // The exception must stop here: Qt does not support one leaving a slot and crossing its
        // event loop.
        fx::frame::MostraErrore(e);
    }
}

void frmStatCostiRicavi::cmdChiudi_Click()
{
    close();
}

frmStatCostiRicavi* frmStatCostiRicavi::Aperta()
{
    return ui::SingleInstance<frmStatCostiRicavi>::find();
}

void frmStatCostiRicavi::Mostra()
{
    // The context is used only when get() has to create the window; raise() and activateWindow()
    // serve the other case, where show() does nothing to a window already visible behind others.
    frmStatCostiRicavi* finestra = ui::SingleInstance<frmStatCostiRicavi>::get(frame::ContestoProgramma());
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
}

void frmStatCostiRicavi::Chiudi()
{
    if (frmStatCostiRicavi* finestra = Aperta())
        finestra->close();
}

void frmStatCostiRicavi::closeEvent(QCloseEvent* e)
{
    // The button, the title bar and Chiudi() all pass through this event, so the connection is
    // released at once and does not wait for the deferred deletion.
    cn_.close();
    e->accept();
}

} // namespace fx::joblist
