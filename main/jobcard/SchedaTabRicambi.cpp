#include "main/jobcard/SchedaTabRicambi.h"

#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/modGestioneRicambi.h"

#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace fx::jobcard {

// The grid takes the page; below it the price list, the total and the commands on the lines.
SchedaTabRicambi::SchedaTabRicambi(QWidget* padre) : QWidget(padre)
{
    ui::Form t(this);
    FG = t.fill(new ui::Grid(this));
    FG->setObjectName(QStringLiteral("FG"));
    FG->setEditable(true);
    FG->installEventFilter(this);
    txtListinoPredefinito = t.row(QStringLiteral("Applica il Seguente Listino Durante l'Inserimento Articoli"),
        ui::sized(ui::box(this, QStringLiteral("txtListinoPredefinito")), 2, ui::Content::Number));
    txtListinoPredefinito->setText(QStringLiteral("1"));
    txtTotDoc
        = t.row(QStringLiteral("Totale Ivato"), ui::sized(ui::box(this, QStringLiteral("txtTotDoc")), 12, ui::Content::Amount));
    txtTotDoc->setReadOnly(true);
    sfondo(txtTotDoc, Grigio);
    txtTotDoc->setText(QStringLiteral("0"));
    cmdCercaArticoli = ui::button(this, QStringLiteral("cmdCercaArticoli"), QStringLiteral("Cerca Ricambi"));
    cmdEliminaRiga = ui::button(this, QStringLiteral("cmdEliminaRiga"), QStringLiteral("Elimina Riga"));
    cmdArchivioRicambi = ui::button(this, QStringLiteral("cmdArchivioRicambi"), QStringLiteral("Archivio Ricambi"));
    t.rowOf(QString(), {cmdCercaArticoli, cmdEliminaRiga, cmdArchivioRicambi});
    t.note(QStringLiteral("Inserisci il codice nell'apposita colonna scrivendo o leggendolo con lo scanner barcode."));
    // Never shown: they only carry the article the search chose.
    txtCodArt = ui::box(this, QStringLiteral("txtCodArt"));
    txtCodArt->hide();
    txtDesArt = ui::box(this, QStringLiteral("txtDesArt"));
    txtDesArt->hide();
}

void SchedaTabRicambi::impostaGriglia(const modGestioneRicambi& ricambi)
{
    FG->setCols(ColonneRicambi);
    FG->setRows(ricambi.righe());
    for (int c = 1; c < ColonneRicambi; ++c)
        FG->setColAlignment(c, (layoutRicambi()[std::size_t(c)].aDestra ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    adattaColonne();
}

void SchedaTabRicambi::adattaColonne()
{
    if (FG->cols() != ColonneRicambi)
        return;
    const int larghezza = FG->gridWidthTwips();
    FG->setColWidth(0, 100);
    for (int c = 1; c < ColonneRicambi; ++c)
        FG->setColWidth(c, int(std::lround(larghezza * layoutRicambi()[std::size_t(c)].quota)));
}

bool SchedaTabRicambi::eventFilter(QObject* oggetto, QEvent* evento)
{
    // The shares apply to the width the grid has now: at layout it has not its size yet.
    if (oggetto == FG && evento->type() == QEvent::Resize)
        adattaColonne();
    return QWidget::eventFilter(oggetto, evento);
}

void SchedaTabRicambi::mostra(const modGestioneRicambi& ricambi)
{
    FG->setRows(ricambi.righe());
    for (int r = 0; r < ricambi.righe(); ++r)
        for (int c = 1; c < ColonneRicambi; ++c)
            if (FG->textMatrix(r, c) != ricambi.testo(r, c))
                FG->setTextMatrix(r, c, ricambi.testo(r, c));
    txtTotDoc->setText(ricambi.totale());
    FG->select(ricambi.rigaCorrente(), ricambi.colCorrente());
}

} // namespace fx::jobcard
