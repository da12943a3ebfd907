// The viewer's edit history, its quick edits and its side of the editing library's host
// interface.

#include "viewer/ViewerEditing.h"

#include "core/ProgressDialog.h"
#include "imaging/Convert.h"
#include "imaging/Geometry.h"
#include "imaging/Operations.h"
#include "plugins/host/Image.h"
#include "viewer/VImageView.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace viewer_detail;

namespace {

struct DepthCommand {
    UINT id;
    PixelFormat format;
};
constexpr DepthCommand kDepthCommands[] = {
    {2315, PF_GREY1}, {2316, PF_GREY4},  {2317, PF_GREY8},  {2318, PF_PALETTE4}, {2319, PF_PALETTE8},
    {2320, PF_RGB555}, {2321, PF_RGB24}, {2322, PF_GREY16}, {2323, PF_RGB48},
};

struct ToolPage {
    UINT id;
    const char* page;
    int index;
};
constexpr ToolPage kToolPages[] = {
    {2355, "CROP", -1},         {2358, "REDEYE", -1},       {2359, "SHARPNESS", 0},    {2360, "SHARPNESS", 1},
    {2361, "SHARPNESS", 2},     {2362, "EXPOSURE", 0},      {2363, "EXPOSURE", 1},     {2364, "EXPOSURE", 2},
    {2530, "EXPOSURE", 3},      {2365, "COLOR", 3},         {2366, "COLOR", 2},        {2367, "COLOR", 0},
    {2368, "COLOR", 1},         {2369, "NOISE", 1},         {2370, "NOISE", 0},        {2498, "EFFECTS_COLOR", 0},
    {2500, "EFFECTS_COLOR", 1}, {2502, "LIGHT", 0},         {2503, "USER_DEFINED", 0}, {2504, "DISTORT", 2},
    {2505, "DISTORT", 1},       {2506, "DISTORT", 0},       {2507, "DISTORT", 3},      {2508, "DISTORT", 4},
    {2509, "DISTORT", 5},       {2510, "DISTORT", 6},       {2513, "ARTISTIC", 0},     {2514, "ARTISTIC", 3},
    {2515, "ARTISTIC", 1},      {2517, "ARTISTIC", 2},      {2518, "ARTISTIC", 4},     {2519, "ARTISTIC", 5},
    {2520, "ARTISTIC", 6},      {2522, "ARTISTIC", 7},      {2523, "ARTISTIC", 8},     {2524, "ARTISTIC", 9},
    {2525, "ARTISTIC", 10},     {2526, "ARTISTIC", 11},
};

struct QuickEffectEntry {
    UINT id;
    Dib* (*run)(const Dib*);
    const char* description;
};
Dib* Negative(const Dib* dib) { return InvertDib(dib, nullptr, nullptr); }
Dib* Sepia(const Dib* dib) { return ColorizeDib(dib, 8, 24, nullptr, nullptr); }
Dib* EdgeDetect(const Dib* dib) { return LaplacianEdgeDib(dib, nullptr, nullptr); }
Dib* CrossEmboss(const Dib* dib) { return Convolve5x5PatternDib(dib, nullptr, nullptr); }
Dib* PencilSketch(const Dib* dib) { return InvertedEdgeDib(dib, nullptr, nullptr); }
constexpr QuickEffectEntry kQuickEffects[] = {
    {ID_VIEWER_NEGATIVE, Negative, kNegativeText},
    {ID_VIEWER_SEPIA, Sepia, kSepiaText},
    {ID_VIEWER_EDGE_DETECT, EdgeDetect, kEdgeDetectText},
    {ID_VIEWER_CROSS_EMBOSS, CrossEmboss, kCrossEmbossText},
    {ID_VIEWER_PENCIL_SKETCH, PencilSketch, kPencilSketchText},
};

// The current bitmap that a quick edit reads, released afterwards when it was made for it.
class CurrentBitmap {
public:
    explicit CurrentBitmap(ViewerPictures& pictures) : dib_(pictures.GetCurrentDib(&owned_)) {}
    ~CurrentBitmap()
    {
        if (owned_)
            DeleteDib(dib_);
    }
    CurrentBitmap(const CurrentBitmap&) = delete;
    CurrentBitmap& operator=(const CurrentBitmap&) = delete;
    Dib* get() const { return dib_; }

private:
    bool owned_ = false;
    Dib* dib_;
};

} // namespace

PixelFormat DepthCommandFormat(UINT id)
{
    for (const DepthCommand& command : kDepthCommands)
        if (command.id == id)
            return command.format;
    return PF_NONE;
}

bool ToolPageOfCommand(UINT id, bool photoEditorInstalled, std::string* page, int* index)
{
    const auto found = std::find_if(std::begin(kToolPages), std::end(kToolPages),
                                    [id](const ToolPage& tool) { return tool.id == id; });
    if (found == std::end(kToolPages))
        return false;
    *page = found->page;
    *index = found->index;
    if (!photoEditorInstalled && *page == "ARTISTIC" && (*index == 4 || *index == 6))
        *index = *index == 4 ? 0 : 1;
    return true;
}

int DecodeProgressToWindow(void* window, int done, int total)
{
    SendMessage(static_cast<HWND>(window), WM_VIEWER_EDIT_PROGRESS, static_cast<WPARAM>(done),
                static_cast<LPARAM>(total));
    return 1;
}

ViewerEditing::ViewerEditing(ViewerPictures& pictures, ViewerEditingFrame* frame)
    : pictures_(pictures), frame_(frame ? frame : &noFrame_)
{
    InitCommands();
}

ViewerEditing::~ViewerEditing()
{
    DeleteDib(sharedDib_);
    DeleteDib(savedSharedDib_);
    ClearHistory();
}

// ---- What the commands look at -----------------------------------------------------------------

PixelFormat ViewerEditing::CurrentFormat() const
{
    if (Dib* edited = history_.GetCurrent())
        return edited->GetPixelFormat();
    Image* image = pictures_.GetCurrentImage();
    if (!image)
        return PF_NONE;
    // The viewer shows deep pictures at 24 bits; the edits read them whole.
    const int bits = image->GetPageBitsPerPixel(-1);
    if (bits == 48)
        return PF_RGB48;
    if (bits == 16)
        return PF_GREY16;
    if (Dib* dib = image->GetPageDib(-1))
        return dib->GetPixelFormat();
    HBITMAP bitmap = image->GetPageBitmap(-1);
    Dib shared;
    if (!bitmap || !shared.FromBitmapShared(bitmap, false))
        return PF_NONE;
    const PixelFormat format = shared.GetPixelFormat();
    shared.Free();
    return format;
}

bool ViewerEditing::HasCurrentBitmap() const
{
    return history_.GetCurrent() || pictures_.GetCurrentImage();
}

bool ViewerEditing::QuickEditAllowed() const
{
    return !pictures_.Host().IsPlugInViewActive();
}

// ---- Commands ------------------------------------------------------------------------------------

void ViewerEditing::InitCommands()
{
    CommandMap& commands = pictures_.Commands();
    for (const QuickEffectEntry& effect : kQuickEffects) {
        const UINT id = effect.id;
        commands.On(id, [this, id] { QuickEffect(id); });
        commands.OnUpdate(id, [this](CmdUI& ui) { ui.Enable(QuickEditAllowed() && CurrentFormat() == PF_RGB24); });
    }
    commands.On(ID_VIEWER_AUTO_EXPOSURE, [this] { AutoExposure(); });
    commands.OnUpdate(ID_VIEWER_AUTO_EXPOSURE, [this](CmdUI& ui) {
        const PixelFormat format = CurrentFormat();
        ui.Enable(QuickEditAllowed() && (format == PF_RGB24 || format == PF_RGB48));
    });
    commands.OnRange(ID_VIEWER_DEPTH_FIRST, ID_VIEWER_DEPTH_LAST, [this](UINT id) { ChangeColourDepth(id); });
    commands.OnUpdateRange(ID_VIEWER_DEPTH_FIRST, ID_VIEWER_DEPTH_LAST, [this](CmdUI& ui) {
        const bool allowed = QuickEditAllowed();
        ui.Enable(allowed && HasCurrentBitmap());
        PixelFormat format = allowed && HasCurrentBitmap() ? CurrentFormat() : PF_NONE;
        if (format == PF_PALETTE1)
            format = PF_GREY1;
        ui.SetCheck(allowed && format != PF_NONE && format == DepthCommandFormat(ui.Id()) ? 1 : 0);
    });
    commands.On(ID_VIEWER_ROTATE_LEFT, [this] { Rotate(false); });
    commands.On(ID_VIEWER_ROTATE_RIGHT, [this] { Rotate(true); });
    for (UINT id : {ID_VIEWER_ROTATE_LEFT, ID_VIEWER_ROTATE_RIGHT})
        commands.OnUpdate(id, [this](CmdUI& ui) { ui.Enable(QuickEditAllowed() && pictures_.GetCurrentImage()); });
    commands.On(ID_VIEWER_UNDO, [this] { Undo(); });
    commands.On(ID_VIEWER_REDO, [this] { Redo(); });
    commands.OnUpdate(ID_VIEWER_UNDO, [this](CmdUI& ui) { UpdateUndo(ui); });
    commands.OnUpdate(ID_VIEWER_REDO, [this](CmdUI& ui) { UpdateRedo(ui); });

    // The editing mode and the tool pages opened directly.
    commands.On(ID_VIEWER_EDIT_MODE, [this] {
        if (!frame_->IsEditMode())
            frame_->EnterEditMode();
    });
    commands.OnUpdate(ID_VIEWER_EDIT_MODE,
                      [this](CmdUI& ui) { ui.Enable(QuickEditAllowed() && pictures_.GetCurrentImage()); });
    commands.On(ID_VIEWER_FINISH_EDITING, [this] {
        if (frame_->IsEditMode())
            frame_->LeaveEditMode();
    });
    commands.OnUpdate(ID_VIEWER_FINISH_EDITING,
                      [this](CmdUI& ui) { ui.Enable(QuickEditAllowed() && !pictures_.IsNavigationLocked()); });
    const auto toolPages = [this](UINT id) { OpenToolPage(id); };
    const auto toolUpdate = [this](CmdUI& ui) {
        std::string page;
        int index = 0;
        const PixelFormat format = CurrentFormat();
        bool enabled = ToolPageOfCommand(ui.Id(), true, &page, &index);
        switch (ui.Id()) {
        case ID_VIEWER_CROP:
            enabled = enabled && HasCurrentBitmap();
            break;
        case 2358: case 2359: case 2360: case 2364: case 2366: case 2367: case 2368: case ID_VIEWER_CURVES:
            enabled = enabled && (format == PF_RGB24 || format == PF_RGB48);
            break;
        case 2362: case 2363:
            enabled = enabled && (format == PF_RGB24 || format == PF_RGB48 || format == PF_GREY8);
            break;
        default:
            enabled = enabled && format == PF_RGB24;
        }
        ui.Enable(QuickEditAllowed() && enabled);
    };
    commands.On(ID_VIEWER_CROP, [this] { OpenToolPage(ID_VIEWER_CROP); });
    commands.OnUpdate(ID_VIEWER_CROP, toolUpdate);
    commands.On(ID_VIEWER_CURVES, [this] { OpenToolPage(ID_VIEWER_CURVES); });
    commands.OnUpdate(ID_VIEWER_CURVES, toolUpdate);
    commands.OnRange(ID_VIEWER_TOOL_FIRST, ID_VIEWER_TOOL_LAST, toolPages);
    commands.OnUpdateRange(ID_VIEWER_TOOL_FIRST, ID_VIEWER_TOOL_LAST, toolUpdate);
    commands.On(ID_VIEWER_RESIZE, [this] { OpenToolPage(ID_VIEWER_RESIZE); });
    commands.OnUpdate(ID_VIEWER_RESIZE, [this](CmdUI& ui) { ui.Enable(QuickEditAllowed() && HasCurrentBitmap()); });
    commands.On(ID_VIEWER_ADJUST_EXPOSURE, [this] { OpenToolPage(ID_VIEWER_ADJUST_EXPOSURE); });
    commands.OnUpdate(ID_VIEWER_ADJUST_EXPOSURE, [this](CmdUI& ui) {
        const PixelFormat format = CurrentFormat();
        ui.Enable(QuickEditAllowed() && pictures_.GetCurrentImage() &&
                  (format == PF_RGB24 || format == PF_RGB48 || format == PF_GREY8));
    });
    // The quick effects of the range have their own handlers above (registered first).
    commands.OnRange(ID_VIEWER_EFFECT_FIRST, ID_VIEWER_EFFECT_LAST, toolPages);
    commands.OnUpdateRange(ID_VIEWER_EFFECT_FIRST, ID_VIEWER_EFFECT_LAST, toolUpdate);
}

void ViewerEditing::OpenToolPage(UINT id)
{
    std::string page;
    int index = -1;
    if (id == ID_VIEWER_RESIZE || id == ID_VIEWER_ADJUST_EXPOSURE) {
        // Outside the editing mode only.
        if (frame_->IsEditMode())
            return;
        page = id == ID_VIEWER_RESIZE ? "RESIZE" : "EXPOSURE";
        index = id == ID_VIEWER_ADJUST_EXPOSURE && CurrentFormat() == PF_GREY8 ? 1 : -1;
    } else if (!ToolPageOfCommand(id, frame_->HasPhotoEditor(), &page, &index)) {
        return;
    }
    if (!frame_->IsEditMode())
        frame_->EnterEditMode();
    if (!frame_->IsEditMode())
        return;
    applyEditOnEnd_ = true;
    editMgr_.OpenFilter(page.c_str(), index);
}

// ---- Quick edits ---------------------------------------------------------------------------------

void ViewerEditing::QuickEffect(UINT id)
{
    const auto effect = std::find_if(std::begin(kQuickEffects), std::end(kQuickEffects),
                                     [id](const QuickEffectEntry& e) { return e.id == id; });
    if (effect == std::end(kQuickEffects))
        return;
    CurrentBitmap source(pictures_);
    if (!source.get() || source.get()->GetPixelFormat() != PF_RGB24)
        return;
    if (Dib* result = effect->run(source.get()))
        ApplyEditResult(result, effect->description, 0);
}

void ViewerEditing::AutoExposure()
{
    if (frame_->IsEditMode())
        return;
    CurrentBitmap source(pictures_);
    if (!source.get())
        return;
    const PixelFormat format = source.get()->GetPixelFormat();
    if (format != PF_RGB24 && format != PF_RGB48)
        return;
    if (Dib* result = AutoLevelsDib(source.get(), 0.1, 0.1, nullptr, nullptr))
        ApplyEditResult(result, kAutoExposureText, 0);
}

void ViewerEditing::ChangeColourDepth(UINT id)
{
    const PixelFormat target = DepthCommandFormat(id);
    CurrentBitmap source(pictures_);
    if (target == PF_NONE || !source.get() || source.get()->GetPixelFormat() == target)
        return;
    ProgressDialog progress;
    progress.Create(nullptr, frame_->ProgressOwner(), 0, 0, false);
    progress.SetTitle(kDepthProgressTitle);
    progress.SetMessage(kDepthProgressText);
    progress.Show();
    Dib* result = ConvertDibToFormat(source.get(), target, &ProgressDialog::ProgressCallback, &progress, nullptr, 0);
    progress.Close();
    // The converter answers its argument for a picture already in the format.
    if (result && result != source.get())
        ApplyEditResult(result, kColourDepthText, 0);
}

void ViewerEditing::Rotate(bool right)
{
    if (frame_->IsEditMode() || !pictures_.GetCurrentImage())
        return;
    pictures_.ScrollToTopLeft();
    CurrentBitmap source(pictures_);
    if (!source.get())
        return;
    if (Dib* result = RotateDibQuarterTurns(source.get(), right ? 90 : 270, nullptr, nullptr)) {
        ApplyEditResult(result, right ? kRotateRightText : kRotateLeftText, 0);
        pictures_.ApplyZoomMode();
    }
}

// ---- The history -------------------------------------------------------------------------------

void ViewerEditing::ShowEditedPicture(Dib* dib, DWORD flags)
{
    auto* picture = new Image(pictures_.GetManager(), nullptr, false);
    if (!picture->SetFromDib(dib, dib->GetWidth(), dib->GetHeight())) {
        delete picture;
        return;
    }
    if (pictures_.Host().IsPaneVisible(kHistogramPaneId))
        pictures_.Host().ShowHistogramOf(picture);
    pictures_.GetImageView()->SetImage(picture, flags | kSetImageOwned, 0);
    shownEdit_ = picture;
    pictures_.SetShowsEditedPicture(true);
}

void ViewerEditing::ClearHistory()
{
    ImageView* view = pictures_.GetImageView();
    if (shownEdit_ && view && pictures_.ShowsEditedPicture() && view->GetImage() == shownEdit_)
        view->SetImage(nullptr, kSetImageNoRepaint, 0);
    shownEdit_ = nullptr;
    history_.Clear();
}

int ViewerEditing::ApplyEditResult(Dib* dib, const std::string& description, int)
{
    history_.Push(dib, description);
    ShowEditedPicture(dib, 0);
    AfterStep();
    return 1;
}

void ViewerEditing::AfterStep()
{
    pictures_.RefitAfterEdit();
    if (pictures_.Host().IsPaneVisible(kNavigatorPaneId))
        pictures_.Host().SetViewerTimer(kNavigatorTimer, 100);
}

void ViewerEditing::HandCurrentToEditor()
{
    bool owned = false;
    Dib* dib = pictures_.GetCurrentDib(&owned);
    // A record made to share the page's bitmap is kept until the next picture replaces it.
    DeleteDib(sharedDib_);
    sharedDib_ = owned ? dib : nullptr;
    // The crop and resize pages estimate file sizes in the picture's own format.
    Image* image = pictures_.GetImageView() ? pictures_.GetImageView()->GetImage() : nullptr;
    editMgr_.SetImageFormatCode(image ? static_cast<int>(image->GetFormatCode()) : 0);
    editMgr_.SetImage(dib, nullptr, FALSE);
    if (CViewTabManager* tabs = frame_->GetViewTabs()) {
        tabs->SetCurrentDib(dib);
        tabs->SetSavedDib(history_.GetCurrent() ? SavedPicture() : dib);
        if (history_.GetPosition() == 0)
            tabs->SetCurrentTabLabel("");
    }
}

Dib* ViewerEditing::SavedPicture()
{
    bool owned = false;
    Dib* dib = pictures_.GetUneditedDib(&owned);
    DeleteDib(savedSharedDib_);
    savedSharedDib_ = owned ? dib : nullptr;
    return dib;
}

void ViewerEditing::ReleaseEditorPictures()
{
    editMgr_.ResetViews();
    editMgr_.SetImage(nullptr, nullptr, FALSE);
    if (CViewTabManager* tabs = frame_->GetViewTabs()) {
        tabs->SetCurrentDib(nullptr);
        tabs->SetSavedDib(nullptr);
    }
    DeleteDib(sharedDib_);
    sharedDib_ = nullptr;
    DeleteDib(savedSharedDib_);
    savedSharedDib_ = nullptr;
}

void ViewerEditing::ShowStep(Dib* dib, const std::string& description)
{
    if (frame_->IsEditMode()) {
        if (!dib) {
            HandCurrentToEditor();
            return;
        }
        editMgr_.SetImage(dib, nullptr, FALSE);
        if (CViewTabManager* tabs = frame_->GetViewTabs()) {
            tabs->SetCurrentDib(dib);
            tabs->SetCurrentTabLabel(description.c_str());
        }
        return;
    }
    if (dib)
        ShowEditedPicture(dib, 0);
    else
        ShowUnedited();
    if (pictures_.Host().IsPaneVisible(kNavigatorPaneId))
        pictures_.Host().SetViewerTimer(kNavigatorTimer, 100);
    pictures_.RefitAfterEdit();
}

void ViewerEditing::ShowUnedited()
{
    pictures_.SetShowsEditedPicture(false);
    pictures_.ShowCurrentUnedited();
}

void ViewerEditing::Undo()
{
    if (history_.GetPosition() == 0)
        return;
    Dib* dib = history_.UndoStep();
    ShowStep(dib, history_.GetUndoDescription());
}

void ViewerEditing::Redo()
{
    if (!history_.CanRedo())
        return;
    Dib* dib = history_.RedoStep();
    ShowStep(dib, history_.GetUndoDescription());
}

void ViewerEditing::UpdateUndo(CmdUI& ui) const
{
    std::string text = kUndoText;
    if (history_.GetPosition() != 0)
        text += " " + history_.GetUndoDescription() + kUndoKeyText;
    ui.SetText(text.c_str());
    const bool shown = pictures_.ShowsEditedPicture() || frame_->IsEditMode();
    ui.Enable(shown && history_.GetPosition() != 0);
}

void ViewerEditing::UpdateRedo(CmdUI& ui) const
{
    std::string text = kRedoText;
    if (history_.CanRedo())
        text += " " + history_.GetRedoDescription() + kRedoKeyText;
    ui.SetText(text.c_str());
    // After undoing every step the unedited picture is shown, and it can still be redone.
    const bool shown = pictures_.ShowsEditedPicture() || frame_->IsEditMode() || history_.GetPosition() == 0;
    ui.Enable(shown && history_.CanRedo());
}

// ---- Progress ------------------------------------------------------------------------------------

int ViewerEditing::BeginProgress(BOOL modal, const char* text)
{
    progressInDialog_ = modal ? 1 : 0;
    if (progressInDialog_ == 1) {
        if (!progressDialog_) {
            progressDialog_ = std::make_unique<ProgressDialog>();
            progressDialog_->Create(nullptr, frame_->ProgressOwner(), 0, 0, false);
            progressDialog_->SetTitle(kEditProgressTitle);
            const std::string message = text && *text ? std::string(kApplyingText) + " " + text + "..."
                                                       : std::string(kEditProgressTitle);
            progressDialog_->SetMessage(message.c_str());
            progressDialog_->SetSmoothBar(true);
            progressDialog_->Show();
        }
    } else if (frame_->IsStatusBarVisible()) {
        frame_->ResetProgressBar();
    }
    if (pictures_.IsNavigationLocked())
        editOperationRunning_ = true;
    return pictures_.IsNavigationLocked() ? 1 : 0;
}

int ViewerEditing::ReportProgress(int done, int total)
{
    if (progressInDialog_ == 1) {
        if (!progressDialog_)
            return 1;
        progressDialog_->PumpMessages();
        if (progressDialog_->IsCancelled()) {
            EndProgress();
            return 0;
        }
        progressDialog_->SetProgress(done, total);
        return 1;
    }
    if (!frame_->IsStatusBarVisible() || total <= 0)
        return 1;
    const int p = static_cast<int>(std::int64_t{done} * kEditProgressRange / total);
    const int current = frame_->GetProgressValue();
    // Steps of 2 % or less are not drawn, nor is the end; a report below the bar leaves it,
    // except 0, which empties it.
    if (p >= kEditProgressRange || (p != 0 && p - current <= 200))
        return 1;
    frame_->SetProgressValue(p, !pictures_.IsNavigationLocked());
    return 1;
}

void ViewerEditing::EndProgress()
{
    if (progressInDialog_ == 1) {
        if (progressDialog_)
            progressDialog_->Close();
        progressDialog_.reset();
    } else if (frame_->IsStatusBarVisible()) {
        frame_->ResetProgressBar();
    }
    editOperationRunning_ = false;
}

// ---- Pictures from the editing library ---------------------------------------------------------

void ViewerEditing::RemoveEditTab()
{
    editTabShown_ = false;
    if (CViewTabManager* tabs = frame_->GetViewTabs()) {
        tabs->SelectTab(CViewTabManager::kCurrentTab, FALSE);
        tabs->ShowEditTab(FALSE);
    }
    frame_->ShowPreviewPane(false);
    pictures_.SetNavigationLocked(false);
}

void ViewerEditing::SetEditedImage(Dib* dib, Dib*, const char* description, BOOL keepEditTab)
{
    if (!dib)
        return;
    const std::string text = description ? description : "";
    history_.Push(dib, text);
    // The manager shows the new picture in the edit view itself once it has handed it over.
    if (CViewTabManager* tabs = frame_->GetViewTabs()) {
        tabs->SetCurrentDib(dib);
        tabs->SetCurrentTabLabel(text.c_str());
    }
    if (frame_->IsStatusBarVisible())
        frame_->SetProgressValue(0, true);
    if (!keepEditTab)
        RemoveEditTab();
    editOperationRunning_ = false;
    frame_->FocusFrame();
    if (applyEditOnEnd_ && !keepEditTab)
        frame_->LeaveEditMode();
}

int ViewerEditing::EndEditSession()
{
    RemoveEditTab();
    editOperationRunning_ = false;
    frame_->FocusFrame();
    if (applyEditOnEnd_)
        frame_->LeaveEditMode();
    return 1;
}

const char* ViewerEditing::GetUndoDescription()
{
    undoDescription_ = history_.GetUndoDescription();
    return undoDescription_.c_str();
}

const char* ViewerEditing::GetRedoDescription()
{
    redoDescription_ = history_.GetRedoDescription();
    return redoDescription_.c_str();
}

void ViewerEditing::ShowPanes(BOOL show)
{
    frame_->ShowPreviewPane(show != 0);
}

void ViewerEditing::ShowEditTab(const char* title)
{
    editTabShown_ = true;
    if (CViewTabManager* tabs = frame_->GetViewTabs()) {
        tabs->ShowEditTab(TRUE);
        tabs->SelectTab(CViewTabManager::kEditTab, TRUE);
        tabs->SetEditTabLabel(title);
    }
    pictures_.SetNavigationLocked(true);
}

void ViewerEditing::ShowEditTabAndFocus(const char* title)
{
    ShowEditTab(title);
    if (CViewTabManager* tabs = frame_->GetViewTabs())
        tabs->GetShownView()->setFocus();
}

void ViewerEditing::SelectEditTabPage()
{
    if (CViewTabManager* tabs = frame_->GetViewTabs())
        tabs->SelectTab(CViewTabManager::kEditTab, FALSE);
}

void ViewerEditing::SelectViewTabPage()
{
    if (CViewTabManager* tabs = frame_->GetViewTabs())
        tabs->SelectTab(CViewTabManager::kCurrentTab, FALSE);
}

void ViewerEditing::SetToolCursors(const QCursor& idle, const QCursor& pressed)
{
    idleCursor_ = idle;
    pressedCursor_ = pressed;
}

const QCursor* ViewerEditing::SetToolCursor(UINT, int, int)
{
    CViewTabManager* tabs = frame_->GetViewTabs();
    CEditDIBView* view = tabs ? tabs->GetShownView() : nullptr;
    if (!view || !view->IsScrollable())
        return nullptr;
    previousCursor_ = view->cursor();
    frame_->SetCursor(view->IsButtonDown() ? pressedCursor_ : idleCursor_);
    return &previousCursor_;
}

int ViewerEditing::GetPreviewLimit()
{
    CEditPreviewBar* bar = frame_->GetPreviewBar();
    if (!bar || !bar->isEnabled() || bar->IsFit())
        return kPreviewFit;
    return bar->GetZoomLevel();
}

int ViewerEditing::QueryPanel(int step)
{
    CEditPreviewBar* bar = frame_->GetPreviewBar();
    if (!bar || !bar->isEnabled())
        return 0;
    return bar->SetZoomLevel(step == kPreviewFit ? step : std::clamp(step, 0, static_cast<int>(kPreviewLastStep)));
}

void ViewerEditing::FitImage()
{
    pictures_.RunCommand(ID_VIEWER_FIT_PICTURE);
}
