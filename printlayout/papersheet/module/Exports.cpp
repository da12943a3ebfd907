// The page library's exports: the engine's page manager makes and destroys every page of the
// print-layout programs through these.
#include "printlayout/papersheet/PaperSheetPage.h"
#include "printlayout/papersheet/PaperTypes.h"

#include <new>

extern "C" __attribute__((visibility("default"))) CPage* NewPage()
{
    auto* page = new (std::nothrow) CPaperSheetPage;
    if (page)
        LoadPaperTypes(*page);
    return page;
}

extern "C" __attribute__((visibility("default"))) void DeletePage(CPage* page)
{
    delete page;
}
