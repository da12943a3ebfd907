// The page's own dialogs.
#include "printlayout/papersheet/PaperSheetPage.h"

int CPaperSheetPage::ShowPropertiesDialog()
{
    return 0;
}
