/*
 * Shows the quality-control tests in a grid where the operator can change just the result, and
 * passes the results back to the card. riempi writes one grid row per RigaCQ and leggiEsiti reads
 * the results back by position alone, so it must get the rows in the order in which they were
 * filled in. collega stores the card in scheda_ and has to run before the grid is edited or
 * chkAttivaCQ_Click is called, because both reach the card through it.
 */
#include "main/jobcard/SchedaTabControlloQualita.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "shared/programma/Errori.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <cmath>

namespace fx::jobcard {

SchedaTabControlloQualita::SchedaTabControlloQualita(QWidget* padre) : QWidget(padre)
{
    ui::Form t(this);
    chkAttivaCQ
        = t.row(QString(), ui::checkBox(this, nomi::chkAttivaCQ, QStringLiteral("Attiva Compilazione Controllo Qualità")));
    FGCQ = t.fill(new ui::Grid(this));
    FGCQ->setObjectName(QStringLiteral("FGCQ"));
    FGCQ->setCols(4);
    // Row 0 is the heading, so the grid starts without tests and element i of the vector belongs
    // in grid row i + 1.
    FGCQ->setRows(1);
    FGCQ->setColDataType(ColEsito, ui::Grid::ColumnType::Boolean);
    FGCQ->setColAlignment(ColDescrizione, Qt::AlignLeft | Qt::AlignVCenter);
    FGCQ->setColAlignment(ColEsito, Qt::AlignCenter);
    FGCQ->setTextMatrix(0, ColDescrizione, QStringLiteral("Test Effettuato"));
    FGCQ->setTextMatrix(0, ColEsito, QStringLiteral("Esito"));
    impostaLarghezze();
    // Only the result is the operator's: a click or the space bar turns it over.
    FGCQ->setEditable(true);
    connect(FGCQ, &ui::Grid::beforeEdit, this, [](int, int col, bool* cancel) { *cancel = col != ColEsito; });
    FGCQ->installEventFilter(this);
    FGCQ->hide();
    LabelModificaListaCQ = t.wide(new QLabel(
        QStringLiteral("Se vuoi modificare questa lista vai nel menù \"Gestione ---> Test di Controllo Qualità\""), this));
    LabelModificaListaCQ->setObjectName(QStringLiteral("LabelModificaListaCQ"));
    LabelModificaListaCQ->hide();
}

void SchedaTabControlloQualita::riempi(const std::vector<RigaCQ>& righe)
{
    // Two tests give three grid rows, the heading and rows 1 and 2; an empty vector leaves the
    // heading alone.
    FGCQ->setRows(1 + int(righe.size()));
    for (int r = 0; r < int(righe.size()); ++r) {
        const RigaCQ& riga = righe[std::size_t(r)];
        FGCQ->setTextMatrix(r + 1, ColIdTest, QString::number(riga.idTest));
        FGCQ->setTextMatrix(r + 1, ColDescrizione, riga.descrizione);
        // leggiEsiti compares with exactly this "-1", so the two must change together; any other
        // text reads back as not passed.
        FGCQ->setTextMatrix(r + 1, ColEsito, riga.esito ? QStringLiteral("-1") : QStringLiteral("0"));
    }
    impostaLarghezze();
}

void SchedaTabControlloQualita::impostaLarghezze()
{
    FGCQ->setColWidth(0, 100);
    FGCQ->setColWidth(ColIdTest, 0);
    // A grid 6000 twips wide gives the description 4200.
    FGCQ->setColWidth(ColDescrizione, int(std::lround(FGCQ->gridWidthTwips() * 0.7)));
}

bool SchedaTabControlloQualita::eventFilter(QObject* oggetto, QEvent* evento)
{
    // The grid gets its width from the layout once shown, and again when the window changes.
    if (oggetto == FGCQ && evento->type() == QEvent::Resize)
        impostaLarghezze();
    return QWidget::eventFilter(oggetto, evento);
}

void SchedaTabControlloQualita::leggiEsiti(std::vector<RigaCQ>& righe) const
{
    // Stops at the shorter of grid and vector, so elements without a grid row keep the result they
    // had.
    for (int r = 1; r < FGCQ->rows() && std::size_t(r - 1) < righe.size(); ++r)
        righe[std::size_t(r - 1)].esito = FGCQ->textMatrix(r, ColEsito) == QLatin1String("-1");
}

void SchedaTabControlloQualita::mostraGriglia(bool visibile)
{
    FGCQ->setVisible(visibile);
    LabelModificaListaCQ->setVisible(visibile);
    if (visibile)
        impostaLarghezze(); // the description takes its share of the width the grid has now
}

void SchedaTabControlloQualita::collega(SchedaAperta& s)
{
    scheda_ = &s;
    connect(FGCQ, &ui::Grid::afterEdit, this, [this] { scheda_->SegnaModificato(); });
}

void SchedaTabControlloQualita::chkAttivaCQ_Click()
{
    // A box that changes while the card is loading is not the operator's choice and must not start
    // CaricaTestCQ.
    if (scheda_->inCaricamento())
        return;
    if (chkAttivaCQ->isChecked()) {
        mostraGriglia(true);
        FGCQ->setRow(0);
    } else {
        FGCQ->hide();
    }
    frame::Intercetta([&] { scheda_->CaricaTestCQ(); });
}
} // namespace fx::jobcard
