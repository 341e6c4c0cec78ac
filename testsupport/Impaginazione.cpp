#include "testsupport/Impaginazione.h"

#include "platform/ui/BoxLimit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/TitleBar.h"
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
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <cmath>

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
    if (const auto* e = qobject_cast<const QLineEdit*>(w); e && ui::maxLength(e) < 32767)
        return std::min(ui::maxLength(e), ui::kFreeTextChars);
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

// A column narrower than this is one the grid keeps as given, never widened into the room.
constexpr int kStriscia = 8;

// Whether a cell shows anything: a text, a check or a picture.
bool cellaPiena(const QModelIndex& i)
{
    return !i.data(Qt::DisplayRole).toString().isEmpty() || i.data(Qt::CheckStateRole).isValid()
        || i.data(Qt::DecorationRole).isValid();
}

// The width a cell's text needs in a table, as its delegate draws it (its grid line aside).
int larghezzaCella(const QTableView* t, const QModelIndex& i)
{
    return t->sizeHintForIndex(i).width() + (t->showGrid() ? 1 : 0);
}

// Headings or texts of a table cut while it has room (room its columns leave, or a column
// that shows nothing on the rows in view, wider than its heading); yes/no values shown as
// "-1"/"0" instead of a check.
void controllaTabella(QTableView* t, const QString& vista, QStringList& problemi)
{
    QHeaderView* h = t->horizontalHeader();
    const int prima = std::max(0, t->rowAt(0));
    const int fondo = t->rowAt(t->viewport()->height() - 1);
    const int ultima = fondo < 0 ? t->model()->rowCount() - 1 : fondo;
    // Per column, the room it leaves: a column that shows nothing on the rows in view needs
    // no more than its heading.
    std::vector<int> cedibile(std::size_t(h->count()), 0);
    int occupata = 0, cedute = 0;
    for (int s = 0; s < h->count(); ++s) {
        if (h->isSectionHidden(s))
            continue;
        occupata += h->sectionSize(s);
        bool vuota = ultima >= prima;
        for (int r = prima; r <= ultima && vuota; ++r) vuota = !cellaPiena(t->model()->index(r, s));
        if (vuota)
            cedibile[std::size_t(s)] = std::max(0, h->sectionSize(s) - (h->isHidden() ? 0 : h->sectionSizeHint(s)));
        cedute += cedibile[std::size_t(s)];
    }
    const int libero = t->viewport()->width() - occupata;
    const int margini = 2 * t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    auto* griglia = qobject_cast<ui::Grid*>(t);
    const auto* modello = griglia ? dynamic_cast<const ui::GridModel*>(griglia->model()) : nullptr;
    for (int s = 0; s < h->count(); ++s) {
        if (h->isSectionHidden(s))
            continue;
        const QString titolo = t->model()->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
        int serve = std::max(h->isHidden() ? 0 : h->sectionSizeHint(s), static_cast<QAbstractItemView*>(t)->sizeHintForColumn(s));
        QString tagliato;
        for (int r = prima; r <= ultima; ++r) {
            const QModelIndex i = t->model()->index(r, s);
            if (const int cella = larghezzaCella(t, i); cella > h->sectionSize(s)) {
                if (tagliato.isEmpty())
                    tagliato = i.data(Qt::DisplayRole).toString();
                serve = std::max(serve, cella);
            }
        }
        const int spazio = libero + cedute - cedibile[std::size_t(s)];
        // A column no wider than the header's margins shows nothing of its heading: it is kept
        // out of sight on purpose. One a few pixels wider shows pieces of its heading and texts,
        // whatever room the others leave: the grid widens no such column into it.
        const int larga = h->sectionSize(s);
        const bool striscia = larga < kStriscia;
        if (serve > larga && larga > margini && (spazio > 2 || striscia))
            problemi << QStringLiteral("%1 (%2): colonna \u00ab%3\u00bb tagliata%7, larga %4 px, ne servono %5, %6 px liberi")
                            .arg(vista, nomeDi(t), titolo)
                            .arg(h->sectionSize(s))
                            .arg(serve)
                            .arg(spazio)
                            .arg(tagliato.isEmpty() ? QString() : QStringLiteral(" (\u00ab%1\u00bb)").arg(tagliato));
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

// A label's text cut: wider than the label on a line of its own, or, word-wrapped, a word wider
// than the label or more lines than its height holds.
void controllaEtichetta(const QLabel* l, const QString& vista, QStringList& problemi)
{
    if (l->text().isEmpty() || !l->pixmap().isNull() || l->movie())
        return;
    // The indent stands on the side the text is aligned to; a label that sets none has half an
    // "x" of it inside a frame.
    const int rientro = l->indent() >= 0 ? l->indent() : (l->frameWidth() > 0 ? l->fontMetrics().horizontalAdvance(u'x') / 2 : 0);
    const int m = l->margin();
    const QRect area = l->contentsRect().adjusted(m + rientro, m, -m, -m);
    QSize serve;
    const bool ricco = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    if (ricco) {
        QTextDocument d;
        d.setDocumentMargin(0);
        d.setDefaultFont(l->font());
        d.setHtml(l->text());
        if (l->wordWrap())
            d.setTextWidth(area.width());
        serve = QSize(int(std::ceil(d.idealWidth())), int(std::ceil(d.size().height())));
    } else {
        const int segni = l->buddy() ? Qt::TextShowMnemonic : 0;
        serve = l->fontMetrics()
                    .boundingRect(QRect(area.topLeft(), QSize(area.width(), 1 << 20)),
                        segni | (l->wordWrap() ? Qt::TextWordWrap : 0), l->text())
                    .size();
    }
    if (serve.width() > area.width() + 1 || serve.height() > area.height() + 1)
        problemi << QStringLiteral("%1 (%2): testo \u00ab%3\u00bb tagliato, spazio %4\u00d7%5 px, ne servono %6\u00d7%7")
                        .arg(vista, nomeDi(l), l->text())
                        .arg(area.width())
                        .arg(area.height())
                        .arg(serve.width())
                        .arg(serve.height());
}

// The room a box gives its text: what the style leaves inside its frame, its text margins and
// the box's own margin aside (a text as wide as the room scrolls by the cursor's pixel alone,
// its characters whole).
int spazioTestoBox(const QLineEdit* e)
{
    QStyleOptionFrame opzione;
    opzione.initFrom(e);
    opzione.rect = e->rect();
    opzione.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opzione, e) : 0;
    opzione.features = QStyleOptionFrame::None;
    const QRect contenuto = e->style()->subElementRect(QStyle::SE_LineEditContents, &opzione, e);
    const QMargins m = e->textMargins();
    constexpr int margineBox = 2; // QLineEdit's own, on each side
    return contenuto.width() - m.left() - m.right() - 2 * margineBox;
}

// A box with a fixed width (a limit of up to 20 characters, see ui::sized) shows all the
// characters its limit lets in, of the kind it holds at its font: digits for a number, an
// amount, a date or a postcode, capitals for a code; a text as many digits or average
// characters, whichever are wider (a weight, a barcode, a phone number are typed in text
// boxes). A longer limit is a free text that scrolls in a box sized by its column.
void controllaCaratteri(const QLineEdit* e, const QString& vista, QStringList& problemi)
{
    const int limite = ui::maxLength(e);
    if (limite <= 0 || limite > 20)
        return;
    const QFontMetrics fm(e->font());
    int cifra = 0;
    for (char16_t c = u'0'; c <= u'9'; ++c) cifra = std::max(cifra, fm.horizontalAdvance(QChar(c)));
    int serve = 0;
    switch (ui::Content(e->property(ui::kContentProperty).toInt())) {
    case ui::Content::Number:
    case ui::Content::Amount:
    case ui::Content::Date:
        serve = cifra * limite;
        break;
    case ui::Content::Code:
        serve = fm.horizontalAdvance(QString(limite, u'N'));
        break;
    case ui::Content::Text:
        serve = std::max(cifra, fm.averageCharWidth()) * limite;
        break;
    }
    if (const int spazio = spazioTestoBox(e); serve > spazio)
        problemi << QStringLiteral("%1 (%2): casella stretta per i suoi %3 caratteri, %4 px per il testo, ne servono %5")
                        .arg(vista, nomeDi(e))
                        .arg(limite)
                        .arg(spazio)
                        .arg(serve);
}

// The title as the frame shows it: elided when the frame is narrower than it needs.
void controllaTitolo(const QWidget* finestra, const QString& nome, QStringList& problemi)
{
    const int serve = ui::frameWidthForTitle(finestra);
    const int cornice = finestra->frameGeometry().width();
    if (serve > cornice) {
        QString titolo = finestra->windowTitle();
        titolo.replace(QStringLiteral("[*]"), finestra->isWindowModified() ? QStringLiteral("*") : QString());
        const QFontMetrics m(QApplication::font("QMdiSubWindowTitleBar"));
        const int testo = m.horizontalAdvance(titolo);
        problemi << QStringLiteral(
            "%1: titolo \u00ab%2\u00bb tagliato nella cornice (\u00ab%3\u00bb), larga %4 px, ne servono %5")
                        .arg(nome, titolo, m.elidedText(titolo, Qt::ElideMiddle, std::max(0, testo - (serve - cornice))))
                        .arg(cornice)
                        .arg(serve);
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
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            controllaEtichetta(l, vista, problemi);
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
            if (auto* e = qobject_cast<QLineEdit*>(w))
                controllaCaratteri(e, vista, problemi);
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

int spazioDelTesto(const QLineEdit* box)
{
    return spazioTestoBox(box);
}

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
    // A window already shown is seen as it stands, after what its use changed in it; one about
    // to open at the size it opens with.
    const bool mostrata = finestra->isVisible();
    const bool siApre = finestra->isWindow() && !mostrata;
    if (!mostrata) {
        QSize apertura = finestra->testAttribute(Qt::WA_Resized) ? finestra->size() : finestra->sizeHint();
        apertura = apertura.boundedTo(QSize(LarghezzaSchermo, AltezzaSchermo)).expandedTo(minima);
        finestra->resize(apertura);
    }
    // A window its code placed before showing it keeps its place (as one placed by
    // ui::centreOnScreen); any other opens centred on the window that opens it.
    bool daPosizionare = siApre && !finestra->testAttribute(Qt::WA_Moved);
    if (!mostrata) {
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
        if (siApre) {
            // Its frame inside the screen's available area, wherever the area can hold it.
            const QRect schermo = finestra->screen()->availableGeometry();
            const QRect cornice = finestra->frameGeometry() != finestra->geometry()
                ? finestra->frameGeometry()
                : finestra->geometry().adjusted(0, -finestra->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
            const bool fuori
                = (cornice.width() <= schermo.width() && (cornice.left() < schermo.left() || cornice.right() > schermo.right()))
                || (cornice.height() <= schermo.height()
                    && (cornice.top() < schermo.top() || cornice.bottom() > schermo.bottom()));
            if (fuori)
                problemi << QStringLiteral("%1: la cornice (%2,%3 %4\u00d7%5) esce dallo schermo (%6\u00d7%7)")
                                .arg(nome)
                                .arg(cornice.x())
                                .arg(cornice.y())
                                .arg(cornice.width())
                                .arg(cornice.height())
                                .arg(schermo.width())
                                .arg(schermo.height());
        }
    }

    if (finestra->isWindow())
        controllaTitolo(finestra, nome, problemi);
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
    if (!mostrata)
        finestra->hide();
    return problemi;
}

} // namespace fx::test
