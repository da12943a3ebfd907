// The editor window as host of the editing library: progress in the status bar, edited
// pictures recorded as undo steps, the history, the tabs around the edit view and the preview
// bar's zoom.
#include "editing/EditMgr.h"
#include "editing/panel/ViewTabManager.h"
#include "editing/view/LayerView.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/PhotoWizard.h"

#include <QDockWidget>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

namespace {

constexpr int kProgressRange = 10000;
// The status bar moves in steps of more than 2 %.
constexpr int kProgressStep = 200;

bool IsEmptySelection(const SelectionMask& selection)
{
    const RECT bounds = selection.GetBounds();
    return bounds.left >= bounds.right || bounds.top >= bounds.bottom;
}

} // namespace

int CQORPhotoEditorFrame::ReportProgress(int done, int total)
{
    // A batch over the tagged pictures shows each picture's progress in its own window.
    if (outsideProgress_) {
        outsideProgress_->setRange(0, std::max(total, 0));
        outsideProgress_->setValue(done);
        return 1;
    }
    if (total <= 0 || !statusBar() || !statusBar()->isVisible())
        return 1;
    const int position = static_cast<int>(static_cast<long long>(done) * kProgressRange / total);
    const int shown = GetPaneProgress(kProgressPane);
    if ((position > shown + kProgressStep || position == 0) && position < kProgressRange)
        SetPaneProgress(kProgressPane, position);
    return 1;
}

int CQORPhotoEditorFrame::BeginProgress(BOOL modal, const char*)
{
    progressInDialog_ = modal != FALSE;
    // An empty bar: the first report moves it.
    EnablePaneProgress(kProgressPane, true, kProgressRange);
    SetPaneProgress(kProgressPane, 1);
    return 1;
}

void CQORPhotoEditorFrame::EndProgress()
{
    progressInDialog_ = false;
    EnablePaneProgress(kProgressPane, false);
}

void CQORPhotoEditorFrame::SetEditedImage(Dib* picture, Dib* floatingMask, const char* description, BOOL keepEditing)
{
    if (!keepEditing)
        editingBusy_ = false;
    // Only an adjustment of the whole picture carries over to the tagged pictures of the image
    // browser; the photo wizard's single-picture mode keeps it to this one.
    const bool wholePicture = picture && !floatingMask && !floating_ && (!editMgr_ || !editMgr_->HasMask());
    if (picture && floating_ && floatingMask) {
        // The manager goes on showing the result it handed over: it stays with the window while
        // the piece, a copy, goes into the history.
        editSource_.reset(picture);
        Dib* piece = new Dib;
        if (piece->Assign(*picture))
            FinishFloatingEdit(piece, floatingMask, description ? description : "");
        else
            delete piece;
    } else if (picture) {
        // The selection survives the change when the picture keeps its size.
        std::unique_ptr<SelectionMask> kept;
        if (const SelectionMask* selection = Selection(); selection && !IsEmptySelection(*selection)) {
            kept = std::make_unique<SelectionMask>();
            if (!kept->CopyFrom(*selection))
                kept.reset();
        }
        if (RecordPictureChange(picture, nullptr, description ? description : "", true) && kept &&
            kept->GetWidth() == picture_->GetWidth() && kept->GetHeight() == picture_->GetHeight())
            InstallSelection(std::move(kept));
    }
    if (!keepEditing)
        EndEditSession();
    if (wholePicture && (!wizard_ || wizard_->Mode() == 1))
        ApplyToTaggedImages();
}

int CQORPhotoEditorFrame::EndEditSession()
{
    editingBusy_ = false;
    editTabShown_ = false;
    if (viewTabs_) {
        viewTabs_->SelectTab(CViewTabManager::kCurrentTab, TRUE);
        viewTabs_->ShowEditTab(FALSE);
    }
    // The preview pane goes with the page.
    if (previewPane_)
        previewPane_->hide();
    EnablePaneProgress(kProgressPane, false);
    openPageName_.clear();
    setFocus();
    return 1;
}

const char* CQORPhotoEditorFrame::GetUndoDescription()
{
    undoText_ = history_.UndoDescription();
    return undoText_.c_str();
}

const char* CQORPhotoEditorFrame::GetRedoDescription()
{
    redoText_ = history_.RedoDescription();
    return redoText_.c_str();
}

void CQORPhotoEditorFrame::ShowPanes(BOOL show)
{
    if (!previewPane_)
        return;
    previewPane_->setVisible(show != FALSE);
    if (show) {
        previewPane_->raise();
        previewPane_->activateWindow();
    }
}

void CQORPhotoEditorFrame::ShowEditTabAndFocus(const char*)
{
    if (!picture_)
        return;
    editingBusy_ = true;
    SetToolKind(0);
    ShowEditTab(nullptr);
    if (CLayerView* view = GetEditView())
        view->setFocus();
}

void CQORPhotoEditorFrame::SelectEditTabPage()
{
    if (viewTabs_)
        viewTabs_->SelectTab(CViewTabManager::kEditTab, TRUE);
}

void CQORPhotoEditorFrame::SelectViewTabPage()
{
    if (viewTabs_)
        viewTabs_->SelectTab(CViewTabManager::kCurrentTab, TRUE);
}

void CQORPhotoEditorFrame::ShowEditTab(const char*)
{
    editTabShown_ = true;
    if (viewTabs_) {
        viewTabs_->ShowEditTab(TRUE);
        viewTabs_->SelectTab(CViewTabManager::kEditTab, TRUE);
    }
}

// The edit view's tools take the pointer first (painting, selections, the view's own moves);
// what reaches the window after them asks nothing of it: the cursor and the status bar follow
// the pointer through SetToolCursor.
void CQORPhotoEditorFrame::OnViewMouseUp(UINT, int, int) {}
void CQORPhotoEditorFrame::OnViewMouseDown(UINT, int, int) {}

const QCursor* CQORPhotoEditorFrame::SetToolCursor(UINT flags, int x, int y)
{
    ChooseToolCursor(QPoint(x, y), flags);
    return nullptr;
}

void CQORPhotoEditorFrame::OnViewSetCursor(UINT, UINT) {}

int CQORPhotoEditorFrame::QueryPanel(int level)
{
    previewFit_ = level == kPreviewFit;
    if (!previewFit_)
        previewLevel_ = std::clamp(level, 0, static_cast<int>(kPreviewLastStep));
    return previewFit_ ? kPreviewFit : previewLevel_;
}

void CQORPhotoEditorFrame::FitImage()
{
    if (picture_)
        ZoomToFit(picture_->GetWidth(), picture_->GetHeight(), true);
}
