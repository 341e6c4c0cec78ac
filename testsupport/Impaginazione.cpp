#include "testsupport/Impaginazione.h"

#include "platform/ui/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

namespace fx::test {

namespace {

void assesta()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

int caratteriDi(const QWidget* w)
{
    const QVariant dichiarati = w->property(ui::kCharsProperty);
    if (dichiarati.isValid())
        return dichiarati.toInt();
    if (const auto* e = qobject_cast<const QLineEdit*>(w); e && e->maxLength() < 32767)
        return std::min(e->maxLength(), ui::kFreeTextChars);
    return ui::kFreeTextChars;
}

QString nomeDi(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

void controllaVista(QWidget* finestra, const QString& vista, QStringList& problemi)
{
    assesta();
    for (QWidget* w : finestra->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(finestra))
            continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
            if (qobject_cast<QComboBox*>(w->parentWidget()))
                continue; // the box inside an editable list
            const auto contenuto = ui::Content(w->property(ui::kContentProperty).toInt());
            const int basta = ui::widthFor(w, caratteriDi(w), contenuto) * 6 / 5 + 24;
            if (w->width() > basta)
                problemi
                    << QStringLiteral("%1 (%2): larga %3 px, ne bastano %4").arg(vista, nomeDi(w)).arg(w->width()).arg(basta);
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            const int basta = std::max(b->sizeHint().width() * 2, b->sizeHint().width() + 80);
            if (b->width() > basta)
                problemi << QStringLiteral("%1 (%2): pulsante largo %3 px, ne bastano %4")
                                .arg(vista, nomeDi(b))
                                .arg(b->width())
                                .arg(basta);
        } else if (auto* s = qobject_cast<QScrollArea*>(w)) {
            if (s->verticalScrollBar()->maximum() > 0 || s->horizontalScrollBar()->maximum() > 0)
                problemi << QStringLiteral("%1 (%2): la pagina scorre").arg(vista, nomeDi(s));
        }
    }
    QDir().mkpath(QStringLiteral("impaginazione"));
    finestra->grab().save(QStringLiteral("impaginazione/%1.png").arg(vista));
}

} // namespace

QStringList problemiImpaginazione(QWidget* finestra, const QString& nome)
{
    QStringList problemi;
    finestra->ensurePolished();
    const QSize minima = finestra->minimumSizeHint().expandedTo(finestra->minimumSize());
    if (minima.width() > LarghezzaSchermo || minima.height() > AltezzaSchermo)
        problemi << QStringLiteral("%1: dimensione minima %2×%3, oltre lo schermo %4×%5")
                        .arg(nome)
                        .arg(minima.width())
                        .arg(minima.height())
                        .arg(LarghezzaSchermo)
                        .arg(AltezzaSchermo);
    QSize apertura = finestra->testAttribute(Qt::WA_Resized) ? finestra->size() : finestra->sizeHint();
    apertura = apertura.boundedTo(QSize(LarghezzaSchermo, AltezzaSchermo)).expandedTo(minima);
    finestra->resize(apertura);
    finestra->show();

    controllaVista(finestra, nome, problemi);
    int n = 0;
    for (QTabWidget* schede : finestra->findChildren<QTabWidget*>()) {
        const int corrente = schede->currentIndex();
        for (int i = 0; i < schede->count(); ++i) {
            if (!schede->isTabVisible(i) || !schede->isTabEnabled(i))
                continue;
            schede->setCurrentIndex(i);
            controllaVista(
                finestra, QStringLiteral("%1_%2%3").arg(nome).arg(n ? QString::number(n) + u'_' : QString()).arg(i), problemi);
        }
        schede->setCurrentIndex(corrente);
        ++n;
    }
    finestra->hide();
    return problemi;
}

} // namespace fx::test
