// A module with half of the page family (NewPage without DeletePage): the engine must refuse
// it, as it could not destroy the pages it made.
#include "printlayout/engine/Page.h"

extern "C" __attribute__((visibility("default"))) CPage* NewPage()
{
    return new CPage;
}
