#include "main/jobcard/SchedaTabRicambi.h"

#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/modGestioneRicambi.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace fx::jobcard {

SchedaTabRicambi::SchedaTabRicambi(QWidget* padre) : QWidget(padre)
{
    auto* t = new QFormLayout(this);
    FG = riga(t, QString(), new ui::Grid(this));
    FG->setObjectName(QStringLiteral("FG"));
    FG->setEditable(true);
    FG->installEventFilter(this);
    txtListinoPredefinito = riga(t, QStringLiteral("Applica il Seguente Listino Durante l'Inserimento Articoli"),
                                 ui::box(this, QStringLiteral("txtListinoPredefinito")));
    txtListinoPredefinito->setText(QStringLiteral("1"));
    txtTotDoc = riga(t, QStringLiteral("Totale Ivato"), ui::box(this, QStringLiteral("txtTotDoc")));
    txtTotDoc->setReadOnly(true);
    sfondo(txtTotDoc, Grigio);
    txtTotDoc->setAlignment(Qt::AlignRight);
    txtTotDoc->setText(QStringLiteral("0"));
    cmdCercaArticoli = riga(t, QString(), ui::button(this, QStringLiteral("cmdCercaArticoli"), QStringLiteral("Cerca Ricambi")));
    cmdEliminaRiga = riga(t, QString(), ui::button(this, QStringLiteral("cmdEliminaRiga"), QStringLiteral("Elimina Riga")));
    cmdArchivioRicambi = riga(t, QString(), ui::button(this, QStringLiteral("cmdArchivioRicambi"), QStringLiteral("Archivio Ricambi")));
    nota(this, t, QStringLiteral("Inserisci il codice nell'apposita colonna scrivendo o leggendolo con lo scanner barcode."));
    txtCodArt = riga(t, QString(), ui::box(this, QStringLiteral("txtCodArt")));
    txtCodArt->hide();
    txtDesArt = riga(t, QString(), ui::box(this, QStringLiteral("txtDesArt")));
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
