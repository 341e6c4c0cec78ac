/*
 * Adds to the common receipt layout the controls of this receipt and fills them from the card. The
 * constructor places them once in the detail section, in twips; formattaRicevuta later finds them
 * by name and sets their text, ticks and visibility. The names must therefore agree in both
 * places.
 */
#include "receipts/Modulo_Accettazione1/rptAccettazione1.h"

#include "main/cardprints/SchedaStampata.h"

namespace fx::receipts {

using namespace fx::report;

rptAccettazione1::rptAccettazione1(db::Connection& conn, QString cartellaProgramma)
    : rptRicevuta(Tipo::Accettazione, conn, std::move(cartellaProgramma))
{
    Section& d = detail();
    etichetta(d, QStringLiteral("Label37"), 7087, 2400, 900, 213, QStringLiteral("Garanzia"));
    // One loop places both pairs, and left picks the row: 7937 and 8575 are above 5000 and go
    // beside "Garanzia" at 2339, while 1701 and 2339 go beside "Effettuare Preventivo:" at 5528.
    for (const auto& [nome, left, testo] : {std::tuple{"chkGaranziaSI", 7937, "SI"}, std::tuple{"chkGaranziaNO", 8575, "NO"},
             std::tuple{"chkPreventivoSI", 1701, "SI"}, std::tuple{"chkPreventivoNO", 2339, "NO"}})
        d.addCheckBox(QString::fromLatin1(nome), left, left > 5000 ? 2339 : 5528, 567, 283, QString::fromLatin1(testo)).font.size
            = 7.5;
    // This text is a placeholder: formattaRicevuta replaces it, or clears it when there is no
    // warranty.
    campo(d, QStringLiteral("fldRiferimentoGaranzia"), 7087, 2622, 2834, 213).text = QStringLiteral("Riferimento Garanzia");
    etichetta(d, QStringLiteral("Label35"), 0, 5598, 1630, 213, QStringLiteral("Effettuare Preventivo:"));
    // Each amount, right-aligned, ends a gap before the next caption (the last at the rules'
    // right end), so that even five-digit amounts keep clear of it; the captions stay put.
    constexpr Twips Spazio = 85;
    etichetta(d, QStringLiteral("Labelpreventivo"), 5102, 5598, 851, 213, QStringLiteral("Preventivo:"));
    // The width is the next caption's left less the gap and the field's own left: 6803 - 85 - 5953
    // = 765 twips.
    campoImporto(d, QStringLiteral("fldPreventivo"), 5953, 5598, 6803 - Spazio - 5953, 213);
    etichetta(d, QStringLiteral("lblAcconto"), 6803, 5598, 780, 213, QStringLiteral("Acconto:"));
    campoImporto(d, QStringLiteral("fldAccontoRiparazione"), 7583, 5598, 8504 - Spazio - 7583, 213);
    etichetta(d, QStringLiteral("Label23"), 8504, 5598, 638, 213, QStringLiteral("Costo:"));
    campoImporto(d, QStringLiteral("fldCostoAddebitato"), 9071, 5598, 10276 - 9071, 213);
    d.addLine(QStringLiteral("Line2"), 0, 4039, 10276, 4039);
    d.addLine(QStringLiteral("Line4"), 0, 5031, 10276, 5031);
    d.addLine(QStringLiteral("Line3"), 7228, 8079, 10346, 8079);
}

void rptAccettazione1::formattaRicevuta()
{
    using namespace fx::joblist;
    // These return references, so assigning through them changes the report's own controls.
    auto fld = [this](const char* n) -> Field& { return control<Field>(QString::fromLatin1(n)); };
    auto chk = [this](const char* n) -> CheckBox& { return control<CheckBox>(QString::fromLatin1(n)); };
    auto col = [this](const char* n) { return field(QString::fromLatin1(n)); };

    const bool garanzia = col("isInGaranzia").toBool();
    chk("chkGaranziaSI").checked = garanzia;
    chk("chkGaranziaNO").checked = !garanzia;
    fld("fldRiferimentoGaranzia").text
        = garanzia ? documentoAcquisto(col("TipoDocAcquisto"), col("NumeroDocAcquisto"), col("DataDocAcquisto")) : QString();

    const Currency preventivo = importoOZero(col("CostoPreventivo"));
    const Currency acconto = importoOZero(col("AccontoRiparazione"));
    auto euro = [](Currency c) { return QStringLiteral("€ ") + importo(Value(c)); };
    scriviImporto(fld("fldPreventivo"), euro(preventivo));
    scriviImporto(fld("fldAccontoRiparazione"), euro(acconto));
    // A deposit above the estimate prints as a negative balance: 0 - 20 gives "€ -20,00".
    scriviImporto(fld("fldCostoAddebitato"), euro(preventivo - acconto)); // the balance still due
    const bool conPreventivo = preventivo != Currency();
    // Both are set on each call, so a card with an estimate shows again what an earlier one hid.
    // The deposit and the balance print even at zero.
    control<Label>(QStringLiteral("Labelpreventivo")).visible = conPreventivo;
    fld("fldPreventivo").visible = conPreventivo;

    // Like the warranty boxes, "NO" is ticked when no estimate is asked for.
    const bool fare = col("IsFarePreventivo").toBool();
    chk("chkPreventivoSI").checked = fare;
    chk("chkPreventivoNO").checked = !fare;
}

} // namespace fx::receipts
