#include "main/frame/frmInformativa.h"

#include "platform/ui/Dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace fx::frame {

frmInformativa::frmInformativa(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmInformativa"));
    setWindowTitle(ui::programTitle());

    lblTitoloProcedura = new QLabel(this);
    lblTitoloProcedura->setObjectName(QStringLiteral("lblTitoloProcedura"));
    QFont titolo = lblTitoloProcedura->font();
    titolo.setBold(true);
    titolo.setPointSizeF(titolo.pointSizeF() * 1.3);
    lblTitoloProcedura->setFont(titolo);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    lblOpComplete = new QLabel(QStringLiteral("Operazioni completate:"), Frame1);
    lblOpComplete->setObjectName(QStringLiteral("lblOpComplete"));
    txtLavoriCompletati = new QPlainTextEdit(Frame1);
    txtLavoriCompletati->setObjectName(QStringLiteral("txtLavoriCompletati"));
    txtLavoriCompletati->setReadOnly(true);
    lblOperazioneInCorso = new QLabel(Frame1);
    lblOperazioneInCorso->setObjectName(QStringLiteral("lblOperazioneInCorso"));

    auto* riquadro = new QVBoxLayout(Frame1);
    riquadro->addWidget(lblOpComplete);
    riquadro->addWidget(txtLavoriCompletati);
    riquadro->addWidget(lblOperazioneInCorso);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitoloProcedura);
    layout->addWidget(Frame1);
    resize(420, 300);
}

} // namespace fx::frame
