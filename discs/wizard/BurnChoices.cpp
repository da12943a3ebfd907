#include "discs/wizard/BurnChoices.h"

namespace {

struct OptionBit {
    unsigned bit;
    int BurnChoices::*flag;
};

constexpr OptionBit kOptionBits[] = {
    {kDiscOptionCatalogue, &BurnChoices::addCatalogue},
    {kDiscOptionSlideshow, &BurnChoices::addSlideshow},
    {kDiscOptionKeepStructure, &BurnChoices::keepStructure},
    {kDiscOptionMpv, &BurnChoices::mpv},
    {kDiscOptionHighMat, &BurnChoices::highMat},
    {kDiscOptionStandard, &BurnChoices::standardDisc},
    {kDiscOptionAmbryx, &BurnChoices::addAsAmbryx},
    {kDiscOptionDeleteSources, &BurnChoices::deleteSources},
};

} // namespace

unsigned BurnChoices::OptionBits() const
{
    unsigned bits = 0;
    for (const OptionBit& option : kOptionBits)
        if (this->*option.flag)
            bits |= option.bit;
    return bits;
}

// A clear bit leaves its flag as it was.
void BurnChoices::SetOptionBits(unsigned bits)
{
    for (const OptionBit& option : kOptionBits)
        if (bits & option.bit)
            this->*option.flag = 1;
}
