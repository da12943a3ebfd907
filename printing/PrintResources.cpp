#include "printing/PrintResources.h"

namespace {

const StringResource kStrings[] = {
    // A Traditional Chinese serif face that the suite's fonts provide.
    {IDS_PRINT_FONT_FACE, "Noto Serif CJK TC"},
    {IDS_PAGE_NUMBER_MACRO, "<頁碼>"},
    {IDS_PAGE_COUNT_MACRO, "<頁數>"},
};

}  // namespace

HINSTANCE PrintingInstance()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
    return instance;
}
