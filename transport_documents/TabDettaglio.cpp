#include "transport_documents/TabDettaglio.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace fx::bolle {

TabDettaglio::TabDettaglio(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabDettaglio"));
    auto* v = new QVBoxLayout(this);
    FG = new ui::Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    v->addWidget(FG, 1);
    FrameBottoniGriglia = new QFrame(this);
    FrameBottoniGriglia->setObjectName(QStringLiteral("FrameBottoniGriglia"));
    auto* h = new QHBoxLayout(FrameBottoniGriglia);
    h->setContentsMargins(0, 0, 0, 0);
    cmdApriScheda = ui::button(FrameBottoniGriglia, QStringLiteral("cmdApriScheda"), QStringLiteral("Apri Scheda"));
    cmdStampaApparatiCommittenti = ui::button(
        FrameBottoniGriglia, QStringLiteral("cmdStampaApparatiCommittenti"), QStringLiteral("Riepilogo x Committente"));
    cmdStampaApparatiCommittenti->setToolTip(
        QStringLiteral("Stampa un riepilogo delle schede inserite suddiviso per committente"));
    chkInserisciTipoApparecchiatura = ui::checkBox(FrameBottoniGriglia, QStringLiteral("chkInserisciTipoApparecchiatura"),
        QStringLiteral("Inserisci anche tipo apparecchiatura"));
    cmdEliminaRiga = ui::button(FrameBottoniGriglia, QStringLiteral("cmdEliminaRiga"), QStringLiteral("Elimina riga"));
    cmdInserisciRiga = ui::button(FrameBottoniGriglia, QStringLiteral("cmdInserisciRiga"), QStringLiteral("Ins. riga"));
    h->addWidget(cmdApriScheda);
    h->addWidget(cmdStampaApparatiCommittenti);
    h->addWidget(chkInserisciTipoApparecchiatura);
    h->addStretch(1);
    h->addWidget(cmdEliminaRiga);
    h->addWidget(cmdInserisciRiga);
    v->addWidget(FrameBottoniGriglia);
}

} // namespace fx::bolle
