#include "creators/flash/FlashRandom.h"

CrtRandom& FlashRandom()
{
    static CrtRandom random;
    return random;
}
