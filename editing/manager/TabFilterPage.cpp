#include "editing/manager/TabFilterPage.h"

#include "editing/manager/CommandDocument.h"

#include <climits>

BOOL CTabFilterPage::SaveSettings(FilterSettings* settings)
{
    if (!settings)
        return FALSE;
    std::string document;
    WriteSettingsDocument(&document);
    // The stored form keeps the text's zero, so that readers may take it as a C string.
    if (document.size() >= static_cast<std::size_t>(INT_MAX))
        return FALSE;
    settings->SetData(static_cast<int>(document.size() + 1), document.c_str());
    return TRUE;
}
