/*
 * Checks the value, has libzint encode it into vector rectangles, and copies these into a shape
 * that no longer depends on the library's symbol. Any failure on the way gives null.
 */
#include "platform/report/Barcode.h"

#include <zint.h>

namespace fx::report {

namespace {

int zintSymbology(Barcode::Symbology s)
{
    switch (s) {
    case Barcode::Symbology::Ean13:
        return BARCODE_EANX;
    case Barcode::Symbology::Code39:
        return BARCODE_CODE39;
    case Barcode::Symbology::Code128:
        break;
    }
    // Placed after the switch so that every path returns a value.
    return BARCODE_CODE128;
}

bool acceptable(Barcode::Symbology s, const QString& value)
{
    if (value.isEmpty())
        return false;
    if (s == Barcode::Symbology::Ean13) {
        // EAN-13 only: 12 digits (the check digit is added) or 13 with a right check digit.
        if (value.size() != 12 && value.size() != 13)
            return false;
        // Comparing with 0 and 9 admits ASCII digits alone, whereas QChar::isDigit would also
        // accept those of other scripts.
        for (QChar c : value)
            if (c < u'0' || c > u'9')
                return false;
    }
    return true;
}

// Lets unique_ptr free the symbol on every return path of encodeBarcode.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

std::shared_ptr<const BarcodeShape> encodeBarcode(Barcode::Symbology symbology, const QString& value)
{
    if (!acceptable(symbology, value))
        return nullptr;
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return nullptr;
    symbol->symbology = zintSymbology(symbology);
    symbol->show_hrt = 0; // the text is drawn by the report, under the bars
    symbol->input_mode = UNICODE_MODE;
    const QByteArray data = value.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    // Codes below ZINT_ERROR are success or warnings, and the symbol is still usable after a
    // warning.
    if (rc >= ZINT_ERROR || !symbol->vector)
        return nullptr;
    auto shape = std::make_shared<BarcodeShape>();
    shape->width = symbol->vector->width;
    shape->height = symbol->vector->height;
    // The rectangles are a linked list owned by the symbol, so they are copied before it is freed.
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        shape->bars.emplace_back(r->x, r->y, r->width, r->height);
    // Zint's text is preferred because it can carry an added check digit: 590123412345 becomes
    // 5901234123457.
    shape->text = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    if (shape->text.isEmpty())
        shape->text = value;
    return shape;
}

} // namespace fx::report
