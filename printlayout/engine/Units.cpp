#include "printlayout/engine/Units.h"

namespace {

struct UnitRow {
    double conversion;
    const char* name;
    int decimals;
    engine::UnitRulerSteps ruler;
};

constexpr UnitRow kUnits[engine::kUnitTypeCount] = {
    {1.0, "ru", 0, {2540.0, 2, 5}},
    {2540.0, "in", 3, {1.0, 2, 4}},
    {100.0, "mm", 2, {10.0, 2, 5}},
};

const UnitRow& Row(int unit)
{
    return kUnits[engine::IsValidUnitType(unit) ? unit : engine::UNIT_REAL];
}

} // namespace

bool engine::IsValidUnitType(int unit)
{
    return unit >= 0 && unit < kUnitTypeCount;
}

double GetUnitConversion(int unit)
{
    return Row(unit).conversion;
}

const char* GetUnitName(int unit)
{
    return Row(unit).name;
}

const char* GetUnitShortName(int unit)
{
    return Row(unit).name;
}

int GetUnitDecimalPlaces(int unit)
{
    return Row(unit).decimals;
}

engine::UnitRulerSteps GetUnitRulerSteps(int unit)
{
    return Row(unit).ruler;
}

double ConvertUnits(double value, int from, int to)
{
    return value * GetUnitConversion(from) / GetUnitConversion(to);
}
