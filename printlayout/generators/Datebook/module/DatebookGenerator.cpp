// DatebookGenerator.gen: the calendar generator's seven functions for the print-layout program.

#include "printlayout/generators/Datebook/CalendarLayout.h"
#include "printlayout/generators/Datebook/CalendarWizard.h"
#include "printlayout/generators/common/GeneratorHost.h"

#include <vector>

namespace {

// Kept from a finished wizard to the Generate that follows it.
CalendarSettings g_settings;
std::vector<CPage*> g_pending;

} // namespace

GENERATOR_EXPORT int GetGeneratorName(char* buffer, int size)
{
    return CopyCStringToBuffer("月曆", buffer, size);
}

GENERATOR_EXPORT int GetDescription(char* buffer, int size)
{
    return CopyCStringToBuffer("以您的相片製作月曆，每頁一個月或多個月。", buffer, size);
}

GENERATOR_EXPORT int Validate(GeneratorHost* host)
{
    CLayoutDoc* document = nullptr;
    return host && host->Command(GC_GET_DOCUMENT, &document) ? 1 : 0;
}

GENERATOR_EXPORT int GetIconData(void** module, int* id)
{
    if (module)
        *module = nullptr;
    if (id)
        *id = 4008;
    return 1;
}

GENERATOR_EXPORT int GetSplashData(void** module, int* id)
{
    if (module)
        *module = nullptr;
    if (id)
        *id = 4007;
    return 1;
}

GENERATOR_EXPORT int Preferences(GeneratorHost* host)
{
    for (CPage*& page : g_pending)
        DiscardPendingPage(page);
    g_pending.clear();
    if (!host)
        return 0;
    CLayoutDoc* document = nullptr;
    if (!host->Command(GC_GET_DOCUMENT, &document) || !document)
        return 0;
    g_settings.Load();
    CCalendarWizard wizard(&g_settings, document);
    CPage* page = wizard.CreatePendingPage();
    if (!page)
        return 0;
    if (wizard.RunWizard()) {
        g_pending.push_back(page);
        return 1;
    }
    DiscardPendingPage(page);
    return 0;
}

GENERATOR_EXPORT int Generate(GeneratorHost* host)
{
    UsePageWarningDialog();
    GenerateSteps steps;
    steps.beforeLayout = [] { g_settings.Save(); };
    steps.layout = [host](CLayoutDoc* document) {
        CalendarContext context(host, document, g_pending.front(), g_settings);
        return context.Run();
    };
    return RunGenerate(host, g_pending, steps);
}
