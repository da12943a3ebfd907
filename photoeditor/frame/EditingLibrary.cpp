// The editing library in the editor window: the manager made once with the bars, the Adjust and
// Filter menus' pages opened on the window's picture, and the manager kept on the picture that
// undo and redo restore.
#include "editing/EditMgr.h"
#include "editing/PreviewWnd.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/EditPreviewBar.h"
#include "editing/panel/ViewTabManager.h"
#include "editing/view/EditDIBView.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/FrameText.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/TaskPanel.h"

#include <QDockWidget>

#include <strings.h>

namespace {

struct FilterPageCommand {
    UINT command;
    const char* sheet;
    int page;
};

const FilterPageCommand kFilterPages[] = {
    {ID_PE_REMOVE_NOISE, "NOISE", 0},      {ID_PE_ADD_NOISE, "NOISE", 1},
    {ID_PE_SHARPEN, "SHARPNESS", 0},       {ID_PE_BLUR, "SHARPNESS", 2},
    {ID_PE_GAUSSIAN_BLUR, "SHARPNESS", 2}, {ID_PE_HUE_SATURATION, "COLOR", 0},
    {ID_PE_RED_GREEN_BLUE, "COLOR", 1},    {ID_PE_COLOUR_CAST, "COLOR", 2},
    {ID_PE_AUTO_COLOUR, "COLOR", 3},       {ID_PE_AUTO_EXPOSURE, "EXPOSURE", 0},
    {ID_PE_LEVELS, "EXPOSURE", 2},         {ID_PE_CURVES, "EXPOSURE", 3},
    {ID_PE_ROTATE_FLIP, "ROTATE", 0},      {ID_PE_RESIZE, "RESIZE", -1},
    {ID_PE_EFFECTS_BROWSER, "EFFECTS", 0},
};

// Pages that work on a floating copy of the selection rather than inside it.
bool WorksOnFloatingCopy(const std::string& page)
{
    return strcasecmp(page.c_str(), "ROTATE") == 0 || strcasecmp(page.c_str(), "RESIZE") == 0;
}

// Pages that place or crop something on the whole picture: they start without the selection.
bool WorksOnWholePicture(const std::string& page)
{
    return strcasecmp(page.c_str(), "REDEYE") == 0 || strcasecmp(page.c_str(), "BUBBLETEXT") == 0 ||
           strcasecmp(page.c_str(), "CROP") == 0;
}

bool IsEmpty(const SelectionMask* selection)
{
    if (!selection || !selection->GetMask())
        return true;
    const RECT bounds = selection->GetBounds();
    return bounds.left >= bounds.right || bounds.top >= bounds.bottom;
}

Dib* CopyOf(const Dib* picture)
{
    if (!picture)
        return nullptr;
    Dib* copy = new Dib;
    if (!copy->Assign(*picture)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// A copy of the selection's 8-bit mask for the manager, which owns it; null for no selection.
Dib* MaskOf(const SelectionMask* selection)
{
    return IsEmpty(selection) ? nullptr : CopyOf(selection->GetMask());
}

} // namespace

void CQORPhotoEditorFrame::SetUpEditingViews()
{
    if (!viewTabs_)
        return;
    if (!editMgr_) {
        editMgr_ = std::make_unique<CEditMgr>();
        editPanel_ = new CEditPanelDlg;
        editPanel_->Create(taskPanel_);
        taskPanelWidget_->SetEditPanel(editPanel_);
        auto* preview =
            new CPreviewWnd(QString::fromStdString(LoadTextWithTitle(EditorFrameResources(), IDS_PE_PREVIEW_BAR, 1024)),
                            "PreviewBar", this);
        addDockWidget(Qt::RightDockWidgetArea, preview);
        previewPane_ = preview;
        previewBar_ = preview->GetPreviewBar();
        previewPane_->setFloating(true);
        previewPane_->setGeometry(PreviewPanePlace());
        previewPane_->hide();
        editMgr_->SetScriptMode(FALSE, TRUE);
        editMgr_->SetHelpFilePath(kPhotoEditorHelpFile);
        editMgr_->Attach(viewTabs_->GetEditView(), editPanel_, previewBar_, this, 1);
        editMgr_->SetOwnerWindow(this);
        editMgr_->SetPanelPane(taskPanel_);
        // The image view reports selection drags in move mode to this window, not to whichever
        // editor window the program counts as its main one.
        if (CLayerView* view = viewTabs_->GetCurrentView()) {
            view->SetNotifyWindow(this);
            view->SetNotify(TRUE);
            // A floating piece is outside the view's selection, yet a press on it drags it.
            view->SetMovablePiece([this](int x, int y) { return FloatingPieceCovers(x, y); });
        }
    }
    viewTabs_->SelectTab(CViewTabManager::kCurrentTab, TRUE);
    editTabShown_ = false;
    viewTabs_->ShowEditTab(FALSE);
    editMgr_->SetImageFormatCode(static_cast<int>(formatCode_));
    editMgr_->SetImage(picture_.get(), nullptr, FALSE);
    ZoomEditingViews();
    editingViewsCreated_ = true;
}

QRect CQORPhotoEditorFrame::PreviewPanePlace() const
{
    // Beside the right edge of the window, from a quarter of its height down to its bottom.
    const QRect client = rect();
    const int height = client.height();
    const QPoint topLeft = mapToGlobal(QPoint(client.right() + 1 - 200, height / 4));
    return QRect(topLeft, QSize(200, height / 2 + 2 * (height / 4) - height / 4));
}

void CQORPhotoEditorFrame::ZoomEditingViews()
{
    if (!viewTabs_)
        return;
    // Both tabs keep the window's zoom: a page opened later shows the picture as the window did.
    const ZoomLevel& level = ZoomTableEntry(zoomIndex_);
    for (CEditDIBView* view : {viewTabs_->GetCurrentView(), viewTabs_->GetEditView()})
        view->SetZoomAndPreviewZoom(level.numerator, level.denominator, FALSE);
}

void CQORPhotoEditorFrame::ReleaseEditingViews()
{
    if (!editMgr_)
        return;
    editingViewsCreated_ = false;
    editMgr_->ResetViews();
    editMgr_->SetImage(nullptr, nullptr, FALSE);
    // The panel's parts move between the panel and the window while pages open and close, so
    // the panel goes as one piece, after the manager that drives it and before the window's
    // children.
    editMgr_.reset();
    delete editPanel_;
    editPanel_ = nullptr;
}

void CQORPhotoEditorFrame::OpenFilterPage(const char* sheet, int page)
{
    if (!editMgr_ || !picture_)
        return;
    if (editMgr_->GetCurrentSheet())
        editMgr_->CloseCurrentFilter();
    // The page starts on the picture as it is now, inside the selection when there is one.
    editMgr_->SetImage(picture_.get(), floating_ ? nullptr : MaskOf(Selection()), FALSE);
    editSource_.reset();
    editMgr_->OpenFilter(sheet, page);
    if (taskPanel_) {
        taskPanel_->show();
        taskPanel_->raise();
    }
}

void CQORPhotoEditorFrame::MapFilterPageCommands()
{
    CommandMap& map = Commands();
    for (const FilterPageCommand& entry : kFilterPages)
        map.On(entry.command, [this, entry] { OpenFilterPage(entry.sheet, entry.page); });
}

void CQORPhotoEditorFrame::ResyncEditingManager()
{
    if (!editMgr_)
        return;
    if (openPageName_.empty() || !editMgr_->GetCurrentSheet()) {
        editMgr_->SetImage(picture_.get(), nullptr, FALSE);
        editSource_.reset();
        return;
    }
    if (WorksOnFloatingCopy(openPageName_)) {
        savedSelection_.reset();
        editMgr_->SetImage(picture_.get(), nullptr, FALSE);
        editSource_.reset();
        editMgr_->CloseCurrentFilter();
        return;
    }
    Dib* mask = nullptr;
    if (!floating_) {
        mask = MaskOf(Selection());
        savedSelection_.reset();
        if (mask) {
            savedSelection_ = std::make_unique<SelectionMask>();
            if (!savedSelection_->CopyFrom(*Selection()))
                savedSelection_.reset();
        }
    }
    editMgr_->SetImage(picture_.get(), mask, FALSE);
    editSource_.reset();
    editMgr_->RequestPreview(TRUE);
}

void CQORPhotoEditorFrame::OnFilterOpened(const char* category)
{
    openPageName_ = category ? category : "";
    BeginEditImage();
}

void CQORPhotoEditorFrame::BeginEditImage()
{
    if (!editMgr_ || !picture_)
        return;
    const SelectionMask* selection = Selection();
    if (!floating_ && IsEmpty(selection)) {
        savedSelection_.reset();
        return;
    }
    if (!IsEmpty(selection)) {
        savedSelection_ = std::make_unique<SelectionMask>();
        if (!savedSelection_->CopyFrom(*selection))
            savedSelection_.reset();
    }
    // Rotating or resizing a selection turns the piece itself: it is lifted first, as one step
    // with the change, and unsoftened so that its edge turns with it.
    if (!floating_ && WorksOnFloatingCopy(openPageName_)) {
        const int feather = tools_.FeatherRadius;
        tools_.FeatherRadius = 0;
        FloatSelection(true);
        tools_.FeatherRadius = feather;
        savedSelection_.reset();
    }
    if (floating_ && floatingPicture_ && floatingMask_) {
        // The manager works on a copy: the piece itself goes into the history as it changes.
        PictureHolder source(CopyOf(floatingPicture_.get()));
        Dib* mask = CopyOf(floatingMask_.get());
        if (!source || !mask) {
            DeleteDib(mask);
            return;
        }
        editMgr_->SetImage(source.get(), mask, TRUE);
        editSource_ = std::move(source);
        return;
    }
    if (!WorksOnWholePicture(openPageName_)) {
        editMgr_->SetImage(picture_.get(), MaskOf(Selection()), FALSE);
        editSource_.reset();
        return;
    }
    InstallSelection(nullptr);
}

bool CQORPhotoEditorFrame::TranslateEditingKey(const QKeyEvent& event)
{
    if (!editMgr_ || openPageName_.empty() || (event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        return false;
    const int key = event.key();
    if (key != Qt::Key_Z && key != Qt::Key_E)
        return false;
    // A held key repeats as release and press pairs: the state stays as the first press set it.
    if (event.isAutoRepeat())
        return true;
    const bool down = event.type() == QEvent::KeyPress;
    if (key == Qt::Key_Z) {
        editMgr_->ShowEditPage(down ? FALSE : TRUE);
    } else {
        editMgr_->SetShowWarning(down ? TRUE : FALSE);
        editMgr_->RequestPreview(TRUE);
    }
    return true;
}
