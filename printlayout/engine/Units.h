#pragma once
// The engine's measuring units. Lengths inside the engine are real units, 2540 to the inch;
// a dimension shown to the user carries a unit type:
//
//   type  name    real units per unit  decimals  ruler: major step, minor divisions, sub-divisions
//   0     "ru"    1                    0         2540, 2, 5
//   1     "in"    2540                 3         1 in, 2, 4  (quarter and eighth marks)
//   2     "mm"    100                  2         10 mm, 2, 5 (half-centimetre and millimetre marks)
//
// A unit type outside 0-2 is answered as real units, so that a bad value read from a file or
// the settings never divides by zero or reads past a table. Every function may be called
// from any thread.

namespace engine {

constexpr int kRealUnitsPerInch = 2540;

enum UnitType : int { UNIT_REAL = 0, UNIT_INCH = 1, UNIT_MILLIMETRE = 2 };
constexpr int kUnitTypeCount = 3;

struct UnitRulerSteps {
    double major; // in the unit itself
    int minor;    // divisions of a major step
    int sub;      // divisions of a minor step
};

bool IsValidUnitType(int unit);

} // namespace engine

// Real units in one unit of the type.
double GetUnitConversion(int unit);
// The two-letter name written after values in the page XML and the paper-type catalogue.
const char* GetUnitName(int unit);
// The name shown beside values on screen (the same words).
const char* GetUnitShortName(int unit);
int GetUnitDecimalPlaces(int unit);
engine::UnitRulerSteps GetUnitRulerSteps(int unit);

// value in from units as a value in to units.
double ConvertUnits(double value, int from, int to);
