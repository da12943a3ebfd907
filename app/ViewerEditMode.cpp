// The viewer frame's part of editing: the editing host beside the picture area, the picture
// area's edit-history hooks, the status bar's progress pane for the editing library, and the
// editing mode's workspace - entered with the edit panel, the preview pane holding the image
// view and the view tabs in the client area, the normal panes and bars hidden meanwhile, and
// left with exactly those panes and bars shown again.

#include "app/Frames.h"

#include "app/LumvexApp.h"
#include "app/ViewerResources.h"
#include "core/ColorManager.h"
#include "platform/ui/ValueStore.h"
#include "viewer/EditPanes.h"
#include "viewer/VImageView.h"
#include "viewer/ViewerSettings.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {

constexpr char kEditLayoutValue[] = "Layout";
constexpr int kEditLayoutVersion = 1;
// The view tabs' control id while they are not the client area.
constexpr char kEditToolBarName[] = "ViewerEditToolBar";
constexpr char kFinishEditingText[] = "完成編輯";

QByteArray ToByteArray(const std::vector<BYTE>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::vector<BYTE> FromByteArray(const QByteArray& data)
{
    return std::vector<BYTE>(data.begin(), data.end());
}

} // namespace

// ---- The picture area's hooks ---------------------------------------------------------------------

Dib* Viewer::GetEditedPicture()
{
    return editing_ ? editing_->History().GetCurrent() : nullptr;
}

void Viewer::ClearEditHistory()
{
    if (editing_)
        editing_->ClearHistory();
}

bool Viewer::SaveEditedPicture()
{
    return pictures_ && pictures_->SavePictureAs() == 1;
}

void Viewer::SetUpEditingDisplay()
{
    if (!editing_ || !IsEditMode())
        return;
    pictures_->ReleaseReadAheadImage();
    pictures_->ReleaseCacheBehindImage();
    editing_->HandCurrentToEditor();
    HandColourToEditViews();
}

void Viewer::HandColourToEditViews()
{
    if (!editing_)
        return;
    EditColorState state;
    state.gamma = viewer_detail::ReadSettings(options_).gamma;
    if (colorManager_) {
        state.on = colorManager_->IsEnabledForEditor();
        colorManager_->GetMonitorProfile(&state.monitorProfile);
        const icm::LOGCOLORSPACE& record = colorManager_->GetColorSpaceRecord();
        state.inputProfile = record.lcsFilename;
        state.intent = icm::IntentFromLcs(record.lcsIntent);
        if (colorManager_->IsProofing())
            colorManager_->GetProofProfile(&state.outputProfile);
    }
    editing_->EditMgr().SetColorState(state);
    // The saved and current tabs are the viewer's, beside the manager's views.
    if (viewTabs_) {
        ApplyColorState(*viewTabs_->GetSavedView(), state);
        ApplyColorState(*viewTabs_->GetCurrentView(), state);
    }
}

// ---- The editing library's keys -------------------------------------------------------------------

bool Viewer::TranslateEditingKey(const QKeyEvent& event)
{
    if (!IsEditMode() || !pictures_ || !pictures_->IsNavigationLocked() || !editing_)
        return false;
    if (event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    const bool down = event.type() == QEvent::KeyPress;
    CEditMgr& manager = editing_->EditMgr();
    switch (event.key()) {
    case Qt::Key_Z:
        manager.ShowEditPage(down ? FALSE : TRUE);
        return true;
    case Qt::Key_E:
        manager.SetShowWarning(down ? TRUE : FALSE);
        manager.RequestPreview(TRUE);
        return true;
    default:
        return false;
    }
}

void Viewer::BeginEditProgress()
{
    if (editing_)
        editing_->BeginProgress(0, nullptr);
}

void Viewer::ResetProgress()
{
    if (IsStatusBarVisible())
        SetProgressValue(0, false);
}

void Viewer::ResetEditing()
{
    if (!editing_)
        return;
    editing_->ReleaseEditorPictures();
}

// ---- The status bar's progress pane ---------------------------------------------------------------

bool Viewer::IsStatusBarVisible() const
{
    const QWidget* bar = BarOf(ID_VIEWER_TOGGLE_STATUS_BAR);
    return barsCreated_ && bar && !bar->isHidden();
}

int Viewer::GetProgressValue() const
{
    return std::max(0, GetPaneProgress(kStatusLoadTime));
}

void Viewer::SetProgressValue(int value, bool repaintNow)
{
    if (GetPaneProgress(kStatusLoadTime) < 0)
        EnablePaneProgress(kStatusLoadTime, true, kEditProgressRange);
    SetPaneProgress(kStatusLoadTime, value);
    if (repaintNow)
        statusBar()->repaint();
}

void Viewer::ResetProgressBar()
{
    EnablePaneProgress(kStatusLoadTime, false);
    EnablePaneProgress(kStatusLoadTime, true, kEditProgressRange);
}

HWND Viewer::ProgressOwner() const
{
    return const_cast<Viewer*>(this)->Handle();
}

// ---- The editing mode's windows -------------------------------------------------------------------

CEditPreviewBar* Viewer::GetPreviewBar() const
{
    return previewPane_ ? previewPane_->GetPreviewBar() : nullptr;
}

void Viewer::ShowPreviewPane(bool show)
{
    if (!previewPane_)
        return;
    previewPane_->setVisible(show);
    if (show)
        previewPane_->raise();
}

void Viewer::FocusFrame()
{
    setFocus();
}

void Viewer::SetCursor(const QCursor& cursor)
{
    if (viewTabs_)
        viewTabs_->setCursor(cursor);
}

bool Viewer::IsEditMode() const
{
    return pictures_ && pictures_->IsEditMode();
}

std::string Viewer::EditModeKeyPath()
{
    std::string path = BarStateKeyPath();
    return path.substr(0, path.rfind('\\') + 1) + "EditMode";
}

void Viewer::CreateEditWindows()
{
    editPanel_ = new CEditPanel(kEditPanelCaption, this);
    editPanel_->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::RightDockWidgetArea, editPanel_);
    editPanel_->hide();
    previewPane_ = new CPreviewWnd(kPreviewPaneCaption, kPreviewPaneName, this);
    addDockWidget(Qt::RightDockWidgetArea, previewPane_);
    previewPane_->setFloating(true);
    previewPane_->hide();
    viewTabs_ = new CViewTabManager(this);
    viewTabs_->Create(this);
    viewTabs_->setObjectName("ViewTabs");
    viewTabs_->hide();
    editToolBar_ = addToolBar(QString::fromUtf8(kFinishEditingText));
    editToolBar_->setObjectName(kEditToolBarName);
    editToolBar_->setMovable(false);
    editToolBar_->addAction(Action(ID_VIEWER_FINISH_EDITING));
    Action(ID_VIEWER_FINISH_EDITING)->setText(QString::fromUtf8(kFinishEditingText));
    editToolBar_->hide();
    ViewerEditing& editing = *editing_;
    CEditMgr& manager = editing.EditMgr();
    // Pages load the editing mode's accelerators from the viewer's module.
    SetPageAcceleratorModule(ViewerResources());
    manager.SetScriptMode(FALSE, TRUE);
    manager.SetHelpFilePath(kHelpFile);
    manager.Attach(viewTabs_->GetEditView(), editPanel_->GetPanelDlg(), previewPane_->GetPreviewBar(), &editing, 0);
    manager.SetAcceleratorId(ID_VIEWER_EDIT_HELP);
    manager.SetOwnerWindow(this);
    manager.SetPanelPane(editPanel_);
    manager.SetPhotoEditorInstalled(HasPhotoEditor() ? 1 : 0);
    editing.SetToolCursors(QCursor(Qt::OpenHandCursor), QCursor(Qt::ClosedHandCursor));
    editWindowsMade_ = true;
}

void Viewer::SaveEditModeState()
{
    UserValueStore().Save(EditModeKeyPath(), kEditLayoutValue, FromByteArray(saveState(kEditLayoutVersion)));
}

void Viewer::LoadEditModeState()
{
    std::vector<BYTE> layout;
    if (UserValueStore().Load(EditModeKeyPath(), kEditLayoutValue, layout))
        restoreState(ToByteArray(layout), kEditLayoutVersion);
}

void Viewer::HidePanesForEditing()
{
    const auto shown = [this](UINT id) {
        QWidget* pane = GetPane(id);
        return pane && !pane->isHidden();
    };
    const auto barShown = [this](UINT id) {
        QWidget* bar = BarOf(id);
        return bar && !bar->isHidden();
    };
    had_.histogram = shown(ID_VIEWER_HISTOGRAM_PANE);
    had_.navigator = shown(ID_VIEWER_NAVIGATOR_PANE);
    had_.magnifier = shown(ID_VIEWER_MAGNIFIER_PANE);
    had_.propertyBar = shown(ID_VIEWER_PROPERTIES_PANE);
    had_.pageView = shown(ID_VIEWER_PAGE_STRIP_PANE);
    had_.menuBar = barShown(ID_VIEWER_TOGGLE_MENU);
    had_.mainToolBar = barShown(ID_VIEWER_TOGGLE_TOOLBAR);
    had_.statusBar = barShown(ID_VIEWER_TOGGLE_STATUS_BAR);
}

void Viewer::RestorePanesAfterEditing()
{
    const auto show = [this](UINT id, bool visible) {
        if (QWidget* pane = GetPane(id))
            pane->setVisible(visible);
    };
    show(ID_VIEWER_HISTOGRAM_PANE, had_.histogram);
    show(ID_VIEWER_NAVIGATOR_PANE, had_.navigator);
    show(ID_VIEWER_MAGNIFIER_PANE, had_.magnifier);
    show(ID_VIEWER_PROPERTIES_PANE, had_.propertyBar);
    show(ID_VIEWER_PAGE_STRIP_PANE, had_.pageView);
    const auto showBar = [this](UINT id, bool visible) {
        if (QWidget* bar = BarOf(id))
            bar->setVisible(visible);
    };
    showBar(ID_VIEWER_TOGGLE_MENU, had_.menuBar);
    showBar(ID_VIEWER_TOGGLE_TOOLBAR, had_.mainToolBar);
    showBar(ID_VIEWER_TOGGLE_STATUS_BAR, had_.statusBar);
}

// ---- Entering and leaving -------------------------------------------------------------------------

void Viewer::EnterEditMode()
{
    if (!pictures_ || !editing_ || IsEditMode() || pictures_->IsBusy())
        return;
    // Editing needs no catalogue: the connection warns once when it cannot be made (and loads
    // the plug-ins other than the decoders), and the editing mode goes on without it.
    ConnectCatalogue();
    const bool firstEntry = !editWindowsMade_;
    if (firstEntry)
        CreateEditWindows();
    pictures_->SetEditMode(true);

    // The visible panes are remembered before the normal layout is stored (which puts the page
    // strip away), then the editing layout comes.
    HidePanesForEditing();
    SaveBarState();
    LoadEditModeState();
    for (UINT id : {ID_VIEWER_HISTOGRAM_PANE, ID_VIEWER_NAVIGATOR_PANE, ID_VIEWER_MAGNIFIER_PANE,
                    ID_VIEWER_PROPERTIES_PANE, ID_VIEWER_PAGE_STRIP_PANE})
        if (QWidget* pane = GetPane(id))
            pane->hide();
    for (UINT id : {ID_VIEWER_TOGGLE_MENU, ID_VIEWER_TOGGLE_TOOLBAR})
        if (QWidget* bar = BarOf(id))
            bar->hide();
    editToolBar_->show();

    ViewerEditing& editing = *editing_;
    HandColourToEditViews();

    // The image view goes into the preview pane; the view tabs take the client area.
    VImageView* view = pictures_->GetImageView();
    view->SetImage(nullptr, 0, 0);
    pictures_->SetShowsEditedPicture(false);
    CImageViewWnd* imageWindow = pictures_->GetImageWindow();
    takeCentralWidget();
    imageWindow->hide();
    imageWindow->setEnabled(false);
    // The image view waits hidden; the preview pane holds the library's before/after views.
    imageWindow->setParent(this);
    setCentralWidget(viewTabs_);
    viewTabs_->show();

    if (firstEntry) {
        const QRect client = rect();
        previewPane_->setFloating(true);
        previewPane_->setGeometry(QRect(mapToGlobal(QPoint(client.right() - 200, 200)), QSize(200, 300)));
        editPanel_->setFloating(false);
    } else {
        editPanel_->setFloating(editPanelFloating_);
        if (editPanelFloating_)
            editPanel_->setGeometry(editPanelFloatRect_);
        previewPane_->setFloating(previewBarFloating_);
        if (previewBarFloating_)
            previewPane_->setGeometry(previewBarFloatRect_);
    }
    editPanel_->show();

    if (QWidget* status = BarOf(ID_VIEWER_TOGGLE_STATUS_BAR))
        status->show();
    ResetProgressBar();
    SetUpEditingDisplay();
    if (pictures_->IsZoomChangedByUser()) {
        const int tenths = static_cast<int>(std::lround(view->GetZoom() * 10));
        viewTabs_->GetShownView()->SetZoom(std::max(1, tenths), 10, FALSE);
    }
    if (editing.History().GetPosition() == 0)
        viewTabs_->SetCurrentTabLabel("");
}

int Viewer::LeaveEditMode()
{
    if (!IsEditMode() || !editing_)
        return 1;
    ViewerEditing& editing = *editing_;
    if (pictures_->IsOpenForEditing() && !pictures_->ConfirmSaveChanges(nullptr))
        return 0;
    CEditDIBView* active = viewTabs_->GetShownView();
    int numerator = 0, denominator = 0;
    if (active)
        active->GetZoomRatio(&numerator, &denominator);

    // The newest bitmap becomes the shown picture.
    Dib* newest = editing.History().GetCurrent();
    const bool edited = newest != nullptr;
    // The open sheet closes without applying; the host's end of the session must not leave the
    // mode a second time.
    editing.SetApplyEditOnEnd(false);
    if (editing.EditMgr().GetCurrentSheet())
        editing.EditMgr().CloseCurrentFilter();
    editing.ReleaseEditorPictures();

    CImageViewWnd* imageWindow = pictures_->GetImageWindow();
    // The view tabs stay the frame's child, hidden, for the next entry.
    takeCentralWidget();
    viewTabs_->setParent(this);
    viewTabs_->hide();
    setCentralWidget(imageWindow);

    editPanelFloating_ = editPanel_->isFloating();
    editPanelFloatRect_ = editPanel_->geometry();
    previewBarFloating_ = previewPane_->isFloating();
    previewBarFloatRect_ = previewPane_->geometry();
    SaveEditModeState();
    LoadBarState();

    editToolBar_->hide();
    editPanel_->hide();
    previewPane_->hide();
    imageWindow->setEnabled(true);
    imageWindow->show();
    RestorePanesAfterEditing();
    pictures_->SetEditMode(false);
    editing.SetApplyEditOnEnd(false);

    if (edited) {
        editing.ShowEditedPicture(newest, kSetImageKeepPages);
    } else {
        pictures_->SetShowsEditedPicture(false);
    }

    if (pictures_->IsOpenForEditing()) {
        pictures_->SetSkipSavePrompt(true);
        OnCommand(ID_VIEWER_BROWSE);
        pictures_->SetSkipSavePrompt(false);
    } else if (!edited) {
        pictures_->ReloadPicture(false, true);
        UpdatePageStrip();
    }
    pictures_->SetNavigationLocked(false);
    if (!pictures_->IsZoomChangedByUser())
        pictures_->ApplyZoomMode();
    else if (denominator != 0)
        pictures_->SetZoom(static_cast<double>(numerator) / denominator, false);
    if (IsPaneVisible(ID_VIEWER_NAVIGATOR_PANE))
        SetViewerTimer(kNavigatorTimer, 100);
    return 1;
}
