#pragma once
// Barcodes through libzint's vector output.
#include "platform/report/Controls.h"
#include "platform/report/Document.h"

#include <memory>

namespace fx::report {

// The bars of the value in the symbology; null when the value cannot be encoded
// (empty, wrong characters, wrong length or check digit), so that nothing is drawn.
std::shared_ptr<const BarcodeShape> encodeBarcode(Barcode::Symbology symbology, const QString& value);

} // namespace fx::report
