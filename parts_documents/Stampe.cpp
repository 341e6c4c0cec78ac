#include "parts_documents/Stampe.h"

#include "platform/types/ItalianFormat.h"

#include <QDateTime>

namespace fx::documenti {

using namespace fx::report;

FontSpec Tahoma(double size, bool bold)
{
    return FontSpec{QStringLiteral("Tahoma"), size, bold};
}

void piedeDiPagina(Report& r)
{
    Section& piede = r.pageFooter();
    piede.height = 500;
    piede.addLine(QStringLiteral("Line1"), 0, 45, r.printWidth, 45);
    const FontSpec font = Tahoma(8.5);
    piede.addLabel(QStringLiteral("lblPag"), 0, 150, 420, 255, QStringLiteral("Pag.")).font = font;
    Field& pagina = piede.addField(QStringLiteral("fldPagina"), 420, 150, 450, 255);
    pagina.special = Field::Special::PageNumber;
    pagina.font = font;
    pagina.alignment = Alignment::Right;
    piede.addLabel(QStringLiteral("lblBarra"), 900, 150, 120, 255, QStringLiteral("/")).font = font;
    Field& pagine = piede.addField(QStringLiteral("fldPagine"), 1020, 150, 450, 255);
    pagine.special = Field::Special::PageCount;
    pagine.font = font;
    Label& ora = piede.addLabel(
        QStringLiteral("lblDataOraStampa"), r.printWidth - 4500, 150, 4500, 255, QStringLiteral("data e ora della stampa"));
    ora.font = font;
    ora.alignment = Alignment::Right;
}

void dataOraStampa(Report& r, const QString& prefisso)
{
    r.control<Label>(QStringLiteral("lblDataOraStampa")).text = prefisso + italian::text(Value(QDateTime::currentDateTime()));
}

void colonne(Section& testata, Twips alto, Section& dettaglio, Twips altoDettaglio, std::initializer_list<ColonnaStampa> c)
{
    for (const ColonnaStampa& col : c) {
        Label& l = testata.addLabel(QStringLiteral("lbl") + QString::fromLatin1(col.campo).mid(3), col.sinistra, alto,
            col.larghezza, 255, QString::fromUtf8(col.intestazione));
        l.font = Tahoma(8, true);
        l.wordWrap = false;
        Field& f = dettaglio.addField(QString::fromLatin1(col.campo), col.sinistra, altoDettaglio, col.larghezza, 250,
            QString::fromLatin1(col.colonnaDati), QString::fromLatin1(col.formato));
        f.font = Tahoma(8);
        f.wordWrap = false;
        if (col.aDestra) {
            l.alignment = Alignment::Right;
            f.alignment = Alignment::Right;
        }
    }
}

} // namespace fx::documenti
