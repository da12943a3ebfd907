// The burner side of a disc backup before anything is written: the chosen writer selected, the
// write page's speeds, and the wait for a disc that can take the set (blank, or one more
// session with room), with the choices to eject, erase or add to a disc that cannot be used
// as it is.

#include "maintenance/backup/BackupWizard.h"

#include "discs/burner/BurnerWrapper.h"
#include "maintenance/backup/WizardProgress.h"

#include <cstdio>

namespace backup {
namespace {

enum : UINT {
    IDS_DISC_FULL = 11404,
    IDS_INSERT_DISC = 11411,
    IDS_NOT_WRITABLE = 11412,
    IDS_DISC_TOO_SMALL = 11413,
    IDS_DISC_CLOSED = 11438,
    IDS_DISC_NOT_BLANK = 11439,
    IDS_DISC_INCOMPATIBLE = 11440,
    IDS_CLOSED_BACKUP_DISC = 11441,
    IDS_ERASE_FAILED = 11442,
    IDS_DISC_NOT_COMPATIBLE = 11443,
    IDS_NO_USABLE_BURNER = 11468,
    IDS_SPEEDS_UNREADABLE = 11469,
    IDS_DEVICE_NOT_STARTED = 11470,
    IDS_INSERT_NEXT_DISC = 11471,
    IDS_NO_MULTISESSION_DVD = 11506,
};

const StringResource kWaitStrings[] = {
    {11412,
     "Lumvex 未在這個被選的燒錄機中偵測到可燒錄的媒體。請確認已經適當的插入了一個可燒錄的碟片，然後按一下重試。"},
    {11438, "碟片已被封軌，不再能夠接收新增的資訊。請選擇一個選項，然後按一下確定。"},
    {11439, "目前的碟片不是空白的。請選擇一個選項，然後按一下確定。"},
    {11440, "目前的碟片沒有一個相容的格式。請選擇一個選項，然後按一下確定。"},
    {11441, "無法新增資訊到目前的碟片中，請插入一個新的碟片然後按一下確定。"},
    {11442, "錯誤:清除碟片失敗"},
    {11468, "未找到可用於燒錄光碟的燒錄機。"},
    {11469, "偵測燒錄機速度時發生錯誤。"},
    {11507, "DVD 光碟只能燒錄一個階段，燒錄後即封軌。"},
};

void WaitStrings()
{
    static HINSTANCE module = RegisterStringTable("LumvexBackup", kWaitStrings);
    (void)module;
}

std::string SpeedText(DWORD speed, bool dvd)
{
    if (dvd && speed == 3)
        return "2.4x (360 KB/s)";
    char text[48];
    std::snprintf(text, sizeof text, "%ux (%u KB/s)", unsigned(speed), unsigned(speed * 150));
    return text;
}

} // namespace
} // namespace backup

using namespace backup;

bool CBackupWizard::InitDestinationDevice()
{
    WaitStrings();
    if (!burner_ || deviceIndex_ <= 0 || !burner_->SelectDevice(DWORD(deviceIndex_ - 1), false, false)) {
        Report(IDS_DEVICE_NOT_STARTED);
        return false;
    }
    return true;
}

int CBackupWizard::InitWriteOptions(WritePage& page)
{
    WaitStrings();
    if (!burner_ || !burner_->Initialize() || !InitDestinationDevice())
        return 0;
    if (!WaitForUsableDisc(7000 + DWORD(db_ / 12288), false))
        return 0;
    std::vector<DWORD> speeds;
    if (!burner_->GetWriteSpeeds(speeds)) {
        Report(IDS_SPEEDS_UNREADABLE);
        burner_->ReleaseMedium();
        return 0;
    }
    int dvd = 0;
    burner_->IsDvdMedium(&dvd);
    // The writer lists its speeds slowest first; the fastest is offered first.
    page.speeds.clear();
    for (DWORD speed : speeds)
        page.speeds.insert(page.speeds.begin(), {SpeedText(speed, dvd != 0), speed});
    page.selection = page.speeds.empty() ? -1 : 0;
    page.finaliseEnabled = !dvd;
    page.dvdNoteShown = dvd != 0;
    if (dvd)
        page.finalise = true;
    return 1;
}

void CBackupWizard::ApplyWriteOptions(const WritePage& page)
{
    const bool chosen = page.selection >= 0 && std::size_t(page.selection) < page.speeds.size();
    writeSpeed_ = chosen ? std::int32_t(page.speeds[std::size_t(page.selection)].data) : 80;
    finalise_ = page.finalise;
}

bool CBackupWizard::EraseDisc(bool quick)
{
    if (eraser_)
        return eraser_(quick);
    CBackupEraseDlg dialog(burner_.get(), quick, progress_);
    return dialog.DoModal() == IDOK;
}

int CBackupWizard::ChooseDiscOption(UINT message, bool appendable, bool holdsBackup)
{
    if (discOptions_)
        return discOptions_(message, appendable, holdsBackup);
    CBackupLoadDiscOptions dialog(BackupText(message), appendable, holdsBackup, progress_);
    return dialog.DoModal() == IDOK ? dialog.Choice() : -1;
}

bool CBackupWizard::HoldsSetFolder()
{
    int found = 0;
    return burner_->FolderExistsInPreviousSession(kSetFolderPrefix, &found) && found;
}

// What the user chose for a disc that cannot be written as it is: 1 go on (after an erase or
// with add), 0 eject and wait again, -1 give up.
int CBackupWizard::ActOnDiscOption(int choice, bool* erased)
{
    switch (choice) {
    case 0:
        Eject();
        return 0;
    case 1:
    case 2:
        if (EraseDisc(choice == 1)) {
            *erased = true;
            return 1;
        }
        burner_->ReleaseMedium();
        Report(IDS_ERASE_FAILED);
        return -1;
    case 3:
        return 1;
    default:
        burner_->ReleaseMedium();
        return -1;
    }
}

// A disc whose last session is closed: 1 usable after an erase, 0 wait again, -1 give up.
int CBackupWizard::OfferClosedDisc()
{
    int writable = 0;
    if (!burner_->IsMediumWritable(&writable) || !writable) {
        Eject();
        return Ask(IDS_NOT_WRITABLE, MB_RETRYCANCEL) == IDRETRY ? 0 : -1;
    }
    const bool holds = HoldsSetFolder();
    if (holds && update_) {
        Eject();
        return Ask(IDS_CLOSED_BACKUP_DISC, MB_OKCANCEL | MB_ICONQUESTION) == IDOK ? 0 : -1;
    }
    bool erased = false;
    const int choice = ChooseDiscOption(IDS_DISC_CLOSED, false, holds);
    if (choice == 3) {
        burner_->ReleaseMedium();
        return -1;
    }
    return ActOnDiscOption(choice, &erased);
}

// A used disc that takes more sessions: 1 go on (compatible set), 0 wait again, -1 give up.
int CBackupWizard::OfferUsedDisc(bool* compatible)
{
    *compatible = burner_->CanAppendSession();
    int writable = 0;
    if (!burner_->IsMediumWritable(&writable) || !writable)
        return 1;
    bool erased = false;
    if (*compatible) {
        const bool holds = HoldsSetFolder();
        if (holds && update_)
            return 1;
        return ActOnDiscOption(ChooseDiscOption(IDS_DISC_NOT_BLANK, true, holds), &erased);
    }
    const int choice = ChooseDiscOption(IDS_DISC_INCOMPATIBLE, false, false);
    if (choice == 3) {
        burner_->ReleaseMedium();
        return -1;
    }
    const int acted = ActOnDiscOption(choice, &erased);
    *compatible = erased;
    return acted;
}

// The refusal of the disc's space, or 0 when it takes the required blocks.
UINT CBackupWizard::SpaceRefusal(DWORD required, bool blank, bool compatible)
{
    if (!compatible)
        return IDS_DISC_NOT_COMPATIBLE;
    // Free space stays a full block count: a large DVD or BD is not read as full.
    DWORD reported = 0;
    const std::uint64_t free = burner_->GetFreeBlocks(&reported) ? reported : 0;
    if (free == 0)
        return IDS_DISC_FULL;
    if (free < required)
        return IDS_DISC_TOO_SMALL;
    if (blank)
        return 0;
    int stillBlank = 0;
    if (!burner_->IsBlankMedium(&stillBlank) || stillBlank)
        return 0;
    int dvd = 0;
    return burner_->IsDvdMedium(&dvd) && dvd ? UINT(IDS_NO_MULTISESSION_DVD) : 0;
}

int CBackupWizard::WaitForUsableDisc(DWORD required, bool nextDisc)
{
    WaitStrings();
    if (!burner_ || deviceIndex_ == 0) {
        Report(IDS_NO_USABLE_BURNER);
        return 0;
    }
    for (;;) {
        if (!burner_->LoadMedium()) {
            if (Ask(nextDisc ? IDS_INSERT_NEXT_DISC : IDS_INSERT_DISC, MB_OKCANCEL) != IDOK)
                return 0;
            // The user has put a disc in: a drive that ejected the last one takes hold of it
            // again (closing its tray), or the new disc is never read.
            int refused = 0;
            burner_->LoadTray(&refused);
            continue;
        }
        int open = 0;
        if (!burner_->HasOpenEmptySession(&open) || !open) {
            const int closed = OfferClosedDisc();
            if (closed < 0)
                return 0;
            if (closed == 0)
                continue;
        }
        int blank = 1;
        if (!burner_->IsBlankMedium(&blank))
            blank = 1;
        bool compatible = true;
        if (!blank) {
            const int used = OfferUsedDisc(&compatible);
            if (used < 0)
                return 0;
            if (used == 0)
                continue;
        }
        const UINT refusal = SpaceRefusal(required, blank != 0, compatible);
        if (!refusal)
            return 1;
        Eject();
        if (Ask(refusal, MB_OKCANCEL) != IDOK)
            return 0;
    }
}
