#include "testsupport/StampeTagliate.h"

#include "platform/report/CutTexts.h"
#include "platform/report/Output.h"
#include "platform/report/Render.h"

#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace fx::test {

namespace {

struct Parola {
    QString testo;
    QRectF riquadro; // points from the page's top left corner
};

QString testoHtml(QString t)
{
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    return t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The words of every page as pdftotext -bbox prints them.
std::vector<std::vector<Parola>> paroleDelPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext -bbox non legge " << pdf.toStdString();
        return {};
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression elemento(QString::fromLatin1(
        "<page\\b|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<std::vector<Parola>> pagine;
    for (auto it = elemento.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            pagine.emplace_back();
            continue;
        }
        if (pagine.empty())
            continue;
        const QPointF alto(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF basso(m.captured(3).toDouble(), m.captured(4).toDouble());
        // The ligatures the text layout puts in ("ff") are read back as their letters.
        pagine.back().push_back({testoHtml(m.captured(5)).normalized(QString::NormalizationForm_KC), QRectF(alto, basso)});
    }
    return pagine;
}

// Whether a word of a text shows inside the box: a word of the PDF that is the word, whole in
// the box, or one pdftotext glued together from texts printed close beside each other ("1/1"
// of a page footer's number, bar and count) that holds it where the box stands: the part's
// place estimated by sharing the word's width out by characters, its middle in the box.
bool dentro(const Parola& w, const QString& parola, const QRectF& riquadro)
{
    if (w.testo == parola)
        return riquadro.contains(w.riquadro);
    const qsizetype i = w.testo.indexOf(parola);
    if (i < 0 || w.riquadro.top() < riquadro.top() || w.riquadro.bottom() > riquadro.bottom())
        return false;
    const double carattere = w.riquadro.width() / double(w.testo.size());
    const double mezzo = w.riquadro.left() + carattere * (double(i) + double(parola.size()) / 2);
    return mezzo >= riquadro.left() && mezzo <= riquadro.right();
}

QString nomeDi(int pagina, const QString& controllo)
{
    return QStringLiteral("pagina %1, %2").arg(pagina + 1).arg(controllo.isEmpty() ? QStringLiteral("(senza nome)") : controllo);
}

QRectF inPunti(const QRectF& twip)
{
    return QRectF(twip.left() / report::TwipsPerPoint, twip.top() / report::TwipsPerPoint, twip.width() / report::TwipsPerPoint,
        twip.height() / report::TwipsPerPoint);
}

// Where a text's words may lie in the PDF: its box, and past it as far as its lines run, clipped
// or not (pdftotext reads the words a box clips away as well), with a glyph's room around.
QRectF portata(const report::PageItem& item)
{
    const double oltre = item.wordWrap ? 0 : std::max(0.0, report::textWidth(item.text, item.font) - item.rect.width());
    const double sotto
        = std::max(0.0, report::textHeight(item.text, item.font, item.rect.width(), item.wordWrap) - item.rect.height());
    return inPunti(item.rect.adjusted(-oltre, 0, oltre, sotto)).adjusted(-3, -3, 3, 3);
}

// The strings the PDF draws over one another. The texts are written again on the pages of a
// second PDF, each page holding texts whose reach (portata) lies apart, so that each word read
// back is of the one text whose reach holds it: its words' boxes are where that text is drawn
// (what its box clips away left out). Two texts of a page whose words cross by more than the
// room a glyph's box leaves around its ink (the font's line gap above and below, a little at
// the sides) are named.
QStringList disegnatiSopra(const report::Document& documento, const QString& pdf)
{
    report::Document separati;
    separati.page = documento.page;
    std::vector<std::pair<int, const report::PageItem*>> autori;
    std::vector<QRectF> portate;
    std::vector<std::vector<size_t>> diPagina; // the texts on each page of the second PDF
    for (int p = 0; p < documento.pageCount(); ++p) {
        const size_t prima = separati.pages.size();
        for (const report::PageItem& item : documento.pages[size_t(p)].items) {
            if (item.kind != report::PageItem::Kind::Text || item.text.isEmpty() || item.pageCount)
                continue;
            const size_t i = autori.size();
            autori.emplace_back(p, &item);
            portate.push_back(portata(item));
            size_t pagina = prima;
            while (pagina < separati.pages.size() && std::any_of(diPagina[pagina].begin(), diPagina[pagina].end(), [&](size_t j) {
                return portate[j].intersects(portate[i]);
            }))
                ++pagina;
            if (pagina == separati.pages.size()) {
                separati.pages.emplace_back();
                diPagina.emplace_back();
            }
            separati.pages[pagina].items.push_back(item);
            diPagina[pagina].push_back(i);
        }
    }
    if (autori.empty())
        return {};
    report::writePdf(separati, pdf);
    const auto pagine = paroleDelPdf(pdf);
    if (pagine.size() != separati.pages.size())
        return {QStringLiteral("il PDF dei testi separati ha %1 pagine, non %2").arg(pagine.size()).arg(separati.pages.size())};
    struct Disegnata {
        QString testo;
        QRectF riquadro;
    };
    std::vector<std::vector<Disegnata>> disegnate(autori.size());
    std::vector<QRectF> inTutto(autori.size()); // the words of each text together
    for (size_t pagina = 0; pagina < pagine.size(); ++pagina)
        for (const Parola& w : pagine[pagina]) {
            const auto i = std::find_if(diPagina[pagina].begin(), diPagina[pagina].end(),
                [&](size_t j) { return portate[j].contains(w.riquadro.center()); });
            if (i == diPagina[pagina].end())
                continue;
            const report::PageItem& item = *autori[*i].second;
            const QRectF r = (item.clip ? w.riquadro.intersected(inPunti(item.rect)) : w.riquadro).adjusted(0.5, 1.5, -0.5, -1.5);
            if (r.width() > 0 && r.height() > 0) {
                disegnate[*i].push_back({w.testo, r});
                inTutto[*i] |= r;
            }
        }
    QStringList sopra;
    for (size_t i = 0; i < autori.size(); ++i)
        for (size_t j = i + 1; j < autori.size() && autori[j].first == autori[i].first; ++j) {
            if (inTutto[i].intersected(inTutto[j]).isEmpty())
                continue;
            const auto incrocio = [&]() -> std::pair<const Disegnata*, const Disegnata*> {
                for (const Disegnata& a : disegnate[i])
                    for (const Disegnata& b : disegnate[j])
                        if (!a.riquadro.intersected(b.riquadro).isEmpty())
                            return {&a, &b};
                return {nullptr, nullptr};
            }();
            if (incrocio.first)
                sopra << QStringLiteral("%1 sopra %2: \"%3\" e \"%4\" disegnati uno sull'altro nel PDF")
                             .arg(nomeDi(autori[i].first, autori[i].second->control), autori[j].second->control,
                                 incrocio.first->testo, incrocio.second->testo);
        }
    return sopra;
}

} // namespace

QStringList testiTagliati(const report::Document& documento, const QString& pdf)
{
    QStringList tagliati;
    for (const report::CutText& t : report::cutTexts(documento))
        tagliati << (t.into.isEmpty() ? QStringLiteral("%1: \"%2\" mostra \"%3\"").arg(nomeDi(t.page, t.control), t.text, t.shown)
                                      : QStringLiteral("%1: \"%2\" arriva su %3").arg(nomeDi(t.page, t.control), t.text, t.into));

    for (const report::OverlappingBoxes& o : report::overlappingBoxes(documento))
        tagliati << QStringLiteral("%1: disegnato sopra %2 (da %3, %4 a %5, %6 twip)")
                        .arg(nomeDi(o.page, o.first), o.second.isEmpty() ? QStringLiteral("(sfondo della banda)") : o.second)
                        .arg(o.where.left())
                        .arg(o.where.top())
                        .arg(o.where.right())
                        .arg(o.where.bottom());

    report::writePdf(documento, pdf);
    const auto pagine = paroleDelPdf(pdf);
    if (int(pagine.size()) != documento.pageCount()) {
        tagliati << QStringLiteral("il PDF ha %1 pagine, il documento %2").arg(pagine.size()).arg(documento.pageCount());
        return tagliati;
    }
    // A glyph's box as pdftotext gives it may pass the text's box by a little (accents, the
    // font's line gap): a point and a half.
    constexpr double Margine = 1.5;
    for (int p = 0; p < documento.pageCount(); ++p)
        for (const report::PageItem& item : documento.pages[size_t(p)].items) {
            if (item.kind != report::PageItem::Kind::Text || !item.clip || item.pageCount)
                continue;
            const QRectF riquadro = inPunti(item.rect);
            const QRectF conMargine = riquadro.adjusted(-Margine, -Margine, Margine, Margine);
            QStringList mancanti;
            const QString testo = item.text.normalized(QString::NormalizationForm_KC);
            for (const QString& parola : testo.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                const bool stampata = std::any_of(pagine[size_t(p)].begin(), pagine[size_t(p)].end(),
                    [&](const Parola& w) { return dentro(w, parola, conMargine); });
                if (!stampata)
                    mancanti << parola;
            }
            if (!mancanti.isEmpty())
                tagliati << QStringLiteral("%1: \"%2\" non ha nel suo riquadro del PDF: %3")
                                .arg(nomeDi(p, item.control), item.text, mancanti.join(u' '));
        }
    return tagliati + disegnatiSopra(documento, pdf + QStringLiteral(".testi.pdf"));
}

std::set<std::string> controlliTagliati(const QStringList& tagliati)
{
    std::set<std::string> r;
    for (const QString& t : tagliati) r.insert(t.section(u',', 1).section(u':', 0, 0).trimmed().toStdString());
    return r;
}

} // namespace fx::test
