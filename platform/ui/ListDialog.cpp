/*
 * Builds a dialog with a grid between an upper area for derived windows and a row of command
 * buttons, and decides when its rows are loaded. Showing it calls Form_Load once per opening, and
 * segnaCaricata records the outcome; the insert, modify and delete commands first pass
 * caricaSeVuota, which retries a failed load. Closing goes through done, which resets the state so
 * that the next showing loads again.
 */
#include "platform/ui/ListDialog.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace fx::ui {

ListDialog::ListDialog(QWidget* parent, const QString& objectName, const QString& title, const ListDialogSetup& setup)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    top_ = new QVBoxLayout;
    layout->addLayout(top_);

    // The grid's parent and its layout change together: a named frame supplies both, otherwise the
    // window does.
    QWidget* casaGriglia = this;
    QVBoxLayout* layoutGriglia = layout;
    if (!setup.gridFrameName.isEmpty()) {
        gridFrame_ = new QGroupBox(setup.gridFrameTitle, this);
        gridFrame_->setObjectName(setup.gridFrameName);
        layoutGriglia = new QVBoxLayout(gridFrame_);
        layout->addWidget(gridFrame_, 1);
        casaGriglia = gridFrame_;
    }
    FG = new Grid(casaGriglia);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setSelectionMode(Grid::SelectionMode::ByRow);
    layoutGriglia->addWidget(FG, 1);

    FrameBottoni = new QFrame(this);
    FrameBottoni->setObjectName(QStringLiteral("FrameBottoni"));
    auto* bottoni = new QHBoxLayout(FrameBottoni);
    bottoni->setContentsMargins(0, 0, 0, 0);
    cmdInserisci = button(FrameBottoni, QStringLiteral("cmdInserisci"), setup.insertText);
    cmdModifica = button(FrameBottoni, QStringLiteral("cmdModifica"), setup.modifyText);
    cmdElimina = button(FrameBottoni, QStringLiteral("cmdElimina"), setup.deleteText);
    cmdChiudi = button(FrameBottoni, QStringLiteral("cmdChiudi"), setup.closeText);
    bottoni->addWidget(cmdInserisci);
    bottoni->addWidget(cmdModifica);
    bottoni->addWidget(cmdElimina);
    bottoni->addStretch();
    bottoni->addWidget(cmdChiudi);
    layout->addWidget(FrameBottoni);

    connect(cmdInserisci, &QPushButton::clicked, this, [this] {
        if (caricaSeVuota(true))
            cmdInserisci_Click();
    });
    connect(cmdModifica, &QPushButton::clicked, this, [this] {
        if (caricaSeVuota(false))
            cmdModifica_Click();
    });
    if (setup.doubleClickModifies)
        connect(FG, &Grid::dblClick, this, [this] {
            if (caricaSeVuota(false))
                cmdModifica_Click();
        });
    connect(cmdElimina, &QPushButton::clicked, this, [this] {
        if (caricaSeVuota(false))
            cmdElimina_Click();
    });
    connect(cmdChiudi, &QPushButton::clicked, this, [this] { cmdChiudi_Click(); });
}

ListDialog::~ListDialog() = default;

// Groups stack above the grid in the order of the calls.
Form ListDialog::topGroup(const QString& name, const QString& title, int columns)
{
    auto* frame = new QGroupBox(title, this);
    frame->setObjectName(name);
    top_->addWidget(frame);
    return Form(frame, columns);
}

void ListDialog::cmdChiudi_Click()
{
    reject();
}

bool ListDialog::caricaSeVuota(bool poi)
{
    if (!vuota_)
        return true;
    // vuota_ is still set here, so a Form_Load that does not call segnaCaricata(true) stops the
    // command.
    Form_Load();
    // The first row current, as after the first load, which the grid's focus gave it then.
    if (!vuota_ && FG->rows() > 1 && FG->row() < 1)
        FG->setRow(1);
    return poi && !vuota_;
}

void ListDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!caricato_) {
        // Set before loading, so that a show event arriving while Form_Load runs, for instance
        // under a message box, does not start a second load.
        caricato_ = true;
        Form_Load();
    }
}

void ListDialog::done(int r)
{
    cn_.close();
    // Taken before the two flags are cleared, and before QDialog::done emits finished, so that a
    // slot of the opener already reads this closing's answer.
    caricataAllaChiusura_ = caricato_ && !vuota_;
    caricato_ = false;
    vuota_ = false;
    QDialog::done(r);
}

} // namespace fx::ui
