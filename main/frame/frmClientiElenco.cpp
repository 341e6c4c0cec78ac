#include "main/frame/frmClientiElenco.h"

#include "main/frame/Clienti.h"
#include "main/frame/Errori.h"
#include "main/frame/Inizio.h"
#include "main/frame/frmCliente.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/types/ItalianFormat.h"
#include "shared/SqlLiterals.h"
#include "platform/ui/Twips.h"

#include <algorithm>

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fx::frame {

namespace {

constexpr int kMargine = 100;
constexpr int kAltezzaFiltri = 900;
constexpr int kAltezzaBottoni = 600;
constexpr std::uint32_t kGiallo = fx::ui::rgb(255, 255, 0);

QPushButton* pulsante(QWidget* padre, const char* nome, const char* testo)
{
    auto* b = new QPushButton(QString::fromUtf8(testo), padre);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmClientiElenco::frmClientiElenco(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmClientiElenco"));
    setWindowTitle(QStringLiteral("Elenco Clienti"));

    FrameFiltri = new QGroupBox(QStringLiteral("Filtri"), this);
    FrameFiltri->setObjectName(QStringLiteral("FrameFiltri"));
    auto* filtri = new QHBoxLayout(FrameFiltri);
    txtTesto = new QLineEdit(FrameFiltri);
    txtTesto->setObjectName(QStringLiteral("txtTesto"));
    txtTelefono = new QLineEdit(FrameFiltri);
    txtTelefono->setObjectName(QStringLiteral("txtTelefono"));
    cmdCerca = pulsante(FrameFiltri, "cmdCerca", "Cerca");
    cmdReset = pulsante(FrameFiltri, "cmdReset", "Reset Filtri");
    filtri->addWidget(new QLabel(QStringLiteral("Nome Cliente"), FrameFiltri));
    filtri->addWidget(txtTesto, 2);
    filtri->addWidget(new QLabel(QStringLiteral("Telefono"), FrameFiltri));
    filtri->addWidget(txtTelefono, 1);
    filtri->addWidget(cmdCerca);
    filtri->addWidget(cmdReset);

    FG = new fx::ui::Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setSelectionMode(fx::ui::Grid::SelectionMode::ByRow);

    FrameBottoni = new QFrame(this);
    FrameBottoni->setObjectName(QStringLiteral("FrameBottoni"));
    auto* bottoni = new QHBoxLayout(FrameBottoni);
    bottoni->setContentsMargins(0, 0, 0, 0);
    cmdInserisci = pulsante(FrameBottoni, "cmdInserisci", "Inserisci");
    cmdModifica = pulsante(FrameBottoni, "cmdModifica", "Modifica");
    cmdElimina = pulsante(FrameBottoni, "cmdElimina", "Elimina");
    cmdChiudi = pulsante(FrameBottoni, "cmdChiudi", "&Chiudi");
    bottoni->addWidget(cmdInserisci);
    bottoni->addWidget(cmdModifica);
    bottoni->addWidget(cmdElimina);
    bottoni->addStretch();
    bottoni->addWidget(cmdChiudi);

    connect(cmdCerca, &QPushButton::clicked, this, &frmClientiElenco::cmdCerca_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmClientiElenco::cmdReset_Click);
    connect(cmdInserisci, &QPushButton::clicked, this, &frmClientiElenco::cmdInserisci_Click);
    connect(cmdModifica, &QPushButton::clicked, this, &frmClientiElenco::cmdModifica_Click);
    connect(FG, &fx::ui::Grid::dblClick, this, &frmClientiElenco::cmdModifica_Click);
    connect(cmdElimina, &QPushButton::clicked, this, &frmClientiElenco::cmdElimina_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmClientiElenco::cmdChiudi_Click);

    fx::ui::resizeTwips(this, 12000, 8000);
}

frmClientiElenco::~frmClientiElenco() = default;

void frmClientiElenco::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!caricato_) {
        caricato_ = true;
        Form_Load();
    }
}

void frmClientiElenco::done(int r)
{
    cn_.reset();
    caricato_ = false;
    QDialog::done(r);
}

void frmClientiElenco::Form_Load()
{
    try {
        cn_ = fx::db::Connection::open(Inizio::StrConnessioneCorrente);
        CaricaElencoClienti();
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmClientiElenco::CaricaElencoClienti()
{
    if (!txtTesto->text().isEmpty())
        txtTesto->setText(fx::shared::SostituisciApici(txtTesto->text()));
    const auto rs = cn_->openRecordset(QueryElencoClienti({txtTesto->text(), txtTelefono->text()}));
    FG->fillFromRecordset(*rs);
    if (FG->rows() > 1)
        FG->select(1, 1);
    LarghezzeColonne();
}

void frmClientiElenco::LarghezzeColonne()
{
    if (FG->cols() < 6)
        return;
    const std::array<int, 5> larghezze = LarghezzeColonneClienti(fx::ui::pixelsToTwipsX(FG->width()));
    for (int c = 1; c <= 5; ++c)
        FG->setColWidth(c, larghezze[std::size_t(c - 1)]);
}

void frmClientiElenco::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (!isMinimized())
        Form_Resize();
}

void frmClientiElenco::Form_Resize()
{
    const int larghezza = fx::ui::pixelsToTwipsX(width());
    const int altezza = fx::ui::pixelsToTwipsY(height());
    const int larghezzaGriglia = std::max(larghezza - 200, 0);
    const int cimaGriglia = kMargine + kAltezzaFiltri + kMargine;
    fx::ui::setGeometryTwips(FrameFiltri, kMargine, kMargine, larghezzaGriglia, kAltezzaFiltri);
    fx::ui::setGeometryTwips(FrameBottoni, kMargine, altezza - 1000, larghezzaGriglia, kAltezzaBottoni);
    fx::ui::setGeometryTwips(FG, kMargine, cimaGriglia, larghezzaGriglia,
                             std::max(altezza - cimaGriglia - kAltezzaBottoni - 400, 0));
    LarghezzeColonne();
}

int frmClientiElenco::IDRigaCorrente() const
{
    return int(fx::italian::parseNumber(FG->textMatrix(FG->row(), 1)).value_or(0));
}

void frmClientiElenco::AggiornaRiga(int ID)
{
    int trovata = 0;
    for (int r = 1; r < FG->rows() && trovata == 0; ++r)
        if (fx::italian::parseNumber(FG->textMatrix(r, 1)) == double(ID))
            trovata = r;
    const std::optional<QString> testo = RigaElencoCliente(*cn_, ID);
    if (!testo)
        return;
    int riga = 1;
    if (trovata > 0) {
        FG->removeItem(trovata);
        riga = trovata;
    }
    FG->addItem(*testo, riga);
    FG->setCellBackColor(riga, 1, riga, 5, kGiallo);
    FG->setCellFontBold(riga, 1, riga, 5, true);
    FG->select(riga, 1);
    LarghezzeColonne();
}

void frmClientiElenco::cmdCerca_Click()
{
    try {
        CaricaElencoClienti();
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmClientiElenco::cmdReset_Click()
{
    txtTesto->clear();
    txtTelefono->clear();
    cmdCerca_Click();
}

void frmClientiElenco::cmdInserisci_Click()
{
    try {
        frmCliente dialogo(this);
        dialogo.ID_Cliente = 0;
        dialogo.exec();
        if (dialogo.ID_Cliente > 0)
            AggiornaRiga(dialogo.ID_Cliente);
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmClientiElenco::cmdModifica_Click()
{
    if (FG->row() < 1)
        return;
    try {
        const int id = IDRigaCorrente();
        frmCliente dialogo(this);
        dialogo.ID_Cliente = id;
        dialogo.exec();
        AggiornaRiga(id);
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmClientiElenco::cmdElimina_Click()
{
    if (FG->row() < 1)
        return;
    const QString rifiuto = QStringLiteral("Impossibile cancellare il cliente in quanto esistono schede collegate.");
    try {
        const int riga = FG->row();
        const int id = IDRigaCorrente();
        if (ClienteHaSchede(*cn_, id)) {
            fx::ui::MsgBox(rifiuto, fx::ui::OkOnly, QStringLiteral("Attenzione"));
            return;
        }
        if (fx::ui::MsgBox(QStringLiteral("Eliminare il cliente selezionato?"), fx::ui::YesNo,
                           QStringLiteral("Attenzione")) != fx::ui::MsgBoxResult::Yes)
            return;
        if (!EliminaCliente(*cn_, id)) {
            fx::ui::MsgBox(rifiuto, fx::ui::OkOnly, QStringLiteral("Attenzione"));
            return;
        }
        FG->removeItem(riga);
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmClientiElenco::cmdChiudi_Click()
{
    reject();
}

} // namespace fx::frame
