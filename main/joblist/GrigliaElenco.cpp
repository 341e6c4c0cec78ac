#include "main/joblist/GrigliaElenco.h"

#include "main/joblist/StatoElenco.h"
#include "platform/db/Recordset.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Twips.h"
#include "shared/programma/Errori.h"

#include <QDate>
#include <QLabel>
#include <QWidget>

namespace fx::joblist {

namespace {

// Rows shown at once by a search; the rest follow in batches between window events.
constexpr int PrimaPagina = 500;
constexpr int Lotto = 2000;

} // namespace

GrigliaElenco::GrigliaElenco(QWidget* finestra, const StatoElenco& stato) : QObject(finestra), stato_(stato)
{
    FG = new ui::Grid(finestra);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setSelectionMode(ui::Grid::SelectionMode::ByRow);
    lblTotaleSchede = new QLabel(QStringLiteral("Elenco Schede"), finestra);
    lblTotaleSchede->setObjectName(QStringLiteral("lblTotaleSchede"));
    caricamento_.setInterval(0);
    connect(&caricamento_, &QTimer::timeout, this, &GrigliaElenco::caricaAltreRighe);
}

GrigliaElenco::~GrigliaElenco() = default;

void GrigliaElenco::mostra(std::unique_ptr<db::Recordset> righe)
{
    risultato_ = std::move(righe);
    const bool altre = FG->fillFromRecordset(*risultato_, PrimaPagina);
    MostraSiNo();
    FG->setSelectionMode(ui::Grid::SelectionMode::ByRow);
    FG->setEnabled(true);
    EvidenziaRighe(1, FG->rows() - 1);
    if (FG->rows() > 1) {
        FG->setRow(1);
        FG->setCol(2);
    }
    aggiornaTotale();
    FG->autoSize(0, FG->cols() - 1);
    NascondiColonne();
    if (altre)
        caricamento_.start();
    else
        fineCaricamento();
}

void GrigliaElenco::ricercaFallita(bool svuota)
{
    lasciaRighe();
    if (svuota)
        FG->setRows(1);
    FG->setEnabled(true);
}

void GrigliaElenco::lasciaRighe()
{
    // The rows' cursor is closed on the connection it came from, before that goes.
    caricamento_.stop();
    risultato_.reset();
}

void GrigliaElenco::caricaAltreRighe()
{
    // Stopped while the batch reads: a question about a silent server, or the error box,
    // must not start the next batch over the same rows.
    caricamento_.stop();
    try {
        leggiAltreRighe();
    } catch (const std::exception& e) {
        caricamentoFallito();
        frame::MostraErrore(e);
        return;
    }
    if (risultato_)
        caricamento_.start();
}

void GrigliaElenco::leggiAltreRighe()
{
    if (!risultato_)
        return;
    const int prima = FG->rows();
    const bool altre = FG->appendFromRecordset(*risultato_, Lotto);
    EvidenziaRighe(prima, FG->rows() - 1);
    aggiornaTotale();
    if (!altre)
        fineCaricamento();
}

void GrigliaElenco::caricamentoFallito()
{
    // A list cut short would pass for the whole search: like a failed search, it shows none.
    lasciaRighe();
    FG->setRows(1);
    aggiornaTotale();
}

void GrigliaElenco::fineCaricamento()
{
    lasciaRighe();
    emit elencoCompleto();
}

void GrigliaElenco::completaCaricamento()
{
    try {
        while (risultato_) leggiAltreRighe();
    } catch (...) {
        caricamentoFallito();
        throw;
    }
}

void GrigliaElenco::aggiornaTotale()
{
    lblTotaleSchede->setText(QStringLiteral("Schede elencate: ") + QString::number(FG->rows() - 1));
}

void GrigliaElenco::NascondiColonne()
{
    const ColonneElenco& colonne = stato_.colonne;
    for (int c : colonne.nascoste())
        if (c > 0 && c < FG->cols())
            FG->setColHidden(c, true);
    for (int c : {colonne.ColID, colonne.ColSms})
        if (c < FG->cols())
            FG->setColHidden(c, true);
}

void GrigliaElenco::MostraSiNo()
{
    // The yes/no columns (returned, under warranty...) show a check; their text stays "-1"/"0".
    for (int i = 0; i < risultato_->fieldCount() && i + 1 < FG->cols(); ++i)
        if (risultato_->fieldInfo(i).kind == db::ColumnKind::Bit)
            FG->setColDataType(i + 1, ui::Grid::ColumnType::Boolean);
}

void GrigliaElenco::EvidenziaRighe(int primaRiga, int ultimaRiga)
{
    const ImpostazioniElenco& impostazioni = stato_.impostazioni;
    const ColonneElenco& col = stato_.colonne;
    if (!colorazioneAttiva(impostazioni))
        return;
    const int colonne = FG->cols();
    const auto dentro = [&](int c) { return c > 0 && c < colonne; };
    const auto cella = [&](int r, int c) { return dentro(c) ? FG->textMatrix(r, c) : QString(); };
    const QDate oggi = QDate::currentDate();
    // Neighbouring rows of one colour (the list runs by date) are coloured together.
    const auto colora = [this](int da, int a, int c1, int c2, std::optional<std::uint32_t> colore) {
        if (colore && da <= a)
            FG->setCellBackColor(da, c1, a, c2, *colore);
    };
    std::optional<std::uint32_t> etaInCorso, smsInCorso;
    int inizioEta = primaRiga, inizioSms = primaRiga;
    for (int r = primaRiga; r <= ultimaRiga; ++r) {
        std::optional<std::uint32_t> eta;
        if (cella(r, col.ColStato) != QLatin1String("RIPARATO") && cella(r, col.ColRiconsegnato) != QLatin1String("-1")) {
            // The intake date as the recordset typed it, not read back from its text.
            const int colData = col.ColDataIngresso;
            if (const std::optional<QDate> ingresso = dentro(colData) ? FG->cellDate(r, colData) : std::nullopt)
                eta = coloreEta(*ingresso, oggi, impostazioni);
        }
        const std::optional<std::uint32_t> sms
            = italian::isNumeric(cella(r, col.ColSms)) ? std::optional<std::uint32_t>(ColoreSms) : std::nullopt;
        if (eta != etaInCorso) {
            colora(inizioEta, r - 1, col.ColID, colonne - 1, etaInCorso);
            etaInCorso = eta;
            inizioEta = r;
        }
        if (sms != smsInCorso) {
            colora(inizioSms, r - 1, 0, 0, smsInCorso);
            smsInCorso = sms;
            inizioSms = r;
        }
    }
    colora(inizioEta, ultimaRiga, col.ColID, colonne - 1, etaInCorso);
    colora(inizioSms, ultimaRiga, 0, 0, smsInCorso);
}

void GrigliaElenco::aggiornaRiga(int riga, db::Recordset& rs)
{
    if (rs.eof() || riga >= FG->rows())
        return;
    FG->setRow(riga);
    FG->removeItem(riga);
    FG->addItem(QString(), riga);
    // Cell by cell: a value holding a tab or a line break stays in its own cell.
    for (int i = 0; i < rs.fieldCount() && i + 1 < FG->cols(); ++i) FG->setTextMatrix(riga, i + 1, italian::text(rs.value(i)));
    FG->setRow(riga);
}

void GrigliaElenco::larghezzeColonne()
{
    const ColonneElenco& c = stato_.colonne;
    const int larghezza = ui::widthTwips(FG);
    const auto imposta = [this](int col, int twips) {
        if (col > 0 && col < FG->cols() && !FG->colHidden(col))
            FG->setColWidth(col, twips);
    };
    imposta(c.ColNumeroScheda, 600);
    imposta(c.ColDataIngresso, 1100);
    imposta(c.ColDataRiparazione, 1100);
    imposta(c.ColStato, 1200);
    imposta(c.ColRiconsegnato, 1100);
    imposta(c.ColMarca, qRound(larghezza * 0.09));
    imposta(c.ColModello, qRound(larghezza * 0.12));
    imposta(c.ColSeriale, qRound(larghezza * 0.12));
    imposta(c.ColCommittente, qRound(larghezza * 0.14));
}

} // namespace fx::joblist
