// The Preview, Folders, Organise and Calendar pages: the browser panes' switches.

#include "options/OptionsPages.h"

#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsPanes.h"
#include "options/OptionsResources.h"
#include "platform/settings/Registry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSlider>

namespace {

constexpr char kMotionKey[] = "Software\\Qor Systems\\Lumvex\\Plugins\\ID_Motion";
constexpr char kAutoPlay[] = "MDEAutoPlay";

const char* const kPreviewSizes[] = {"實際大小", "1/2", "1/4", "1/8", "自動"};
const char* const kWeekDays[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

// The calendar's date kinds: radio, metadata group and tag.
struct DateKind {
    int radio;
    int group;
    int tag;
};
constexpr DateKind kDateKinds[] = {{3150, 2, 18}, {3151, 8, 61}, {3152, 1, 10}, {3153, 1, 11}};

const ControlHelpTopic kPreviewHelp[] = {{3245, 771}, {3247, 772}, {3248, 773}, {3254, 774}, {3371, 775}};
const ControlHelpTopic kFolderHelp[] = {{3304, 781}, {3455, 782}, {3209, 783}, {3210, 784}, {3213, 785}};
const ControlHelpTopic kOrganiseHelp[] = {{3158, 791}, {3159, 792}, {3160, 793}, {3304, 794}, {3455, 795}};
const ControlHelpTopic kCalendarHelp[] = {{3150, 801}, {3151, 801}, {3152, 801}, {3153, 801}, {3281, 802},
                                          {3282, 802}, {3149, 803}, {3154, 804}, {3157, 804}};

int ReadAutoPlay()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kMotionKey, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    if (RegQueryValueEx(key, kAutoPlay, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        value = 0;
    RegCloseKey(key);
    return value ? 1 : 0;
}

void WriteAutoPlay(int on)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kMotionKey, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    const DWORD value = on ? 1 : 0;
    RegSetValueEx(key, kAutoPlay, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void FillList(QComboBox* combo, const char* const* items, std::size_t count)
{
    if (!combo)
        return;
    combo->clear();
    for (std::size_t i = 0; i < count; ++i)
        combo->addItem(QString::fromUtf8(items[i]));
}

} // namespace

// ---- Preview ----

COptionsNewUIDlg::COptionsNewUIDlg(QWidget* parent, COptions* options)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_PREVIEW, IDS_OPT_PREVIEW)
{
    SetHelpTable({std::begin(kPreviewHelp), std::end(kPreviewHelp)});
    Switches() = {
        BindSwitch(3248, &COptions::GetBrowserOptions, &CBrowserOptions::previewMCI, 1),
        BindSwitch(3371, &COptions::GetBrowserOptions, &CBrowserOptions::showPreviewPlaceHolder, 0),
    };
}

void COptionsNewUIDlg::PrepareControls()
{
    if (auto* slider = qobject_cast<QSlider*>(Item(3245))) {
        slider->setRange(0, 99);
        slider->setTickInterval(10);
        slider->setTickPosition(QSlider::TicksBelow);
    }
    FillList(qobject_cast<QComboBox*>(Item(3247)), kPreviewSizes, std::size(kPreviewSizes));
}

void COptionsNewUIDlg::LoadPage()
{
    LoadSwitches();
    WithArea(Options()->GetBrowserOptions(), [this](CBrowserOptions& b) {
        delay_.Load(b.previewDelay);
        mode_.LoadClamped(b.previewMode, 0, 4);
    });
    autoPlay_.Load(ReadAutoPlay());
}

void COptionsNewUIDlg::DoDataExchange(bool fromControls)
{
    ExchangeSwitches(fromControls);
    ExchangeComboIndex(fromControls, 3247, mode_.value);
    ExchangeCheck(fromControls, 3254, autoPlay_.value);
    auto* slider = qobject_cast<QSlider*>(Item(3245));
    if (!slider)
        return;
    if (fromControls)
        delay_.value = slider->value() * 10;
    else
        slider->setValue(std::clamp(delay_.value / 10, 0, 99));
}

void COptionsNewUIDlg::StorePage()
{
    auto browser = Options()->GetBrowserOptions();
    StoreSwitches();
    StoreKept(delay_, [&](int v) { WithArea(browser, [v](CBrowserOptions& b) { b.previewDelay = v; }); });
    StoreKept(mode_, [&](int v) { WithArea(browser, [v](CBrowserOptions& b) { b.previewMode = v; }); });
    StoreKept(autoPlay_, [](int v) { WriteAutoPlay(v); });
}

void COptionsNewUIDlg::ResetPage()
{
    ResetSwitches();
    delay_.value = 10;
    mode_.value = 4;
    autoPlay_.value = 0;
}

// ---- Folders and Organise ----

void CEasySelectPage::DoDataExchange(bool fromControls)
{
    ExchangeSwitches(fromControls);
    if (!fromControls)
        EnableDlgItem(this, 3455, IsDlgButtonChecked(this, 3304) == BST_CHECKED);
}

void CEasySelectPage::OnEasySelect()
{
    UpdateData(true);
    EnableDlgItem(this, 3455, IsDlgButtonChecked(this, 3304) == BST_CHECKED);
}

COptionsFolderDlg::COptionsFolderDlg(QWidget* parent, COptions* options)
    : CEasySelectPage(parent, options, IDD_OPTIONS_FOLDERS, IDS_OPT_FOLDERS)
{
    SetHelpTable({std::begin(kFolderHelp), std::end(kFolderHelp)});
    Switches() = {
        BindSwitch(3304, &COptions::GetFolderTreeOptions, &CFolderTreeOptions::showEasySelect, 1),
        BindSwitch(3455, &COptions::GetFolderTreeOptions, &CFolderTreeOptions::enableEasySelectTooltip, 1),
        BindSwitch(3209, &COptions::GetBrowserOptions, &CBrowserOptions::showArchivesInTree, 0),
        BindSwitch(3210, &COptions::GetFolderTreeOptions, &CFolderTreeOptions::confirmMove, 1),
        BindSwitch(3213, &COptions::GetFolderTreeOptions, &CFolderTreeOptions::showExcludedOverlay, 1),
    };
    Commands().On(3304, [this] { OnEasySelect(); });
}

COptionsCategoriesDlg::COptionsCategoriesDlg(QWidget* parent, COptions* options)
    : CEasySelectPage(parent, options, IDD_OPTIONS_ORGANISE, IDS_OPT_ORGANISE)
{
    SetHelpTable({std::begin(kOrganiseHelp), std::end(kOrganiseHelp)});
    Switches() = {
        BindSwitch(3158, &COptions::GetCategoryTreeOptions, &CCategoryTreeOptions::confirmDelWithAssigned, 1),
        BindSwitch(3159, &COptions::GetCategoryTreeOptions, &CCategoryTreeOptions::confirmDelWithSubDirs, 1),
        BindSwitch(3160, &COptions::GetCategoryTreeOptions, &CCategoryTreeOptions::confirmFileRemoval, 1),
        BindSwitch(3304, &COptions::GetCategoryTreeOptions, &CCategoryTreeOptions::showEasySelect, 1),
        BindSwitch(3455, &COptions::GetCategoryTreeOptions, &CCategoryTreeOptions::enableEasySelectTooltip, 1),
    };
    Commands().On(3304, [this] { OnEasySelect(); });
}

// ---- Calendar ----

COptionsCalendarDlg::COptionsCalendarDlg(QWidget* parent, COptions* options)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_CALENDAR, IDS_OPT_CALENDAR)
{
    SetHelpTable({std::begin(kCalendarHelp), std::end(kCalendarHelp)});
}

void COptionsCalendarDlg::PrepareControls()
{
    FillList(qobject_cast<QComboBox*>(Item(3149)), kWeekDays, std::size(kWeekDays));
}

void COptionsCalendarDlg::LoadPage()
{
    WithArea(Options()->GetCalendarViewOptions(), [this](CCalendarViewOptions& c) {
        dateKind_.Load({c.groupName, c.tagName});
        useFilters_.LoadClamped(c.useFileListFilters, 0, 1);
        startOfWeek_.LoadClamped(c.startOfWeek, 0, 6);
        clock24_.LoadClamped(c.use24HourClock, 0, 1);
    });
}

// A stored date kind that is none of the four leaves every date radio clear and is kept.
void COptionsCalendarDlg::DoDataExchange(bool fromControls)
{
    for (const DateKind& kind : kDateKinds) {
        auto* radio = qobject_cast<QAbstractButton*>(Item(kind.radio));
        if (!radio)
            continue;
        if (fromControls && radio->isChecked())
            dateKind_.value = {kind.group, kind.tag};
        else if (!fromControls)
            radio->setChecked(dateKind_.value == std::pair{kind.group, kind.tag});
    }
    ExchangeRadio(fromControls, {3282, 3281}, useFilters_.value);
    ExchangeComboIndex(fromControls, 3149, startOfWeek_.value);
    ExchangeRadio(fromControls, {3154, 3157}, clock24_.value);
}

void COptionsCalendarDlg::StorePage()
{
    auto calendar = Options()->GetCalendarViewOptions();
    StoreKept(startOfWeek_, [&](int v) { WithArea(calendar, [v](CCalendarViewOptions& c) { c.startOfWeek = v; }); });
    StoreKept(dateKind_, [&](std::pair<int, int> v) {
        WithArea(calendar, [v](CCalendarViewOptions& c) {
            c.groupName = v.first;
            c.tagName = v.second;
        });
    });
    StoreKept(useFilters_,
              [&](int v) { WithArea(calendar, [v](CCalendarViewOptions& c) { c.useFileListFilters = v; }); });
    StoreKept(clock24_, [&](int v) { WithArea(calendar, [v](CCalendarViewOptions& c) { c.use24HourClock = v; }); });
}

void COptionsCalendarDlg::ResetPage()
{
    dateKind_.value = {1, 11};
    useFilters_.value = 0;
    startOfWeek_.value = 0;
    clock24_.value = 0;
}
