#include "main/frame/frmGestioneDescrizioni.h"

#include "main/frame/Errori.h"
#include "main/frame/GestioneDescrizioni.h"
#include "main/frame/Inizio.h"
#include "main/frame/frmGestioneDescrizioneEdit.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/types/ItalianFormat.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace fx::frame {

namespace {

QPushButton* pulsante(QWidget* padre, const char* nome, const char* testo)
{
    auto* b = new QPushButton(QString::fromUtf8(testo), padre);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

int numero(const QString& testo)
{
    return int(fx::italian::parseNumber(testo).value_or(0));
}

} // namespace

frmGestioneDescrizioni::frmGestioneDescrizioni(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGestioneDescrizioni"));
    setWindowTitle(QStringLiteral("Gestione descrizioni"));
    auto* colonna = new QVBoxLayout(this);
    FrameElenco = new QGroupBox(QStringLiteral("Elenco records"), this);
    FrameElenco->setObjectName(QStringLiteral("FrameElenco"));
    auto* elenco = new QVBoxLayout(FrameElenco);
    FG = new fx::ui::Grid(FrameElenco);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setSelectionMode(fx::ui::Grid::SelectionMode::ByRow);
    elenco->addWidget(FG);
    colonna->addWidget(FrameElenco, 1);
    cmdInserisci = pulsante(this, "cmdInserisci", "&Inserisci");
    cmdModifica = pulsante(this, "cmdModifica", "&Modifica");
    cmdElimina = pulsante(this, "cmdElimina", "&Elimina");
    cmdChiudi = pulsante(this, "cmdChiudi", "&Chiudi");
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(cmdInserisci);
    pulsanti->addWidget(cmdModifica);
    pulsanti->addWidget(cmdElimina);
    pulsanti->addStretch();
    pulsanti->addWidget(cmdChiudi);
    colonna->addLayout(pulsanti);
    connect(cmdInserisci, &QPushButton::clicked, this, &frmGestioneDescrizioni::cmdInserisci_Click);
    connect(cmdModifica, &QPushButton::clicked, this, &frmGestioneDescrizioni::cmdModifica_Click);
    connect(cmdElimina, &QPushButton::clicked, this, &frmGestioneDescrizioni::cmdElimina_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmGestioneDescrizioni::cmdChiudi_Click);
}

frmGestioneDescrizioni::~frmGestioneDescrizioni() = default;

TabellaDescrizioni frmGestioneDescrizioni::tabella() const
{
    return {pblNomeTabella, pblNomeCampoCodice, pblNomeCampoDescrizione};
}

void frmGestioneDescrizioni::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!caricato_) {
        caricato_ = true;
        Form_Load();
    }
}

void frmGestioneDescrizioni::done(int r)
{
    cn_.reset();
    caricato_ = false;
    QDialog::done(r);
}

void frmGestioneDescrizioni::ApriConnessione()
{
    cn_ = fx::db::Connection::open(Inizio::StrConnessioneDB);
}

void frmGestioneDescrizioni::Form_Load()
{
    if (!pblTitoloFinestra.isEmpty())
        setWindowTitle(pblTitoloFinestra);
    if (!pblTitoloFrame.isEmpty())
        FrameElenco->setTitle(pblTitoloFrame);
    try {
        ApriConnessione();
        CaricaElencoDescrizioni();
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmGestioneDescrizioni::CaricaElencoDescrizioni()
{
    FG->fillFromRecordset(*cn_->openRecordset(QueryElencoDescrizioni(tabella())));
    FG->autoSize(0, FG->cols() - 1);
    FG->setColWidth(1, 10);
    if (FG->rows() > 1)
        FG->select(1, 1);
}

void frmGestioneDescrizioni::ModificaRiga(int idRecord)
{
    cn_.reset();
    {
        frmGestioneDescrizioneEdit dialogo(this);
        dialogo.NomeTabella = pblNomeTabella;
        dialogo.NomeCampoCodice = pblNomeCampoCodice;
        dialogo.NomeCampoDescrizione = pblNomeCampoDescrizione;
        dialogo.ID_Record = idRecord;
        dialogo.exec();
    }
    ApriConnessione();
    CaricaElencoDescrizioni();
}

void frmGestioneDescrizioni::cmdInserisci_Click()
{
    try {
        const NuovaRigaDescrizione nuova = InserisciRigaDescrizione(*cn_, tabella());
        ModificaRiga(nuova.id);
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmGestioneDescrizioni::cmdModifica_Click()
{
    if (FG->row() < 1)
        return;
    try {
        ModificaRiga(numero(FG->textMatrix(FG->row(), 1)));
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmGestioneDescrizioni::cmdElimina_Click()
{
    if (FG->row() < 1)
        return;
    if (fx::ui::MsgBox(QStringLiteral("Confermi la cancellazione della riga selezionata?"), fx::ui::YesNo,
                       QStringLiteral("Conferma")) != fx::ui::MsgBoxResult::Yes)
        return;
    try {
        const int codice = numero(FG->textMatrix(FG->row(), 2));
        const int id = numero(FG->textMatrix(FG->row(), 1));
        if (!EliminaRigaDescrizione(*cn_, tabella(), id, codice))
            fx::ui::MsgBox(QStringLiteral("Impossibile eliminare il record in quanto esistono schede di riferimento"),
                           fx::ui::OkOnly);
        cn_.reset();
        ApriConnessione();
        CaricaElencoDescrizioni();
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmGestioneDescrizioni::cmdChiudi_Click()
{
    reject();
}

} // namespace fx::frame
