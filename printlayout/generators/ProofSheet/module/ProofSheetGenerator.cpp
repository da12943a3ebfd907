// ProofSheetGenerator.gen: the contact-sheet generator's seven functions for the print-layout
// program.

#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Page.h"
#include "printlayout/generators/ProofSheet/ContactSheetLayout.h"
#include "printlayout/generators/ProofSheet/ContactSheetWizard.h"
#include "printlayout/generators/common/GeneratorHost.h"

#include <limits>
#include <vector>

namespace {

// Kept from a finished wizard to the Generate that follows it.
ContactSheetSettings g_settings;
std::vector<CImageSignature> g_images;
std::vector<CPage*> g_pending;

void DropPending()
{
    for (CPage*& page : g_pending)
        DiscardPendingPage(page);
    g_pending.clear();
}

// The wizard draws the margins; they are put back as they were when it ends.
class MarginFlags {
public:
    MarginFlags()
        : settings_(GetGlobalPageManager()->GetSettings()), use_(settings_.usePrinterMargin),
          show_(settings_.showMargin)
    {
        settings_.usePrinterMargin = 1;
        settings_.showMargin = 1;
    }
    ~MarginFlags()
    {
        settings_.usePrinterMargin = use_;
        settings_.showMargin = show_;
    }
    MarginFlags(const MarginFlags&) = delete;
    MarginFlags& operator=(const MarginFlags&) = delete;

private:
    CLayoutSettings& settings_;
    int use_;
    int show_;
};

} // namespace

GENERATOR_EXPORT int GetGeneratorName(char* buffer, int size)
{
    return CopyCStringToBuffer("縮圖目錄", buffer, size);
}

GENERATOR_EXPORT int GetDescription(char* buffer, int size)
{
    return CopyCStringToBuffer("將選取的相片排成每頁多張縮圖的目錄。", buffer, size);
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
        *id = 5014;
    return 1;
}

GENERATOR_EXPORT int GetSplashData(void** module, int* id)
{
    if (module)
        *module = nullptr;
    if (id)
        *id = 5015;
    return 1;
}

GENERATOR_EXPORT int Preferences(GeneratorHost* host)
{
    DropPending();
    g_images.clear();
    if (!host)
        return 0;
    g_settings.SetDefaults();
    // The page is not chosen yet: its own size clamps the lengths once it is made.
    constexpr double kAnyPage = std::numeric_limits<double>::max();
    g_settings.Load(kAnyPage, kAnyPage);
    CLayoutDoc* document = nullptr;
    if (!host->Command(GC_GET_DOCUMENT, &document) || !document)
        return 0;
    if (!host->Command(GC_GET_IMAGES, &g_images))
        return 0;
    const MarginFlags margins;
    CCSWizard wizard(&g_settings, &g_images, document, host);
    CPage* page = wizard.CreatePendingPage();
    if (page && wizard.RunWizard()) {
        g_pending.push_back(page);
        return 1;
    }
    DiscardPendingPage(page);
    g_images.clear();
    return 0;
}

GENERATOR_EXPORT int Generate(GeneratorHost* host)
{
    UsePageWarningDialog();
    GenerateSteps steps;
    steps.layout = [host](CLayoutDoc* document) {
        ContactSheetContext context(host, document, g_pending.front(), g_settings, g_images);
        return context.Run();
    };
    steps.afterLayout = [] {
        g_images.clear();
        g_settings.Save();
    };
    return RunGenerate(host, g_pending, steps);
}
