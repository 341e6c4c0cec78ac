#include "card_import/Avanzamento.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <algorithm>

namespace fx::cardimport {

namespace {

// Often enough for the window to answer at once, seldom enough to cost nothing.
constexpr qint64 IntervalloMs = 50;

const QString Percento = QStringLiteral("%p%");
const QString Controllo = QStringLiteral("Controllo del file: %p%");
const QString Preparazione = QStringLiteral("Preparazione della scrittura…");
const QString Scrittura = QStringLiteral("Scrittura delle schede: %p%");

// The width at which the bar shows the longest of its texts, at 100%, on one line: a bar in a
// row of buttons gets no more than it asks for.
int larghezzaPerITesti(const QProgressBar* barra)
{
    int testo = 0;
    for (const QString& t : {Percento, Controllo, Preparazione, Scrittura})
        testo = std::max(testo, barra->fontMetrics().horizontalAdvance(QString(t).replace(Percento, QStringLiteral("100%"))));
    QStyleOptionProgressBar opzioni;
    opzioni.initFrom(barra);
    opzioni.state |= QStyle::State_Horizontal;
    opzioni.textVisible = true;
    // A character's room at each end, as the style leaves none between its frame and the text.
    const int margine = 2 * barra->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    return barra->style()
        ->sizeFromContents(QStyle::CT_ProgressBar, &opzioni, QSize(testo + margine, barra->fontMetrics().height()), barra)
        .width();
}

} // namespace

BarraAvanzamento::BarraAvanzamento(QProgressBar* barra, QPushButton* pulsante, QObject* parent)
    : QObject(parent), barra_(barra), annulla_(pulsante)
{
    barra_->setMinimumWidth(larghezzaPerITesti(barra_));
    barra_->setVisible(false);
    annulla_->setVisible(false);
    connect(annulla_, &QPushButton::clicked, this, [this] { annulla(); });
}

Avanzamento BarraAvanzamento::inizia()
{
    inCorso_ = true;
    annullato_ = false;
    barra_->setRange(0, 1000);
    barra_->setValue(0);
    barra_->setFormat(Percento);
    barra_->setVisible(true);
    annulla_->setVisible(true);
    annulla_->setEnabled(true);
    ultimo_.start();
    QCoreApplication::processEvents();
    return [this](qsizetype fatte, qsizetype totale) { return passo(fatte, totale); };
}

InizioFase BarraAvanzamento::fasi()
{
    return [this](Fase f) {
        switch (f) {
        case Fase::Controllo:
            barra_->setFormat(Controllo);
            break;
        case Fase::Preparazione:
            barra_->setFormat(Preparazione);
            break;
        case Fase::Scrittura:
            barra_->setFormat(Scrittura);
            break;
        }
        barra_->setValue(0);
        QCoreApplication::processEvents();
    };
}

void BarraAvanzamento::fine()
{
    inCorso_ = false;
    barra_->setVisible(false);
    annulla_->setVisible(false);
}

bool BarraAvanzamento::passo(qsizetype fatte, qsizetype totale)
{
    // The first step shows at once that the run has started.
    if (fatte == 1 || fatte == totale || ultimo_.elapsed() >= IntervalloMs) {
        barra_->setValue(totale > 0 ? int(fatte * 1000 / totale) : 1000);
        QCoreApplication::processEvents();
        ultimo_.restart();
    }
    return !annullato_;
}

} // namespace fx::cardimport
