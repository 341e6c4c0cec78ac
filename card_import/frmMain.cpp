/*
 * Builds a window with an import tab and an export tab, both given the window's one connection
 * owner. The first show opens the connection and then loads the stored mapping into the import
 * tab's grid, which the export tab also depends on. Each tab signals when its work starts and
 * ends, and the window then locks or unlocks its commands. Closing during a run turns into a
 * request to cancel; otherwise the connection is closed before the window. The free functions at
 * the end enter the window in the registry and open it from there.
 */
#include "card_import/frmMain.h"

#include "card_import/TabEsportazione.h"
#include "card_import/TabImportazione.h"
#include "platform/db/Connection.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/TitoliFinestre.h"
#include "shared/programma/Errori.h"
#include "shared/programma/RegistroFinestre.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTabWidget>

namespace fx::cardimport {

frmMain::frmMain(QString strConn, QWidget* parent) : QWidget(parent, Qt::Window), cn_(std::move(strConn))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(shared::titoloFinestra(shared::Programma::CaricaPratiche));
    ui::Form generale(this);
    SSTab1 = generale.fill(new QTabWidget(this));
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    tabImportazione = new TabImportazione(cn_, SSTab1);
    // The count is asked of the grid at each call, so it follows rows added or reloaded later. The
    // heading row is taken off: a grid of 4 rows holds 3 mapping rows, and 0 means no mapping.
    tabEsportazione = new TabEsportazione(
        cn_, [this] { return tabImportazione->FG->rows() - 1; }, SSTab1);
    SSTab1->addTab(tabImportazione, QStringLiteral("Importazione"));
    SSTab1->addTab(tabEsportazione, QStringLiteral("Esportazione"));
    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"));
    generale.buttons({cmdChiudi});

    connect(cmdChiudi, &QPushButton::clicked, this, [this] { cmdChiudi_Click(); });
    connect(tabImportazione, &TabImportazione::lavoroInCorso, this, [this](bool b) { blocca(b); });
    connect(tabEsportazione, &TabEsportazione::lavoroInCorso, this, [this](bool b) { blocca(b); });
    ui::resizeTwips(this, 14880, 8595);
}

frmMain::~frmMain() = default;

void frmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window gets a show event at each return from hidden, and loading again would replace the
    // mapping being edited.
    if (!caricata_)
        Form_Load();
}

void frmMain::Form_Load()
{
    // Set before the load rather than after it, so a show event that arrives while the load is
    // still running does not start a second one.
    caricata_ = true;
    // Without the stored mapping its Salva would write the empty grid over it: the program ends.
    frame::CaricaOChiudi(*this, [&] {
        cn_.open();
        tabImportazione->CaricaMappatura();
    });
}

void frmMain::cmdChiudi_Click()
{
    close();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Both tabs are asked to cancel, whichever is running. The event is ignored and nothing here
    // closes the window afterwards, so the close must be asked again once the run has ended.
    if (tabImportazione->inCorso() || tabEsportazione->inCorso()) {
        tabImportazione->annulla();
        tabEsportazione->annulla();
        event->ignore();
        return;
    }
    // Reached with neither tab at work, so no run loses its connection halfway.
    cn_.close();
    QWidget::closeEvent(event);
}

// Called with true at the start of a run and false at its end. The end enables each of these
// buttons whatever its state was before the run.
void frmMain::blocca(bool inCorso)
{
    // Only "Annulla" answers during a run: the other commands would start a second one
    // on the same connection.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (!b->objectName().startsWith(QLatin1String("cmdAnnulla")))
            b->setEnabled(!inCorso);
    tabImportazione->FG->setEnabled(!inCorso);
}

void registraCaricaPratiche()
{
    frame::RegistroFinestre::registra({QStringLiteral("CaricaPratiche"), QStringLiteral("frmMain"), QString(),
        frame::GenereFinestra::Record, false,
        [](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> { return std::make_unique<frmMain>(a.riga.strConn); }});
}

bool avviaCaricaPratiche(const frame::RigaAvvio& riga)
{
    // Registration comes first because the opening looks the window up by the same two names.
    registraCaricaPratiche();
    return frame::RegistroFinestre::apri(
        QStringLiteral("CaricaPratiche"), QStringLiteral("frmMain"), frame::AperturaFinestra::diRiga(riga));
}

} // namespace fx::cardimport
