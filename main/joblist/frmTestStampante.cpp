#include "main/joblist/frmTestStampante.h"

#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Kit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace fx::joblist {

using fx::ui::MsgBox;

namespace {

// A box of millimetres with the value the window proposes.
QLineEdit* box(QWidget* parent, const char* name, const char* text)
{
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

    auto* carta = new QFormLayout;
    carta->addRow(QStringLiteral("Altezza Carta in Millimetri"), txtAltezzaCarta);
    carta->addRow(QStringLiteral("Larghezza Carta in Millimetri"), txtLarghezzaCarta);

    auto* frameMargini = new QGroupBox(QStringLiteral("Distanza dai Margini della Carta in Millimetri"), this);
    frameMargini->setObjectName(QStringLiteral("FrameMargini"));
    txtMargineSup = box(frameMargini, "txtMargineSup", "4");
    txtMargineInf = box(frameMargini, "txtMargineInf", "4");
    txtMargineSin = box(frameMargini, "txtMargineSin", "4");
    txtMargineDes = box(frameMargini, "txtMargineDes", "4");
    auto* margini = new QFormLayout(frameMargini);
    margini->addRow(QStringLiteral("Superiore"), txtMargineSup);
    margini->addRow(QStringLiteral("Inferiore"), txtMargineInf);
    margini->addRow(QStringLiteral("Sinistro"), txtMargineSin);
    margini->addRow(QStringLiteral("Destro"), txtMargineDes);

    auto* frameOrientamento = new QGroupBox(QStringLiteral("Orientamento del Foglio"), this);
    frameOrientamento->setObjectName(QStringLiteral("FrameOrientamento"));
    auto* orientamento = new QHBoxLayout(frameOrientamento);
    const char* captions[] = {"Verticale", "Orizzontale"};
    for (int i = 0; i < 2; ++i) {
        OptionOrientamento[i] = new QRadioButton(QString::fromLatin1(captions[i]), frameOrientamento);
        OptionOrientamento[i]->setObjectName(QStringLiteral("OptionOrientamento_%1").arg(i));
        orientamento->addWidget(OptionOrientamento[i]);
    }
    OptionOrientamento[1]->setChecked(true);

    auto* linee = new QFormLayout;
    linee->addRow(QStringLiteral("Larghezza Righe Sup e Inf in MM"), txtWidthRigheSupInf);
    linee->addRow(QStringLiteral("Altezza Linee Laterali in MM"), txtAltezzaLineeLat);

    auto* cmdStampa = new QPushButton(QStringLiteral("Stampa"), this);
    cmdStampa->setObjectName(QStringLiteral("cmdStampa"));
    auto* cmdChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    connect(cmdStampa, &QPushButton::clicked, this, &frmTestStampante::cmdStampa_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmTestStampante::cmdChiudi_Click);
    auto* comandi = new QHBoxLayout;
    comandi->addStretch();
    comandi->addWidget(cmdStampa);
    comandi->addWidget(cmdChiudi);

    auto* main = new QVBoxLayout(this);
    main->addLayout(carta);
    main->addWidget(frameMargini);
    main->addWidget(frameOrientamento);
    main->addLayout(linee);
    main->addLayout(comandi);
}

frmTestStampante::~frmTestStampante() = default;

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
    report_ = std::make_unique<rptTestStampante>();
    try {
        ImpostaTestStampante(*report_, valori());
        fx::report::showPreview(report_->run(), this);
        report_.reset();
    } catch (const fx::report::ReportError& e) {
        MsgBox(e.description(), fx::ui::Exclamation, QStringLiteral("Attenzione"));
    } catch (const fx::ComError& e) {
        MsgBox(e.description(), fx::ui::Critical, QStringLiteral("Errore"));
    }
}

void frmTestStampante::cmdChiudi_Click()
{
    report_.reset();
    reject();
}

} // namespace fx::joblist
