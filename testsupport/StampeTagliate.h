#pragma once
// The print's counterpart of the windows' layout check (Impaginazione.h): the texts of a
// generated report that their boxes cut. A test prints a record with its texts and numbers
// at their full size and expects none where the layout gives them room.
#include <QString>
#include <QStringList>
#include <set>
#include <string>

namespace fx::report {
class Document;
}

namespace fx::test {

// Each cut text in words for a test's message ("pagina 1, lblSchedaManutenzione2: …"), from
// two sides: the report engine's own measure (report::cutTexts), and the PDF the document
// prints to, read back with pdftotext -bbox: a word of a text kept in its box that the page
// does not hold inside that box is cut. Boxes drawn one over another are named too
// (report::overlappingBoxes: "pagina 1, fldA: disegnato sopra lblB …"), and so are the texts
// whose strings the PDF draws one over another, read back word by word from a second PDF
// whose pages hold texts that lie apart (pdf + ".testi.pdf"), as the pair ("pagina 1, fldA
// sopra lblB: …"): a text cut in its box is named apart from one it is drawn over. Empty when
// every text shows whole in a box of its own. The PDF is written to pdf (kept for a look at it).
QStringList testiTagliati(const report::Document& documento, const QString& pdf);

// The controls a list of cut texts names ("fldA sopra lblB" for two drawn over each other),
// for a test that expects the boxes its layout fixes.
std::set<std::string> controlliTagliati(const QStringList& tagliati);

} // namespace fx::test
