/*
 * Builds the window that reports a running procedure: a bold title above a frame with the log of
 * completed steps and a line for the step in progress. The constructor does all the work here and
 * leaves the title and the progress line without text. Whoever shows the window fills them through
 * the public pointers, or finds the widgets by object name, so renaming one breaks those lookups.
 */
#include "main/frame/frmInformativa.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace fx::frame {

frmInformativa::frmInformativa(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmInformativa"));
    setWindowTitle(ui::programTitle());

    lblTitoloProcedura = new QLabel(this);
    lblTitoloProcedura->setObjectName(QStringLiteral("lblTitoloProcedura"));
    QFont titolo = lblTitoloProcedura->font();
    titolo.setBold(true);
    // Scaled from the default font: 10 points become 13.
    titolo.setPointSizeF(titolo.pointSizeF() * 1.3);
    lblTitoloProcedura->setFont(titolo);

    ui::Form f(this);
    f.wide(lblTitoloProcedura);
    // The frame takes the window's height: the list of completed steps grows with it.
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    ui::Form riquadro(Frame1);
    lblOpComplete = riquadro.wide(new QLabel(QStringLiteral("Operazioni completate:"), Frame1));
    lblOpComplete->setObjectName(QStringLiteral("lblOpComplete"));
    txtLavoriCompletati = riquadro.wide(new QPlainTextEdit(Frame1));
    txtLavoriCompletati->setObjectName(QStringLiteral("txtLavoriCompletati"));
    txtLavoriCompletati->setReadOnly(true);
    lblOperazioneInCorso = riquadro.wide(new QLabel(Frame1));
    lblOperazioneInCorso->setObjectName(QStringLiteral("lblOperazioneInCorso"));
    // A wait says what to do about it on more than one line.
    lblOperazioneInCorso->setWordWrap(true);
    f.wide(Frame1);
    resize(420, 300);
}

} // namespace fx::frame
