#include "main/frame/frmStatiRiparazione.h"

#include "main/frame/Errori.h"
#include "main/frame/Inizio.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/types/ItalianFormat.h"

#include <QHBoxLayout>
#include <QLabel>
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

// One text, asked again while the answer is empty; nullopt when cancelled.
std::optional<QString> ChiediTesto(const QString& prompt, const QString& titolo, const QString& predefinito)
{
    for (;;) {
        std::optional<QString> risposta = fx::ui::InputBoxOrCancel(prompt, titolo, predefinito);
        if (!risposta || !risposta->isEmpty())
            return risposta;
    }
}

const QString kDuplicato = QStringLiteral("La descrizione inserita già esiste.");

} // namespace

frmStatiRiparazione::frmStatiRiparazione(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStatiRiparazione"));
    setWindowTitle(QStringLiteral("Stati di Riparazione"));
    auto* colonna = new QVBoxLayout(this);
    lblStatiRiparazione = new QLabel(QStringLiteral("Stati di Riparazione"), this);
    lblStatiRiparazione->setObjectName(QStringLiteral("lblStatiRiparazione"));
    QFont f = lblStatiRiparazione->font();
    f.setBold(true);
    lblStatiRiparazione->setFont(f);
    colonna->addWidget(lblStatiRiparazione);
    FG = new fx::ui::Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setSelectionMode(fx::ui::Grid::SelectionMode::ByRow);
    colonna->addWidget(FG, 1);
    cmdInserisci = pulsante(this, "cmdInserisci", "Nuovo");
    cmdModifica = pulsante(this, "cmdModifica", "Modifica");
    cmdElimina = pulsante(this, "cmdElimina", "Elimina");
    cmdChiudi = pulsante(this, "cmdChiudi", "Chiudi");
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(cmdInserisci);
    pulsanti->addWidget(cmdModifica);
    pulsanti->addWidget(cmdElimina);
    pulsanti->addStretch();
    pulsanti->addWidget(cmdChiudi);
    colonna->addLayout(pulsanti);
    connect(cmdInserisci, &QPushButton::clicked, this, &frmStatiRiparazione::cmdInserisci_Click);
    connect(cmdModifica, &QPushButton::clicked, this, &frmStatiRiparazione::cmdModifica_Click);
    connect(cmdElimina, &QPushButton::clicked, this, &frmStatiRiparazione::cmdElimina_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmStatiRiparazione::cmdChiudi_Click);
}

frmStatiRiparazione::~frmStatiRiparazione() = default;

void frmStatiRiparazione::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!caricato_) {
        caricato_ = true;
        Form_Load();
    }
}

void frmStatiRiparazione::done(int r)
{
    cn_.reset();
    caricato_ = false;
    QDialog::done(r);
}

void frmStatiRiparazione::Form_Load()
{
    try {
        cn_ = fx::db::Connection::open(Inizio::StrConnessioneDB);
        CaricaElencoStati();
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmStatiRiparazione::CaricaElencoStati()
{
    FG->fillFromRecordset(*cn_->openRecordset(QueryElencoStati()));
    FG->autoSize(1, FG->cols() - 1);
}

std::optional<TestiStato> frmStatiRiparazione::ChiediTesti(const QString& abbreviazione, const QString& descrizione)
{
    const std::optional<QString> breve =
        ChiediTesto(QStringLiteral("Abreviazione:"), QStringLiteral("Abreviazione"), abbreviazione);
    if (!breve)
        return std::nullopt;
    const std::optional<QString> stato = ChiediTesto(QStringLiteral("Descrizione Stato di Riparazione"),
                                                     QStringLiteral("Stato di Riparazione"), descrizione);
    if (!stato)
        return std::nullopt;
    return TagliaTestiStato(*breve, *stato);
}

void frmStatiRiparazione::cmdInserisci_Click()
{
    const std::optional<TestiStato> testi = ChiediTesti(QString(), QString());
    if (!testi)
        return;
    try {
        if (AbbreviazioneEsistente(*cn_, testi->DescrBreve)) {
            fx::ui::MsgBox(kDuplicato, fx::ui::OkOnly, QStringLiteral("Attenzione"));
            return;
        }
        InserisciStato(*cn_, *testi);
        CaricaElencoStati();
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmStatiRiparazione::cmdModifica_Click()
{
    const int riga = FG->row();
    if (riga < 1)
        return;
    const std::optional<TestiStato> testi = ChiediTesti(FG->textMatrix(riga, 2), FG->textMatrix(riga, 3));
    if (!testi)
        return;
    try {
        const int id = int(fx::italian::parseNumber(FG->textMatrix(riga, 1)).value_or(0));
        if (AbbreviazioneEsistente(*cn_, testi->DescrBreve, id)) {
            fx::ui::MsgBox(kDuplicato, fx::ui::OkOnly, QStringLiteral("Attenzione"));
            return;
        }
        ModificaStato(*cn_, id, *testi);
        FG->setTextMatrix(riga, 2, testi->DescrBreve);
        FG->setTextMatrix(riga, 3, testi->StatoRiparazione);
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmStatiRiparazione::cmdElimina_Click()
{
    const int riga = FG->row();
    if (riga < 1)
        return;
    try {
        const int id = int(fx::italian::parseNumber(FG->textMatrix(riga, 1)).value_or(0));
        if (!EliminaStato(*cn_, id)) {
            fx::ui::MsgBox(QStringLiteral("Impossibile eliminare lo stato in quanto risulta utilizzato nelle schede."),
                           fx::ui::Critical, QStringLiteral("Attenzione"));
            return;
        }
        FG->removeItem(riga);
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmStatiRiparazione::cmdChiudi_Click()
{
    reject();
}

} // namespace fx::frame
