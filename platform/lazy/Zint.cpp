// libzint, for the barcodes of labels and receipts.
#include "platform/lazy/Libreria.h"

#include <zint.h>

namespace {
// The phrase is Italian for barcodes, again with its article.
constexpr fx::lazy::Libreria zint(FIXORA_SONAME, "i codici a barre", "libzint2.11");
}

// A symbol made by ZBarcode_Create stays with its caller until ZBarcode_Delete. Create has no
// parameters, hence (void) beside an empty argument list.
FX_PIGRA(zint, struct zint_symbol*, ZBarcode_Create, (void), ())
FX_PIGRA(zint, void, ZBarcode_Delete, (struct zint_symbol * symbol), (symbol))
FX_PIGRA(zint, int, ZBarcode_Encode_and_Buffer_Vector,
    (struct zint_symbol * symbol, const unsigned char* source, int length, int rotate_angle),
    (symbol, source, length, rotate_angle))
