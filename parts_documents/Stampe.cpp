/*
 * Lays out report columns: a description becomes a heading label in one band and a data field at
 * the same left edge in another, both in the shared font.
 */
#include "parts_documents/Stampe.h"

#include "platform/types/ItalianFormat.h"

#include <QDateTime>

namespace fx::documenti {

using namespace fx::report;

FontSpec Tahoma(double size, bool bold)
{
    return FontSpec{QStringLiteral("Tahoma"), size, bold};
}

void colonne(Section& testata, Twips alto, Section& dettaglio, Twips altoDettaglio, std::initializer_list<ColonnaStampa> c)
{
    for (const ColonnaStampa& col : c) {
        // The heading takes the field's name with its first three characters replaced: fldQta
        // gives lblQta. A name without such a prefix would lose part of itself.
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
