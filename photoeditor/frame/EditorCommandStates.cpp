// The update rules of the editor window's commands: one table (CommandStates) fed with the
// window's state, so that menus and tool-bar buttons of every window agree.

#include "photoeditor/frame/EditorFrame.h"

#include "browser/panes/DockingShells.h"
#include "editing/EditMgr.h"
#include "editing/view/LayerView.h"
#include "editing/view/SelectionMask.h"
#include "imageview/ImageView.h"
#include "imaging/Dib.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/CommandStates.h"
#include "photoeditor/frame/EditorResources.h"

namespace {

// The about box's command; its menu text names the program.
constexpr UINT kAboutCommand = 1011;

// Every command whose state the table decides; the rest keep the rules of their own owners.
std::vector<UINT> TableCommands()
{
    std::vector<UINT> ids;
    for (UINT id = 1000; id <= 1400; ++id)
        if (id < ID_PE_RECENT_FIRST || id > ID_PE_RECENT_LAST)
            if (EditorCommandState(id, CommandStateInput{}))
                ids.push_back(id);
    ids.push_back(2072);
    return ids;
}

} // namespace

CommandStateInput CQORPhotoEditorFrame::CommandStates() const
{
    CommandStateInput in;
    in.picture = picture_ != nullptr;
    if (picture_) {
        in.pixelFormat = picture_->GetPixelFormat();
        in.bitsPerPixel = picture_->header ? picture_->header->biBitCount : 0;
        in.usedColours = picture_->header ? picture_->header->biClrUsed : 0;
    }
    in.filterOpen = editMgr_ && editMgr_->GetCurrentSheet();
    if (SelectionMask* selection = Selection())
        in.selection = !RectIsEmpty(selection->GetBounds());
    in.floating = floating_;
    in.toolKind = toolKind_;
    if (CLayerView* view = GetImageView()) {
        ViewState state;
        view->GetViewState(&state);
        in.ellipseShape = state.mouseMode == kModeEllipse;
    }
    in.zoomIndex = zoomIndex_;
    in.zoomFit = zoomFit_;
    in.page = currentPage_;
    in.pageCount = PageCount();
    in.undoActive = options_.UndoActive != 0;
    in.undoEmpty = history_.Undos().empty();
    in.redoEmpty = history_.Redos().empty();
    in.filterMenuEntries = filterEntries_.size();
    in.clipboardHasPicture = ClipboardHasImage() != 0;
    in.firstWindow = !list_.Windows().empty() && list_.Windows().front() == this;
    in.pageBarVisible = pageToolBar_ && pageToolBar_->isVisible();
    in.busy = worker_.IsBusy();
    return in;
}

void CQORPhotoEditorFrame::MapCommandStates()
{
    CommandMap& map = Commands();
    // Registered before every other rule: the first rule that covers an id wins.
    for (UINT id : TableCommands()) {
        map.OnUpdate(id, [this](CmdUI& ui) {
            const CommandStateInput in = CommandStates();
            const std::optional<CommandState> state = EditorCommandState(ui.Id(), in);
            ui.Enable(state->enabled);
            if (state->check)
                ui.SetCheck(*state->check);
            if (ui.Id() == ID_PE_UNDO)
                ui.SetText(UndoMenuText(in.undoActive ? history_.UndoDescription() : std::string()).c_str());
            else if (ui.Id() == ID_PE_REDO)
                ui.SetText(RedoMenuText(in.undoActive ? history_.RedoDescription() : std::string()).c_str());
            else if (ui.Id() == kAboutCommand)
                ui.SetText(LoadTextWithTitle(EditorFrameResources(), IDS_PE_ABOUT_MENU_TEXT, 256).c_str());
        });
    }
}
