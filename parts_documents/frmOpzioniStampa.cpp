/*
 * Lets the user choose between the movements and the summary and previews the chosen print. The
 * constructor splits the selection into constant members and the print button puts them together
 * again, so repeated prints use the same conditions while the data is read anew.
 */
#include "parts_documents/frmOpzioniStampa.h"

#include "platform/db/Connection.h"
#include "platform/report/Output.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/SuSchermo.h"
#include "shared/programma/Errori.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace fx::documenti {

frmOpzioniStampa::frmOpzioniStampa(QString strConn, SelezioneStampa selezione, QWidget* parent)
    : QDialog(parent),
      TitoloFiltri(std::move(selezione.titoloFiltri)),
      CodiceArticolo(std::move(selezione.codiceArticolo)),
      condizioni(std::move(selezione.condizioni)),
      strConn_(std::move(strConn))
{
    setObjectName(QStringLiteral("frmOpzioniStampa"));
    setWindowTitle(QStringLiteral("Opzioni di Stampa"));
    ui::Form l(this);
    ui::Form tipo = l.group(QStringLiteral("FrameTipoStampa"), QStringLiteral("Tipo di Stampa"));
    OptionTipoStampa0 = new QRadioButton(QStringLiteral("Stampa Movimentazione"), tipo.owner());
    OptionTipoStampa0->setObjectName(QStringLiteral("OptionTipoStampa0"));
    // Radio buttons with the same parent exclude one another. With the first one set at the start,
    // the print needs to look at this one alone.
    OptionTipoStampa0->setChecked(true);
    OptionTipoStampa1 = new QRadioButton(QStringLiteral("Stampa Riepilogo"), tipo.owner());
    OptionTipoStampa1->setObjectName(QStringLiteral("OptionTipoStampa1"));
    tipo.rowOf(QString(), {OptionTipoStampa0, OptionTipoStampa1});
    cmdStampa = ui::button(this, QStringLiteral("cmdStampa"), QStringLiteral("Esegui Stampa"));
    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    l.buttons({cmdStampa, cmdChiudi});
    connect(cmdStampa, &QPushButton::clicked, this, [this] { cmdStampa_Click(); });
    connect(cmdChiudi, &QPushButton::clicked, this, [this] { reject(); });
}

void frmOpzioniStampa::cmdStampa_Click()
{
    // Opening the connection and composing can both throw, so they run inside Intercetta and not
    // bare in the slot.
    frame::Intercetta([&] {
        // A connection of the print's own: its work table is private to it.
        const auto cn = db::Connection::open(strConn_);
        const SelezioneStampa s{condizioni, TitoloFiltri, CodiceArticolo};
        // The document is composed as an argument, so it is complete, and its work table dropped,
        // before the preview opens. The connection lasts until the end of the block.
        report::showPreview(OptionTipoStampa0->isChecked() ? componiMovimentazioni(*cn, shared::avvisiFinestra(), s)
                                                           : componiRiepilogo(*cn, shared::avvisiFinestra(), s),
            this);
    });
}

} // namespace fx::documenti
