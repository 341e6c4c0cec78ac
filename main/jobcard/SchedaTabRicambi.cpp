#include "main/jobcard/SchedaTabRicambi.h"

#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/modGestioneRicambi.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"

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
    const int larghezza = FG->gridWidthTwips();
    FG->setColWidth(0, 100);
    for (int c = 1; c < ColonneRicambi; ++c) {
        const LayoutColonna& l = layoutRicambi()[std::size_t(c)];
        FG->setColWidth(c, int(std::lround(larghezza * l.quota)));
        FG->setColAlignment(c, (l.aDestra ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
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
