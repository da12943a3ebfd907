// GreetingGenerator.gen: the greeting-card generator's seven functions for the print-layout
// program.

#include "printlayout/generators/Greeting/CardLayout.h"
#include "printlayout/generators/Greeting/CardWizard.h"
#include "printlayout/generators/common/GeneratorHost.h"

#include <vector>

namespace {

// Kept from a finished wizard to the Generate that follows it: the card's page 1 and page 2.
CardSettings g_settings;
std::vector<CPage*> g_pending;

void DropPending()
{
    for (CPage*& page : g_pending)
        DiscardPendingPage(page);
    g_pending.clear();
}

} // namespace

GENERATOR_EXPORT int GetGeneratorName(char* buffer, int size)
{
    return CopyCStringToBuffer("賀卡", buffer, size);
}

GENERATOR_EXPORT int GetDescription(char* buffer, int size)
{
    return CopyCStringToBuffer("以您的相片和文字製作單頁或雙頁的賀卡。", buffer, size);
}

GENERATOR_EXPORT int Validate(GeneratorHost* host)
{
    CLayoutDoc* document = nullptr;
    return host ? host->Command(GC_GET_DOCUMENT, &document) : 0;
}

GENERATOR_EXPORT int GetIconData(void** module, int* id)
{
    if (module)
        *module = nullptr;
    if (id)
        *id = 6020;
    return 1;
}

GENERATOR_EXPORT int GetSplashData(void** module, int* id)
{
    if (module)
        *module = nullptr;
    if (id)
        *id = 6019;
    return 1;
}

GENERATOR_EXPORT int Preferences(GeneratorHost* host)
{
    DropPending();
    // No settings are kept between runs: every wizard starts from these.
    g_settings.cardStyle = 0;
    g_settings.pageStyle = 0;
    g_settings.portrait = 1;
    if (!host)
        return 0;
    CLayoutDoc* document = nullptr;
    if (!host->Command(GC_GET_DOCUMENT, &document) || !document)
        return 0;
    CCardWizard wizard(&g_settings, document);
    if (!wizard.CreatePendingPages())
        return 0;
    CPage* page1 = wizard.GetCardPreview()->GetPage1();
    CPage* page2 = wizard.GetCardPreview()->GetPage2();
    if (wizard.RunWizard()) {
        g_pending = {page1, page2};
        return 1;
    }
    DiscardPendingPage(page1);
    DiscardPendingPage(page2);
    return 0;
}

GENERATOR_EXPORT int Generate(GeneratorHost* host)
{
    UsePageWarningDialog();
    GenerateSteps steps;
    steps.layout = [host](CLayoutDoc* document) {
        CardContext context(host, document, g_pending[0], g_pending.size() > 1 ? g_pending[1] : nullptr,
                            g_settings.cardStyle, g_settings.pageStyle, g_settings.portrait);
        return context.Run();
    };
    return RunGenerate(host, g_pending, steps);
}
