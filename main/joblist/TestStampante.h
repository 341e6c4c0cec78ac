#pragma once
// What "Stampa" of the printer test window does to the test page: the paper size, the
// margins, the orientation and the frame's lines typed in millimetres.
#include "main/joblist/rptTestStampante.h"

#include "platform/types/ComError.h"

#include <QString>

namespace fx::joblist {

// 57.6 twips per millimetre, the factor of the test page (not the label's 56.7).
constexpr double TwipsPerMillimetro = 57.6;

// The texts of the window's boxes, initial values as the window proposes them.
struct ValoriTestStampante {
    QString altezzaCarta = QStringLiteral("100");
    QString larghezzaCarta = QStringLiteral("80");
    QString margineSup = QStringLiteral("4");
    QString margineInf = QStringLiteral("4");
    QString margineSin = QStringLiteral("4");
    QString margineDes = QStringLiteral("4");
    QString widthRigheSupInf = QStringLiteral("92");
    QString altezzaLineeLat = QStringLiteral("68");
    bool verticale = false;
};

// A box's text as whole millimetres: a fraction rounds to the nearest whole number, a half
// to the even one ("4,5" gives 4, "5,5" gives 6). A text that is not a number throws
// ComError TypeMismatch "Tipo non corrispondente".
long millimetri(const QString& text);
// Millimetres to twips, computed in double precision and kept as a single-precision value.
double twips(long millimetres);

// Applies the boxes to the report in the window's order; a box that is not a number stops
// there, leaving what was applied before it. Throws ReportError when the margins leave no
// room on the paper.
void ImpostaTestStampante(rptTestStampante& report, const ValoriTestStampante& valori);

} // namespace fx::joblist
