#include "testsupport/Impaginazione.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/Twips.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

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

// The width of the widest item's text (up to the first 300 items).
int testoVoci(const QComboBox* c)
{
    int testo = 0;
    for (int i = 0; i < std::min(c->count(), 300); ++i)
        testo = std::max(testo, c->fontMetrics().horizontalAdvance(c->itemText(i)));
    return testo;
}

// The width a list needs to show its widest item whole.
int larghezzaVoci(const QComboBox* c)
{
    QStyleOptionComboBox opzione;
    opzione.initFrom(c);
    opzione.editable = c->isEditable();
    opzione.frame = c->hasFrame();
    const int testo = testoVoci(c);
    if (testo == 0)
        return 0;
    return c->style()->sizeFromContents(QStyle::CT_ComboBox, &opzione, QSize(testo, c->fontMetrics().height()), c).width();
}

// The letter of a caption's mnemonic ("&Salva": S), null when it has none.
QChar letteraAlt(const QString& testo)
{
    for (qsizetype i = 0; i + 1 < testo.size(); ++i) {
        if (testo[i] != u'&')
            continue;
        if (testo[i + 1] == u'&') {
            ++i;
            continue;
        }
        return testo[i + 1].toUpper();
    }
    return QChar();
}

// The Alt letters a person can press in the view, each with the captions that carry it.
QMap<QChar, QStringList> lettereAlt(QWidget* finestra)
{
    QMap<QChar, QStringList> lettere;
    const auto aggiungi = [&](const QString& testo) {
        const QChar l = letteraAlt(testo);
        if (!l.isNull())
            lettere[l] << testo;
    };
    for (QWidget* w : finestra->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(finestra))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            aggiungi(b->text());
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            aggiungi(l->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            aggiungi(g->title());
        else if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    aggiungi(t->tabText(i));
        } else if (auto* m = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : m->actions())
                if (a->isVisible())
                    aggiungi(a->text());
        }
    }
    return lettere;
}

// Headings or texts of a table cut while its columns leave room; yes/no values shown as
// "-1"/"0" instead of a check.
void controllaTabella(QTableView* t, const QString& vista, QStringList& problemi)
{
    QHeaderView* h = t->horizontalHeader();
    int occupata = 0;
    for (int s = 0; s < h->count(); ++s)
        if (!h->isSectionHidden(s))
            occupata += h->sectionSize(s);
    const int spazio = t->viewport()->width() - occupata;
    auto* griglia = qobject_cast<ui::Grid*>(t);
    const auto* modello = griglia ? dynamic_cast<const ui::GridModel*>(griglia->model()) : nullptr;
    for (int s = 0; s < h->count(); ++s) {
        if (h->isSectionHidden(s))
            continue;
        const QString titolo = t->model()->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
        const int serve
            = std::max(h->isHidden() ? 0 : h->sectionSizeHint(s), static_cast<QAbstractItemView*>(t)->sizeHintForColumn(s));
        // A column a few pixels wide is kept out of sight on purpose (an ID column).
        if (serve > h->sectionSize(s) && h->sectionSize(s) >= 8 && spazio > 2)
            problemi << QStringLiteral("%1 (%2): colonna \u00ab%3\u00bb tagliata, larga %4 px, ne servono %5, %6 px liberi")
                            .arg(vista, nomeDi(t), titolo)
                            .arg(h->sectionSize(s))
                            .arg(serve)
                            .arg(spazio);
        if (modello && griglia->colDataType(s + 1) != ui::Grid::ColumnType::Boolean) {
            for (int r = 1; r <= std::min(modello->gridRows() - 1, 500); ++r) {
                if (modello->isFlag(r, s + 1)) {
                    problemi << QStringLiteral("%1 (%2): colonna \u00ab%3\u00bb mostra s\u00ec/no come \u00ab%4\u00bb")
                                    .arg(vista, nomeDi(t), titolo, modello->text(r, s + 1));
                    break;
                }
            }
        }
    }
}

void controllaVista(QWidget* finestra, const QString& vista, QStringList& problemi, QSet<QChar>& lettereSegnalate)
{
    assesta();
    const QMap<QChar, QStringList> lettere = lettereAlt(finestra);
    for (auto l = lettere.cbegin(); l != lettere.cend(); ++l) {
        if (l->size() > 1 && !lettereSegnalate.contains(l.key())) {
            lettereSegnalate.insert(l.key());
            problemi << QStringLiteral("%1: Alt+%2 in %3").arg(vista, QString(l.key()), l->join(QStringLiteral(", ")));
        }
    }
    for (QWidget* w : finestra->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(finestra))
            continue;
        if (auto* t = qobject_cast<QTableView*>(w)) {
            controllaTabella(t, vista, problemi);
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
            if (qobject_cast<QComboBox*>(w->parentWidget()))
                continue; // the box inside an editable list
            const auto contenuto = ui::Content(w->property(ui::kContentProperty).toInt());
            int basta = ui::widthFor(w, caratteriDi(w), contenuto) * 6 / 5 + 24;
            if (auto* c = qobject_cast<QComboBox*>(w)) {
                const int voci = larghezzaVoci(c);
                if (c->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon && c->count() > 0) {
                    // A list given a width in characters shows its longer items in its popup,
                    // which has to show them whole.
                    c->showPopup();
                    assesta();
                    const int popup = c->view()->viewport()->width();
                    c->hidePopup();
                    if (const int testo = testoVoci(c); popup < testo)
                        problemi << QStringLiteral("%1 (%2): elenco aperto largo %3 px, le sue voci ne chiedono %4")
                                        .arg(vista, nomeDi(c))
                                        .arg(popup)
                                        .arg(testo);
                } else if (voci > c->width() + 2)
                    problemi << QStringLiteral("%1 (%2): lista larga %3 px, le sue voci ne chiedono %4")
                                    .arg(vista, nomeDi(c))
                                    .arg(c->width())
                                    .arg(voci);
                basta = std::max(basta, voci + 2);
            }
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

// A window stands in for the one that opens the checked window: away from the screen's
// centre, so that a window centred on the screen, or pinned to a corner, shows.
class Apertura : public QWidget {
public:
    explicit Apertura(const QWidget* finestra)
    {
        setObjectName(QStringLiteral("impaginazione_apertura"));
        const QRect schermo = finestra->screen()->availableGeometry();
        setGeometry(schermo.left() + schermo.width() / 2, schermo.top() + schermo.height() / 2, schermo.width() / 3,
            schermo.height() / 3);
        show();
        activateWindow();
        assesta();
    }
};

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
    // A window its code placed before showing it keeps its place (as one placed by
    // ui::centreOnScreen); any other opens centred on the window that opens it.
    bool daPosizionare = finestra->isWindow() && !finestra->isVisible() && !finestra->testAttribute(Qt::WA_Moved);
    {
        const Apertura chiApre(finestra);
        const bool apertaDaLei = QApplication::activeWindow() == &chiApre;
        finestra->show();
        assesta();
        // Or placed by its code as it showed (its Part centres it on the screen).
        daPosizionare = daPosizionare && !finestra->property(ui::kPlacedProperty).toBool();
        if (daPosizionare && !apertaDaLei)
            problemi << QStringLiteral("%1: la finestra che la apre non \u00e8 attiva").arg(nome);
        if (daPosizionare && apertaDaLei) {
            const QPoint atteso = ui::centredPosition(finestra, &chiApre);
            const QPoint aperta = finestra->frameGeometry().topLeft();
            if ((aperta - atteso).manhattanLength() > 4)
                problemi << QStringLiteral("%1: si apre in %2,%3, non al centro della finestra che la apre (%4,%5)")
                                .arg(nome)
                                .arg(aperta.x())
                                .arg(aperta.y())
                                .arg(atteso.x())
                                .arg(atteso.y());
        }
    }

    QSet<QChar> lettere;
    controllaVista(finestra, nome, problemi, lettere);
    int n = 0;
    for (QTabWidget* schede : finestra->findChildren<QTabWidget*>()) {
        const int corrente = schede->currentIndex();
        for (int i = 0; i < schede->count(); ++i) {
            if (!schede->isTabVisible(i) || !schede->isTabEnabled(i))
                continue;
            schede->setCurrentIndex(i);
            controllaVista(finestra, QStringLiteral("%1_%2%3").arg(nome).arg(n ? QString::number(n) + u'_' : QString()).arg(i),
                problemi, lettere);
        }
        schede->setCurrentIndex(corrente);
        ++n;
    }
    finestra->hide();
    return problemi;
}

} // namespace fx::test
