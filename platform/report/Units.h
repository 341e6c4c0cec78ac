#pragma once
// Lengths on printed pages are twips (1/1440 inch); fractional values are kept.
namespace fx::report {

using Twips = double;

constexpr double TwipsPerInch = 1440.0;
constexpr double TwipsPerPoint = 20.0;
constexpr double MillimetresPerInch = 25.4;

constexpr Twips fromMillimetres(double mm)
{
    return mm * TwipsPerInch / MillimetresPerInch;
}
constexpr double toMillimetres(Twips t)
{
    return t * MillimetresPerInch / TwipsPerInch;
}
constexpr double toPoints(Twips t)
{
    return t / TwipsPerPoint;
}

} // namespace fx::report
