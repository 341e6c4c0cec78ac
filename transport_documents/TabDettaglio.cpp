/*
 * Builds the grid of document lines and the strip of commands below it. It holds widgets only and
 * connects no signals: frmEdit uses the public pointers to set up the grid, connect the four
 * buttons and read the check box when it applies its rules to the rows. The widgets are children
 * of the tab or of its button frame, so Qt deletes them with it.
 */
#include "transport_documents/TabDettaglio.h"

#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>

namespace fx::bolle {

TabDettaglio::TabDettaglio(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabDettaglio"));
    ui::Form v(this);
    FG = v.fill(new ui::Grid(this));
    FG->setObjectName(QStringLiteral("FG"));
    FrameBottoniGriglia = v.wide(new QFrame(this));
    FrameBottoniGriglia->setObjectName(QStringLiteral("FrameBottoniGriglia"));
    cmdApriScheda = ui::button(FrameBottoniGriglia, QStringLiteral("cmdApriScheda"), QStringLiteral("Apri Scheda"));
    cmdStampaApparatiCommittenti = ui::button(
        FrameBottoniGriglia, QStringLiteral("cmdStampaApparatiCommittenti"), QStringLiteral("Riepilogo x Committente"));
    cmdStampaApparatiCommittenti->setToolTip(
        QStringLiteral("Stampa un riepilogo delle schede inserite suddiviso per committente"));
    chkInserisciTipoApparecchiatura = ui::checkBox(FrameBottoniGriglia, QStringLiteral("chkInserisciTipoApparecchiatura"),
        QStringLiteral("Inserisci anche tipo apparecchiatura"));
    cmdEliminaRiga = ui::button(FrameBottoniGriglia, QStringLiteral("cmdEliminaRiga"), QStringLiteral("Elimina riga"));
    cmdInserisciRiga = ui::button(FrameBottoniGriglia, QStringLiteral("cmdInserisciRiga"), QStringLiteral("Ins. riga"));
    // The card's commands on the left, the line's own on the right, under the grid.
    ui::Form h(FrameBottoniGriglia, 2);
    // The frame already lies inside the tab's layout, so margins of its own would indent the
    // buttons.
    h.layout()->setContentsMargins(0, 0, 0, 0);
    h.rowOf(QString(), {cmdApriScheda, cmdStampaApparatiCommittenti, chkInserisciTipoApparecchiatura});
    h.nextColumn();
    // An empty widget that takes the spare width of this column and so pushes the two buttons to
    // the right edge.
    auto* spazio = new QWidget(FrameBottoniGriglia);
    spazio->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    h.rowOf(QString(), {spazio, cmdEliminaRiga, cmdInserisciRiga});
}

} // namespace fx::bolle
