#include "card_import/Avanzamento.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>

namespace fx::cardimport {

namespace {

// Often enough for the window to answer at once, seldom enough to cost nothing.
constexpr qint64 IntervalloMs = 50;

} // namespace

BarraAvanzamento::BarraAvanzamento(QProgressBar* barra, QPushButton* pulsante, QObject* parent)
    : QObject(parent), barra_(barra), annulla_(pulsante)
{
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
    barra_->setFormat(QStringLiteral("%p%"));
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
            barra_->setFormat(QStringLiteral("Controllo del file: %p%"));
            break;
        case Fase::Preparazione:
            barra_->setFormat(QStringLiteral("Preparazione della scrittura…"));
            break;
        case Fase::Scrittura:
            barra_->setFormat(QStringLiteral("Scrittura delle schede: %p%"));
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
