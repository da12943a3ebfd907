// What every page of the create-disc wizard shares, and the small rules the pages show.

#include "discs/wizard/pages/BurnPages.h"

#include "core/ProgramHelp.h"
#include "discs/wizard/BurnWizardResources.h"
#include "discs/wizard/BurnWizardSheet.h"

#include <cstdio>

void CBurnPage::OnHelp()
{
    OpenProgramHelp(kCreateDiscHelpContext);
}

// An idle page lets the wizard close; the work folder's files go on the cleanup thread.
bool CBurnPage::OnQueryCancel()
{
    if (CBurnWizardSheet* sheet = Wizard())
        sheet->StartCleanupThread();
    return true;
}

CBurnWizardSheet* CBurnPage::Wizard() const
{
    return dynamic_cast<CBurnWizardSheet*>(Sheet());
}

void CBurnPage::PostButtons(DWORD flags)
{
    if (PropertySheet* sheet = Sheet())
        PostMessage(WindowHandle(sheet), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

SourceChoice PreselectSource(bool c, bool l, bool b, bool pL, bool pB)
{
    SourceChoice choice;
    choice.category = c && !(pL && l) && !(pB && b);
    choice.fileList = l && (pL || (!choice.category && !(pB && b)));
    // The opener sets at most one focus flag; should both be set, the file list wins.
    choice.basket = b && !(choice.fileList && pL) && (pB || (!choice.category && !choice.fileList));
    return choice;
}

std::string SpeedText(int code, bool dvd)
{
    if (dvd && code == 3)
        return "2.4x (360 KB/s)";
    char text[64];
    std::snprintf(text, sizeof text, "%dx (%d KB/s)", code, code * 150);
    return text;
}

std::string RemainingTimeText(std::int64_t remainingMs)
{
    if (remainingMs < 0)
        remainingMs = 0;
    const std::int64_t minutes = remainingMs >= 60000 ? remainingMs / 60000 : 0;
    const std::int64_t seconds = (remainingMs % 60000) / 1000;
    char text[256];
    std::snprintf(text, sizeof text, "%s:  %02lld:%02lld", BurnWizardString(IDS_BURN_ESTIMATED_TIME),
                  static_cast<long long>(minutes), static_cast<long long>(seconds));
    return text;
}

std::uint32_t UsableFreeBlocks(std::uint32_t freeBlocks)
{
    return freeBlocks > 4096 ? freeBlocks - 4096 : 0;
}

std::string ShortenedPath(const std::string& path)
{
    if (path.size() <= 64)
        return path;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    const std::string name = path.substr(slash + 1);
    const std::size_t head = name.size() < 60 ? 60 - name.size() : 0;
    return path.substr(0, head) + ".../" + name;
}
