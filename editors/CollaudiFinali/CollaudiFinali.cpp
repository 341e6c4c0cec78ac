/*
 * Describes, opens and edits the final tests kept for each device category.
 * descrizioneCollaudiFinali gives the shared list window its queries and texts, and
 * frmMainCollaudi adds the factory that opens frmEditCollaudi for a chosen key. The record window
 * connects and fills its grid at the first show, then keeps edits and removals in memory until the
 * save hands them all to salvaTest.
 */
#include "editors/CollaudiFinali/CollaudiFinali.h"

#include "editors/CollaudiFinali/TestCQ.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/TitoliFinestre.h"
#include "shared/programma/Errori.h"
#include "shared/programma/RegistroFinestre.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace fx::editors {

namespace {

constexpr int RigheVuote = 49;
constexpr int RigheInPiu = 5;
// The text of a ticked Attivo box. The load writes it and the save compares with it exactly, so
// any other text is saved as not active.
const QString Spuntato = QStringLiteral("-1");

} // namespace

const Descrizione& descrizioneCollaudiFinali()
{
    static const Descrizione descrizione = [] {
        Descrizione d;
        d.programma = QStringLiteral("CollaudiFinali");
        d.tabella = QStringLiteral("TTestCQ");
        d.colonnaChiave = QStringLiteral("Cod_TipoApparecchio");
        // Distinct turns a category's many tests into one list row; the left join keeps a category
        // whose code is not in TTipiApparecchi, with no name.
        d.selezione = QStringLiteral("Select Distinct t1.Cod_TipoApparecchio as Codice, t2.TipoApparecchio as Tipo_Apparecchio "
                                     "From TTestCQ t1 Left Join TTipiApparecchi t2 ON t1.Cod_TipoApparecchio = t2.Codice ");
        // A category goes only when none of its tests has a result on a job card.
        d.guardia = Guardia{QStringLiteral("Select t1.* From TTestCQ t1 Where t1.Cod_TipoApparecchio = "),
            QStringLiteral("I test sono stati utilizzati per una o più riparazioni. Impossibili eliminarli."), 1,
            QStringLiteral(" and t1.ID IN (Select Distinct t2.ID_TestCQ From TTestCQSchede t2)")};
        d.titoloElenco = shared::titoloFinestra(shared::Programma::CollaudiFinali);
        d.titoloCornice = QStringLiteral("CollaudiFinali");
        d.larghezzaId = 1000;
        d.quote = {0.9};
        d.margine = 800;
        d.distanzaBottoni = 1100;
        d.titoloRecord = QStringLiteral("CollaudiFinali - Modifica");
        d.altezzaRecord = 9600;
        return d;
    }();
    return descrizione;
}

// The factory holds its own copy of the connection string, since it runs whenever a record is
// opened, when riga may be gone.
frmMainCollaudi::frmMainCollaudi(const frame::RigaAvvio& riga, QWidget* parent)
    : frmMain(
        descrizioneCollaudiFinali(), riga.strConn,
        [strConn = riga.strConn](frmMain& elenco, long long chiave) -> std::unique_ptr<FinestraRecord> {
            return std::make_unique<frmEditCollaudi>(strConn, chiave, &elenco);
        },
        parent)
{
}

// strConn is moved from, so cn_ is built from the member strConn_, which the header must keep
// declaring first. Nothing is read here: combo and grid stay empty until the first show.
frmEditCollaudi::frmEditCollaudi(QString strConn, long long chiave, QWidget* parent)
    : FinestraRecord(chiave, parent), strConn_(std::move(strConn)), cn_(strConn_)
{
    const Descrizione& d = descrizioneCollaudiFinali();
    setObjectName(QStringLiteral("frmEdit"));
    setWindowTitle(d.titoloRecord);
    setModal(true);
    ui::Form f(this);
    cboTipoApparecchio = ui::atMost(ui::list(this, QStringLiteral("cboTipoApparecchio")), 40);
    cboTipoApparecchio->setEditable(false);
    f.row(QStringLiteral("Tipo di Apparecchiatura"), cboTipoApparecchio);
    ui::captionOf(cboTipoApparecchio)->setObjectName(QStringLiteral("Label1"));
    f.note(QStringLiteral("Lista dei Test"))->setObjectName(QStringLiteral("LabelDescrizioniTest"));
    FG = f.fill(new ui::Grid(this));
    FG->setObjectName(QStringLiteral("FG"));
    cmdEliminaRiga = ui::button(this, QStringLiteral("cmdEliminaRiga"), QStringLiteral("Elimina Riga"));
    f.rowOf(QString(), {cmdEliminaRiga});
    cmdSalva = ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"));
    f.buttons({cmdSalva, cmdChiudi});
    connect(FG, &ui::Grid::beforeEdit, this, &frmEditCollaudi::FG_BeforeEdit);
    connect(FG, &ui::Grid::afterEdit, this, &frmEditCollaudi::FG_AfterEdit);
    connect(cmdEliminaRiga, &QPushButton::clicked, this, [this] { cmdEliminaRiga_Click(); });
    connect(cmdSalva, &QPushButton::clicked, this, [this] { cmdSalva_Click(); });
    connect(cmdChiudi, &QPushButton::clicked, this, [this] { reject(); });
    ui::resizeTwips(this, d.larghezzaRecord, d.altezzaRecord);
}

frmEditCollaudi::~frmEditCollaudi() = default;

void frmEditCollaudi::showEvent(QShowEvent* e)
{
    FinestraRecord::showEvent(e);
    if (caricato_)
        return;
    // Set before the load, so that a later show neither adds the categories to the combo twice nor
    // overwrites what was typed.
    caricato_ = true;
    caricata_ = frame::CaricaOChiudi(*this, [&] {
        cn_.open();
        CaricaRecord();
    });
    ui::centreOnScreen(this);
}

void frmEditCollaudi::CaricaRecord()
{
    for (const Categoria& c : categorieTest(*cn_)) cboTipoApparecchio->addItem(c.nome, QVariant::fromValue(c.codice));
    FG->setCols(4);
    FG->setRows(1 + RigheVuote);
    if (ID_Record == 0) {
        cboTipoApparecchio->setCurrentIndex(cboTipoApparecchio->count() > 0 ? 0 : -1);
    } else {
        // A code with no entry in the combo leaves the choice at -1, and cmdSalva_Click then stops
        // at its message.
        int scelta = -1;
        for (int i = 0; i < cboTipoApparecchio->count(); ++i)
            if (cboTipoApparecchio->itemData(i).toLongLong() == ID_Record)
                scelta = i;
        cboTipoApparecchio->setCurrentIndex(scelta);
        const std::vector<TestCQ> test = testDellaCategoria(*cn_, ID_Record);
        // Each test read takes a row and adds one at the end: the empty rows for new tests stay.
        FG->setRows(FG->rows() + int(test.size()));
        int r = 1;
        for (const TestCQ& t : test) {
            FG->setTextMatrix(r, 1, QString::number(t.id));
            FG->setTextMatrix(r, 2, t.descrizione);
            FG->setTextMatrix(r, 3, t.attivo ? Spuntato : QString());
            ++r;
        }
        cboTipoApparecchio->setEnabled(false);
    }
    ImpostaGrigliaTest();
}

// Called once the window is being shown, as the description column is sized from the grid's width:
// 8000 twips give it 5600. The ID column has width 0, out of sight, but its text still tells a
// stored test from a new one.
void frmEditCollaudi::ImpostaGrigliaTest()
{
    FG->setColWidth(0, 500);
    FG->setColWidth(1, 0);
    FG->setColWidth(2, int(std::lround(ui::widthTwips(FG) * 0.7)));
    FG->setTextMatrix(0, 1, QStringLiteral("ID"));
    FG->setTextMatrix(0, 2, QStringLiteral("Descrizione"));
    FG->setTextMatrix(0, 3, QStringLiteral("Attivo"));
    FG->setColDataType(3, ui::Grid::ColumnType::Boolean);
    FG->setColAlignment(2, Qt::AlignLeft | Qt::AlignVCenter);
    FG->setColAlignment(3, Qt::AlignCenter);
    FG->setEditable(true);
}

void frmEditCollaudi::FG_BeforeEdit(int, int col, bool* cancel)
{
    if (col == 1) {
        *cancel = true;
        return;
    }
    // The limit is set on the grid, not on a column, so each edit sets it anew; otherwise the
    // description's would stay on for the next column.
    FG->setEditMaxLength(col == 2 ? LunghezzaDescrizioneTest : 0);
}

void frmEditCollaudi::FG_AfterEdit(int row, int col)
{
    // A test typed in a new row starts active.
    if (col == 2 && FG->textMatrix(row, 1).isEmpty())
        FG->setTextMatrix(row, 3, Spuntato);
    // An edit in either of the last two rows adds more: with 52 rows, row 50 brings them to 57,
    // while row 49 leaves them as they are.
    if (row > FG->rows() - 3)
        FG->setRows(FG->rows() + RigheInPiu);
}

// Takes the row out of the grid only. A stored test's ID waits in eliminati_ for the save; a new
// row has no ID and just disappears.
void frmEditCollaudi::cmdEliminaRiga_Click()
{
    const int r = FG->row();
    if (r < 1)
        return;
    if (ui::MsgBox(QStringLiteral("Eliminare la Riga Selezionata?"), ui::YesNo, QStringLiteral("Conferma"))
        != ui::MsgBoxResult::Yes)
        return;
    frame::Intercetta([&] {
        const QString id = FG->textMatrix(r, 1);
        if (!id.isEmpty()) {
            // Asked before anything changes, so a refusal or a failed query leaves both the grid
            // and eliminati_ as they were.
            if (testUsato(*cn_, id.toLongLong())) {
                ui::MsgBox(QStringLiteral("Il test è stato utilizzato nelle riparazioni. Impossibile cancellarlo."), ui::OkOnly,
                    QStringLiteral("Conferma"));
                return;
            }
            eliminati_.push_back(id.toLongLong());
        }
        FG->removeItem(r);
    });
}

void frmEditCollaudi::cmdSalva_Click()
{
    if (!caricata_)
        return;
    if (cboTipoApparecchio->currentIndex() < 0) {
        // No category to give the tests to (the register has none yet): nothing is saved.
        ui::MsgBox(QStringLiteral("Scegliere il tipo di apparecchiatura a cui appartengono i test."), ui::Exclamation,
            QStringLiteral("Attenzione"));
        return;
    }
    const bool fatto = frame::Intercetta([&] {
        const long long codice = cboTipoApparecchio->currentData().toLongLong();
        std::vector<TestCQ> righe;
        // Rows still empty go in too: 52 grid rows give 51 entries. An empty ID reads as 0, which
        // marks a new test, and salvaTest stores none for a new entry without a description.
        for (int r = 1; r < FG->rows(); ++r)
            righe.push_back({FG->textMatrix(r, 1).toLongLong(), FG->textMatrix(r, 2), FG->textMatrix(r, 3) == Spuntato});
        salvaTest(*cn_, codice, righe, eliminati_);
        // Reached only if the save did not throw: for a new category ID_Record goes from 0 to the
        // code chosen.
        ID_Record = codice;
    });
    if (fatto)
        accept();
}

// QDialog's accept and reject both end here, so the connection is closed whether or not the tests
// were saved.
void frmEditCollaudi::done(int r)
{
    cn_.close();
    FinestraRecord::done(r);
}

void registraCollaudiFinali()
{
    frame::RegistroFinestre::registra({QStringLiteral("CollaudiFinali"), QStringLiteral("frmMain"), QString(),
        frame::GenereFinestra::Elenco, false,
        [](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> { return std::make_unique<frmMainCollaudi>(a.riga); }});
}

// Registration comes first because apri looks the window up by the same two names.
bool avviaCollaudiFinali(const frame::RigaAvvio& riga)
{
    registraCollaudiFinali();
    return frame::RegistroFinestre::apri(
        QStringLiteral("CollaudiFinali"), QStringLiteral("frmMain"), frame::AperturaFinestra::diRiga(riga));
}

} // namespace fx::editors
