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

bool BurnChoices::SlideshowBox(int* boxWidth, int* boxHeight) const
{
    static constexpr int kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1600, 1200}};
    constexpr int kCustom = 5;
    if (sizeIndex == kCustom) {
        *boxWidth = width;
        *boxHeight = height;
        return true;
    }
    if (sizeIndex < 0 || sizeIndex >= kCustom)
        return false;
    *boxWidth = kSizes[sizeIndex][0];
    *boxHeight = kSizes[sizeIndex][1];
    return true;
}
