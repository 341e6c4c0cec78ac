/*
 * Shows a dialog that collects paper size, margins, line lengths and orientation for a test print
 * of the receipt printer, and previews the resulting report. The boxes start from proposed values,
 * valori() gathers them as they stand, and cmdStampa_Click applies them to a new report before
 * running it. The report is held in report_ while the preview is open and dropped afterwards;
 * failures become message boxes, and the dialog stays open for another try.
 */
#include "main/joblist/frmTestStampante.h"

#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace fx::joblist {

using fx::ui::MsgBox;

namespace {

// A box of millimetres with the value the window proposes.
QLineEdit* box(QWidget* parent, const char* name, const char* text)
{
    // The qualified name is needed: inside this function a plain "box" finds only the
    // three-argument helper being defined.
    QLineEdit* e = fx::ui::box(parent, QString::fromLatin1(name));
    e->setText(QString::fromLatin1(text));
    return e;
}

} // namespace

frmTestStampante::frmTestStampante(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTestStampante"));
    setWindowTitle(QStringLiteral("Test Stampante Ricevute"));

    txtAltezzaCarta = box(this, "txtAltezzaCarta", "100");
    txtLarghezzaCarta = box(this, "txtLarghezzaCarta", "80");
    txtWidthRigheSupInf = box(this, "txtWidthRigheSupInf", "92");
    txtAltezzaLineeLat = box(this, "txtAltezzaLineeLat", "68");

    // The paper over the margins on the left, the lines over the orientation on the right.
    ui::Form f(this, 2);
    // Returns the box it was given, so it can be applied right where the box is placed in a row.
    const auto millimetri = [](QLineEdit* e) { return ui::sized(e, 4, ui::Content::Number); };
    f.row(QStringLiteral("Altezza Carta in Millimetri"), millimetri(txtAltezzaCarta));
    f.row(QStringLiteral("Larghezza Carta in Millimetri"), millimetri(txtLarghezzaCarta));

    ui::Form margini = f.group(QStringLiteral("FrameMargini"), QStringLiteral("Distanza dai Margini della Carta in Millimetri"));
    // The group has to exist before the four margin boxes, which are created as its children.
    QWidget* frameMargini = margini.owner();
    txtMargineSup = box(frameMargini, "txtMargineSup", "4");
    txtMargineInf = box(frameMargini, "txtMargineInf", "4");
    txtMargineSin = box(frameMargini, "txtMargineSin", "4");
    txtMargineDes = box(frameMargini, "txtMargineDes", "4");
    margini.row(QStringLiteral("Superiore"), millimetri(txtMargineSup));
    margini.row(QStringLiteral("Inferiore"), millimetri(txtMargineInf));
    margini.row(QStringLiteral("Sinistro"), millimetri(txtMargineSin));
    margini.row(QStringLiteral("Destro"), millimetri(txtMargineDes));

    f.nextColumn();
    f.row(QStringLiteral("Larghezza Righe Sup e Inf in MM"), millimetri(txtWidthRigheSupInf));
    f.row(QStringLiteral("Altezza Linee Laterali in MM"), millimetri(txtAltezzaLineeLat));
    ui::Form orientamento = f.group(QStringLiteral("FrameOrientamento"), QStringLiteral("Orientamento del Foglio"));
    // The order carries meaning: valori() takes button 0 as vertical, so swapping the captions
    // would turn the sheet the wrong way.
    const char* captions[] = {"Verticale", "Orizzontale"};
    for (int i = 0; i < 2; ++i) {
        // Both buttons share the group as parent, which is what makes Qt keep them mutually
        // exclusive.
        OptionOrientamento[i] = new QRadioButton(QString::fromLatin1(captions[i]), orientamento.owner());
        OptionOrientamento[i]->setObjectName(QStringLiteral("OptionOrientamento_%1").arg(i));
    }
    orientamento.rowOf(QString(), {OptionOrientamento[0], OptionOrientamento[1]});
    // Horizontal is proposed, so verticale is false until the user picks the other button.
    OptionOrientamento[1]->setChecked(true);

    auto* cmdStampa = new QPushButton(QStringLiteral("Stampa"), this);
    cmdStampa->setObjectName(QStringLiteral("cmdStampa"));
    auto* cmdChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    connect(cmdStampa, &QPushButton::clicked, this, &frmTestStampante::cmdStampa_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmTestStampante::cmdChiudi_Click);
    f.buttons({cmdStampa, cmdChiudi});
}

frmTestStampante::~frmTestStampante() = default;

// Measures are passed on as the text in the boxes, with no conversion or range check here; an
// empty box gives an empty string.
ValoriTestStampante frmTestStampante::valori() const
{
    ValoriTestStampante v;
    v.altezzaCarta = txtAltezzaCarta->text();
    v.larghezzaCarta = txtLarghezzaCarta->text();
    v.margineSup = txtMargineSup->text();
    v.margineInf = txtMargineInf->text();
    v.margineSin = txtMargineSin->text();
    v.margineDes = txtMargineDes->text();
    v.widthRigheSupInf = txtWidthRigheSupInf->text();
    v.altezzaLineeLat = txtAltezzaLineeLat->text();
    v.verticale = OptionOrientamento[0]->isChecked();
    return v;
}

void frmTestStampante::cmdStampa_Click()
{
    // Each print starts from a new report, so no setting of an earlier one carries over. This also
    // replaces a report left behind by a print that failed.
    report_ = std::make_unique<rptTestStampante>();
    try {
        // The values must be in the report before run(), which produces what the preview shows.
        ImpostaTestStampante(*report_, valori());
        fx::report::showPreview(report_->run(), this);
        // Reached only when the preview returns normally; after an exception the report stays
        // until the next print or until Chiudi.
        report_.reset();
    } catch (const fx::report::ReportError& e) {
        // Report errors appear as a warning, COM errors below as a critical box; both show the
        // description carried by the exception.
        MsgBox(e.description(), fx::ui::Exclamation, QStringLiteral("Attenzione"));
    } catch (const fx::ComError& e) {
        MsgBox(e.description(), fx::ui::Critical, QStringLiteral("Errore"));
    }
}

void frmTestStampante::cmdChiudi_Click()
{
    // Drops a report still held after a failed print, since closing the dialog does not by itself
    // destroy it.
    report_.reset();
    reject();
}

} // namespace fx::joblist
