// The viewer's pages: the Viewer window page (read-ahead, start-up and drop modes, resampling
// and the window switches) and the Display page under it (window size, background, zoom).

#include "options/OptionsPages.h"

#include "controls/Buttons.h"
#include "core/Options.h"
#include "core/OptionsViewer.h"
#include "options/OptionsResources.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>

namespace {

const char* const kZoomModes[] = {"實際大小", "符合寬度", "符合高度", "符合影像"};
const char* const kResizeModes[] = {"僅縮小", "僅放大", "縮小或放大"};

const ControlHelpTopic kViewerHelp[] = {{3161, 831}, {3162, 832}, {3165, 833}, {3167, 833}, {3163, 834},
                                        {3164, 834}, {3272, 834}, {3168, 835}, {3169, 835}, {3170, 836},
                                        {3173, 837}, {3171, 838}, {3174, 839}, {3172, 840}, {3175, 841},
                                        {3372, 842}};
const ControlHelpTopic kViewerWndHelp[] = {{3176, 851}, {3178, 851}, {3177, 852}, {3179, 853}, {3182, 854},
                                           {3183, 854}, {3184, 854}, {3185, 854}, {3186, 855}, {3180, 856},
                                           {3393, 857}, {3181, 858}};

void FillViewerList(QComboBox* combo, const char* const* items, std::size_t count)
{
    if (!combo)
        return;
    combo->clear();
    for (std::size_t i = 0; i < count; ++i)
        combo->addItem(QString::fromUtf8(items[i]));
}

void SetDlgItemCheck(QWidget* dialog, int id, bool on)
{
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

// The resize list: shrink only, enlarge only, both; -1 when neither is set.
int ResizeIndex(int shrink, int enlarge)
{
    if (shrink && enlarge)
        return 2;
    return shrink ? 0 : enlarge ? 1 : -1;
}

} // namespace

// ---- Viewer window ----

COptionsNewViewerDlg::COptionsNewViewerDlg(QWidget* parent, COptions* options)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_VIEWER, IDS_OPT_VIEWER)
{
    SetHelpTable({std::begin(kViewerHelp), std::end(kViewerHelp)});
    using V = CViewerOptions;
    Switches() = {
        BindSwitch(3161, &COptions::GetViewerOptions, &V::ssReadAhead, 1),
        BindSwitch(3162, &COptions::GetViewerOptions, &V::ssCacheBehind, 1),
        BindSwitch(3170, &COptions::GetViewerOptions, &V::alwaysOnTop, 0),
        BindSwitch(3173, &COptions::GetViewerOptions, &V::exitAfterDelete, 0),
        BindSwitch(3171, &COptions::GetViewerOptions, &V::fullScreenMode, 0),
        BindSwitch(3174, &COptions::GetViewerOptions, &V::viewAll, 1),
        BindSwitch(3172, &COptions::GetViewerOptions, &V::blankCursor, 1),
        BindSwitch(3175, &COptions::GetViewerOptions, &V::showFullPath, 0),
        BindSwitch(3372, &COptions::GetViewerOptions, &V::showPlaceHolder, 0),
    };
}

void COptionsNewViewerDlg::LoadPage()
{
    LoadSwitches();
    WithArea(Options()->GetViewerOptions(), [this](CViewerOptions& v) {
        startup_.Load(v.startupMode);
        drop_.Load(v.dropTargetMode);
    });
    WithArea(Options()->GetDisplayOptions(), [this](CDisplayOptions& d) { resample_.Load(d.viewingResampleLevel); });
}

void COptionsNewViewerDlg::DoDataExchange(bool fromControls)
{
    ExchangeSwitches(fromControls);
    if (!fromControls) {
        SetDlgItemCheck(this, 3165, startup_.value == 1);
        SetDlgItemCheck(this, 3167, startup_.value == 0);
        SetDlgItemCheck(this, 3163, resample_.value == 0);
        SetDlgItemCheck(this, 3164, resample_.value == 1);
        SetDlgItemCheck(this, 3272, resample_.value == 2);
        SetDlgItemCheck(this, 3168, drop_.value == 1);
        SetDlgItemCheck(this, 3169, drop_.value == 2);
        return;
    }
    auto on = [this](int id) { return IsDlgButtonChecked(this, id) == BST_CHECKED; };
    resample_.value = on(3272) ? 2 : on(3164) ? 1 : 0;
    startup_.value = on(3165) ? 1 : 0;
    drop_.value = on(3169) ? 2 : on(3168) ? 1 : 0;
}

void COptionsNewViewerDlg::StorePage()
{
    StoreSwitches();
    auto viewer = Options()->GetViewerOptions();
    StoreKept(startup_, [&](int v) { WithArea(viewer, [v](CViewerOptions& o) { o.startupMode = v; }); });
    StoreKept(drop_, [&](int v) { WithArea(viewer, [v](CViewerOptions& o) { o.dropTargetMode = v; }); });
    StoreKept(resample_, [this](int v) {
        WithArea(Options()->GetDisplayOptions(), [v](CDisplayOptions& d) { d.viewingResampleLevel = v; });
    });
}

void COptionsNewViewerDlg::ResetPage()
{
    ResetSwitches();
    startup_.value = 1;
    resample_.value = 0;
    drop_.value = 2;
}

// ---- Display ----

std::function<bool(QWidget*, const std::string&, std::string*)>& COptionsNewViewerWndDlg::ImagePicker()
{
    static std::function<bool(QWidget*, const std::string&, std::string*)> picker =
        [](QWidget* owner, const std::string& start, std::string* chosen) {
            const QString path = QFileDialog::getOpenFileName(
                owner, QString::fromUtf8(OptionsString(IDS_OPT_BACKGROUND_IMAGE)), QString::fromStdString(start),
                QString(), nullptr, QFileDialog::DontUseNativeDialog);
            *chosen = path.toStdString();
            return !path.isEmpty();
        };
    return picker;
}

COptionsNewViewerWndDlg::COptionsNewViewerWndDlg(QWidget* parent, COptions* options)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_VIEWERWND, IDS_OPT_VIEWERWND)
{
    SetHelpTable({std::begin(kViewerWndHelp), std::end(kViewerWndHelp)});
    for (int id : {3176, 3178})
        Commands().On(id, [this] {
            UpdateData(true);
            EnableControls();
        });
    Commands().On(3186, [this] { OnBrowseImage(); });
}

void COptionsNewViewerWndDlg::PrepareControls()
{
    FillViewerList(qobject_cast<QComboBox*>(Item(3180)), kZoomModes, std::size(kZoomModes));
    FillViewerList(qobject_cast<QComboBox*>(Item(3181)), kResizeModes, std::size(kResizeModes));
    auto* button = new CColorBtn;
    button->SubclassDlgItem(3184, this);
    // Pressing the colour button chooses the custom colour, whatever colour is then picked.
    connect(button, &QAbstractButton::pressed, this, [this] { SelectBackground(1); });
}

void COptionsNewViewerWndDlg::LoadPage()
{
    WithArea(Options()->GetViewerOptions(), [this](CViewerOptions& v) {
        style_.Load(v.backgroundStyle);
        colour_.Load(v.backgroundColour);
        centre_.Load(v.autoCenterWindow ? 1 : 0);
        savePosition_.Load(v.autoSaveWindowPosition ? 1 : 0);
        fitWindow_.Load(v.autoSizeWindow ? 1 : 0);
        zoom_.Load(v.zoomMode);
        shrink_.Load(v.autoShrink);
        enlarge_.Load(v.autoZoom);
        stickyZoom_.Load(v.stickyZoom ? 1 : 0);
        image_.Load(v.backgroundImage);
    });
}

void COptionsNewViewerWndDlg::DoDataExchange(bool fromControls)
{
    ExchangeCheck(fromControls, 3177, centre_.value);
    ExchangeCheck(fromControls, 3179, savePosition_.value);
    ExchangeCheck(fromControls, 3393, stickyZoom_.value);
    auto* colour = dynamic_cast<CColorBtn*>(Item(3184));
    if (fromControls) {
        auto on = [this](int id) { return IsDlgButtonChecked(this, id) == BST_CHECKED; };
        style_.value = on(3182) ? 0 : on(3183) ? 1 : on(3185) ? 2 : 0;
        fitWindow_.value = on(3176) ? 1 : 0;
        if (colour)
            colour_.value = colour->GetColor();
        if (auto* zoom = qobject_cast<QComboBox*>(Item(3180)); zoom && zoom->currentIndex() >= 0)
            zoom_.value = zoom->currentIndex();
        return;
    }
    SetDlgItemCheck(this, 3182, style_.value == 0);
    SetDlgItemCheck(this, 3183, style_.value == 1);
    SetDlgItemCheck(this, 3185, style_.value == 2);
    SetDlgItemCheck(this, 3176, fitWindow_.value != 0);
    SetDlgItemCheck(this, 3178, fitWindow_.value == 0);
    if (colour)
        colour->SetColor(colour_.value);
    if (auto* zoom = qobject_cast<QComboBox*>(Item(3180))) {
        const QSignalBlocker quiet(zoom);
        zoom->setCurrentIndex(zoom_.value >= 0 && zoom_.value <= 3 ? zoom_.value : -1);
    }
    if (auto* resize = qobject_cast<QComboBox*>(Item(3181))) {
        const QSignalBlocker quiet(resize);
        resize->setCurrentIndex(ResizeIndex(shrink_.value, enlarge_.value));
    }
    EnableControls();
}

void COptionsNewViewerWndDlg::EnableControls()
{
    EnableDlgItem(this, 3179, fitWindow_.value == 0);
    EnableDlgItem(this, 3177, fitWindow_.value != 0);
    const bool fitted = zoom_.value >= 1 && zoom_.value <= 3;
    EnableDlgItem(this, 3188, fitted);
    EnableDlgItem(this, 3181, fitted);
}

void COptionsNewViewerWndDlg::OnControlNotify(int id, WORD code)
{
    if (code != CBN_SELCHANGE)
        return;
    if (id == 3180) {
        UpdateData(true);
        EnableControls();
    } else if (id == 3181) {
        const int index = qobject_cast<QComboBox*>(Item(3181))->currentIndex();
        shrink_.value = index != 1 ? 1 : 0;
        enlarge_.value = index != 0 ? 1 : 0;
    }
}

void COptionsNewViewerWndDlg::SelectBackground(int style)
{
    SetDlgItemCheck(this, 3182, style == 0);
    SetDlgItemCheck(this, 3183, style == 1);
    SetDlgItemCheck(this, 3185, style == 2);
}

void COptionsNewViewerWndDlg::OnBrowseImage()
{
    SelectBackground(2);
    std::string chosen;
    if (ImagePicker()(this, image_.value, &chosen) && !chosen.empty())
        image_.value = chosen;
}

void COptionsNewViewerWndDlg::StorePage()
{
    auto viewer = Options()->GetViewerOptions();
    auto put = [&](const Kept<int>& kept, int CViewerOptions::*member) {
        StoreKept(kept, [&](int v) { WithArea(viewer, [&](CViewerOptions& o) { o.*member = v; }); });
    };
    put(style_, &CViewerOptions::backgroundStyle);
    StoreKept(colour_, [&](COLORREF v) { WithArea(viewer, [v](CViewerOptions& o) { o.backgroundColour = v; }); });
    put(centre_, &CViewerOptions::autoCenterWindow);
    put(savePosition_, &CViewerOptions::autoSaveWindowPosition);
    put(fitWindow_, &CViewerOptions::autoSizeWindow);
    put(zoom_, &CViewerOptions::zoomMode);
    put(shrink_, &CViewerOptions::autoShrink);
    put(stickyZoom_, &CViewerOptions::stickyZoom);
    put(enlarge_, &CViewerOptions::autoZoom);
    StoreKept(image_, [&](const std::string& v) {
        WithArea(viewer, [&v](CViewerOptions& o) { o.SetBackgroundImage(v.c_str()); });
    });
}

// The background image stays: only its use is reset.
void COptionsNewViewerWndDlg::ResetPage()
{
    centre_.value = 1;
    savePosition_.value = 1;
    shrink_.value = 1;
    enlarge_.value = 0;
    zoom_.value = 3;
    stickyZoom_.value = 0;
    colour_.value = RGB(0, 0, 0);
    style_.value = 0;
    fitWindow_.value = 0;
}
