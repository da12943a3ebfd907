// The File list page and, under it, the Thumbnail display and Details view pages; the filters
// dialog and the pickers they open save their choices at once and tell the frame so.

#include "options/OptionsPages.h"

#include "browser/panes/PropertyPickers.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsPanes.h"
#include "core/ShellUtils.h"
#include "datamanager/DataManagerContext.h"
#include "dialogs/CaptionFilterDialogs.h"
#include "options/OptionsDlg.h"
#include "options/OptionsResources.h"

#include <QSlider>

namespace {

constexpr int kSpacingLow = 6;
constexpr int kSpacingHigh = 36;
constexpr int kSpacingDefault = 10;

// The overlay switches by their index in the thumbnail options.
struct OverlayBox {
    int control;
    int index;
    int defaultValue;
};
constexpr OverlayBox kOverlays[] = {
    {3235, 0, 0}, {3246, 1, 1}, {3233, 2, 1}, {3234, 3, 1}, {3236, 4, 1}, {3239, 5, 1}, {3240, 6, 1}, {3237, 7, 1},
};

const ControlHelpTopic kFileListHelp[] = {{3259, 741}, {3307, 742}, {3310, 742}, {3308, 742}, {3260, 743}, {3243, 744},
                                          {3244, 745}, {3250, 746}, {3252, 747}, {3595, 748}, {3133, 749}};
const ControlHelpTopic kThumbHelp[] = {{3229, 751}, {3670, 752}, {3916, 753}, {3461, 754}, {3484, 755}, {3917, 756},
                                       {3298, 757}, {3233, 758}, {3234, 758}, {3235, 758}, {3236, 758}, {3246, 758},
                                       {3237, 758}, {3239, 758}, {3240, 758}, {3241, 759}};
const ControlHelpTopic kDetailsHelp[] = {{3284, 761}, {3219, 762}, {3222, 763}, {3224, 764}, {3137, 765}};

BoundSwitch BindOverlay(const OverlayBox& box)
{
    const int index = box.index;
    return {box.control,
            [index](COptions& options) {
                return WithArea(options.GetThumbnailOptions(),
                                [index](CThumbnailOptions& t) { return t.GetOverlayFlag(index) ? 1 : 0; });
            },
            [index](COptions& options, int value) {
                WithArea(options.GetThumbnailOptions(),
                         [index, value](CThumbnailOptions& t) { t.SetOverlayFlag(index, value); });
            },
            box.defaultValue};
}

int RunSubDialog(OptionsSubDialog which, QWidget* owner, COptions* options)
{
    if (OptionsSubDialogHook())
        return OptionsSubDialogHook()(which, owner, options);
    if (which == OptionsSubDialog::kFilters) {
        CFiltersDlg dialog(owner, options);
        return dialog.DoModal();
    }
    auto* frame = dynamic_cast<COptionsDlg*>(owner->parentWidget());
    auto* context = frame ? dynamic_cast<DataManager::CDataManagerContext*>(frame->Context()) : nullptr;
    if (which == OptionsSubDialog::kColumns) {
        CPropertyPickerDialog picker(context, options->GetFileListOptions(), owner);
        return picker.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    }
    CTilesPickerDialog picker(context, options->GetFileListOptions(), owner, which == OptionsSubDialog::kTileLines);
    return picker.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Opens the dialog over the page and tells the frame when it saved something.
void OpenSubDialog(COptionsDlgTemplate* page, OptionsSubDialog which)
{
    if (RunSubDialog(which, page, page->Options()) != IDOK)
        return;
    if (auto* frame = dynamic_cast<COptionsDlg*>(page->parentWidget())) {
        if (which == OptionsSubDialog::kFilters)
            frame->SetFiltersChanged();
        else
            frame->SetColumnsChanged();
    }
}

} // namespace

std::function<int(OptionsSubDialog, QWidget*, COptions*)>& OptionsSubDialogHook()
{
    static std::function<int(OptionsSubDialog, QWidget*, COptions*)> hook;
    return hook;
}

// ---- File list ----

COptionsNewFilelistDlg::COptionsNewFilelistDlg(QWidget* parent, COptions* options)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_FILELIST, IDS_OPT_FILELIST)
{
    SetHelpTable({std::begin(kFileListHelp), std::end(kFileListHelp)});
    Switches() = {
        BindSwitch(3259, &COptions::GetFileListOptions, &CFileListOptions::autoSelectNewFiles, 1),
        BindSwitch(3260, &COptions::GetFileListOptions, &CFileListOptions::groupArchives, 0),
        BindSwitch(3243, &COptions::GetFileListOptions, &CFileListOptions::useEmbeddedThumbnails, 1),
        BindSwitch(3244, &COptions::GetThumbnailOptions, &CThumbnailOptions::showThumbOnFolder, 1),
        BindSwitch(3250, &COptions::GetFileListOptions, &CFileListOptions::showInfoTips, 1),
        BindSwitch(3252, &COptions::GetGenericOptions, &CGenericOptions::showShellContextAsDefault, 0),
        BindSwitch(3595, &COptions::GetBrowserOptions, &CBrowserOptions::hotTracking, 1),
    };
    Commands().On(3133, [this] { OpenSubDialog(this, OptionsSubDialog::kFilters); });
}

void COptionsNewFilelistDlg::PrepareControls()
{
    if (QWidget* hotTracking = Item(3595))
        hotTracking->setVisible(IsWindowsXPOrLater());
}

void COptionsNewFilelistDlg::LoadPage()
{
    LoadSwitches();
    highlight_.LoadClamped(
        WithArea(Options()->GetFileListOptions(), [](CFileListOptions& f) { return f.highlightStyle; }), 0, 2);
}

void COptionsNewFilelistDlg::DoDataExchange(bool fromControls)
{
    ExchangeSwitches(fromControls);
    ExchangeRadio(fromControls, {3307, 3310, 3308}, highlight_.value);
}

void COptionsNewFilelistDlg::StorePage()
{
    for (const BoundSwitch& bound : Switches())
        if (bound.control == 3243)
            embeddedWritten_ = bound.kept.Changed();
    StoreSwitches();
    StoreKept(highlight_, [this](int v) {
        WithArea(Options()->GetFileListOptions(), [v](CFileListOptions& f) { f.highlightStyle = v; });
    });
}

void COptionsNewFilelistDlg::ResetPage()
{
    ResetSwitches();
    highlight_.value = 2;
}

// ---- Thumbnail display ----

COptionsNewThumbnailDisplayDlg::COptionsNewThumbnailDisplayDlg(QWidget* parent, COptions* options, CDataManagerContext*)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_THUMBDISPLAY, IDS_OPT_THUMBDISPLAY)
{
    SetHelpTable({std::begin(kThumbHelp), std::end(kThumbHelp)});
    Switches() = {
        BindSwitch(3229, &COptions::GetThumbnailOptions, &CThumbnailOptions::showLabels, 1),
        BindSwitch(3461, &COptions::GetThumbnailOptions, &CThumbnailOptions::showDropShadow, 1),
        BindSwitch(3484, &COptions::GetThumbnailOptions, &CThumbnailOptions::showThumbBorder, 1),
        BindSwitch(3917, &COptions::GetThumbnailOptions, &CThumbnailOptions::showOuterBorder, 1),
        BindSwitch(3241, &COptions::GetThumbnailOptions, &CThumbnailOptions::thumbHighQualityScaling, 0),
    };
    for (const OverlayBox& box : kOverlays)
        Switches().push_back(BindOverlay(box));
    Commands().On(3670, [this] { OpenSubDialog(this, OptionsSubDialog::kThumbLines); });
    Commands().On(3916, [this] { OpenSubDialog(this, OptionsSubDialog::kTileLines); });
}

void COptionsNewThumbnailDisplayDlg::PrepareControls()
{
    if (auto* slider = qobject_cast<QSlider*>(Item(3298))) {
        slider->setRange(kSpacingLow, kSpacingHigh);
        slider->setSingleStep(2);
        slider->setPageStep(6);
    }
}

void COptionsNewThumbnailDisplayDlg::LoadPage()
{
    LoadSwitches();
    spacing_.LoadClamped(
        WithArea(Options()->GetThumbnailOptions(), [](CThumbnailOptions& t) { return t.thumbSpacingY; }), kSpacingLow,
        kSpacingHigh);
}

void COptionsNewThumbnailDisplayDlg::DoDataExchange(bool fromControls)
{
    ExchangeSwitches(fromControls);
    auto* slider = qobject_cast<QSlider*>(Item(3298));
    if (!slider)
        return;
    if (fromControls)
        spacing_.value = slider->value();
    else
        slider->setValue(spacing_.value);
}

void COptionsNewThumbnailDisplayDlg::StorePage()
{
    StoreSwitches();
    StoreKept(spacing_, [this](int v) {
        WithArea(Options()->GetThumbnailOptions(),
                 [v](CThumbnailOptions& t) { t.thumbSpacingX = t.thumbSpacingY = v; });
    });
}

void COptionsNewThumbnailDisplayDlg::ResetPage()
{
    ResetSwitches();
    spacing_.value = kSpacingDefault;
}

// ---- Details view ----

COptionsDetailsDlg::COptionsDetailsDlg(QWidget* parent, COptions* options, CDataManagerContext*)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_DETAILS, IDS_OPT_DETAILS)
{
    SetHelpTable({std::begin(kDetailsHelp), std::end(kDetailsHelp)});
    Switches() = {
        BindSwitch(3284, &COptions::GetFileListOptions, &CFileListOptions::showGrid, 0),
        BindSwitch(3219, &COptions::GetFileListOptions, &CFileListOptions::fullRowSelect, 1),
        BindSwitch(3222, &COptions::GetFileListOptions, &CFileListOptions::columnAutoWidth, 0),
        BindSwitch(3224, &COptions::GetFileListOptions, &CFileListOptions::highlightSortColumn, 1),
    };
    Commands().On(3137, [this] { OpenSubDialog(this, OptionsSubDialog::kColumns); });
}

void COptionsDetailsDlg::LoadPage()
{
    LoadSwitches();
}

void COptionsDetailsDlg::StorePage()
{
    StoreSwitches();
}

void COptionsDetailsDlg::ResetPage()
{
    ResetSwitches();
}
