// The Edit, Object and Align commands of a template window and when each is enabled: the page
// does the work, the view picks the operation and the rule.
#include "platform/ui/Dialogs.h"
#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/TemplateWindow.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Tool.h"

#include <initializer_list>
#include <utility>

namespace {

// A page operation; true when it changed the page (an undo step and an unsaved change).
using PageOp = bool (*)(CPage&);

struct PageCommand {
    std::initializer_list<UINT> ids;
    PageOp run;
    // The fewest selected tools the command works on.
    int minSelected;
};

// Alignments, equal sizes and abutting relate the selected tools to one another and need two;
// centring works on one; spacing needs three.
const PageCommand kSelectionCommands[] = {
    {{ID_TC_DELETE, ID_TC_DELETE_KEY}, [](CPage& p) { return p.DeleteSelectedTools(), true; }, 1},
    {{ID_TC_CUT, ID_TC_CUT_BUTTON}, [](CPage& p) { return p.CutSelection(), true; }, 1},
    {{ID_TC_COPY, ID_TC_COPY_BUTTON}, [](CPage& p) { return p.CopySelection(), false; }, 1},
    {{ID_TC_DUPLICATE, ID_TC_DUPLICATE_BUTTON}, [](CPage& p) { return p.DuplicateSelection(), true; }, 1},
    {{ID_TC_ALIGN_LEFT}, [](CPage& p) { return p.LeftAlignSelectedTools() > 0; }, 2},
    {{ID_TC_ALIGN_RIGHT}, [](CPage& p) { return p.RightAlignSelectedTools() > 0; }, 2},
    {{ID_TC_ALIGN_TOP}, [](CPage& p) { return p.TopAlignSelectedTools() > 0; }, 2},
    {{ID_TC_ALIGN_BOTTOM}, [](CPage& p) { return p.BottomAlignSelectedTools() > 0; }, 2},
    {{ID_TC_SAME_WIDTH}, [](CPage& p) { return p.WidthAlignSelectedTools() > 0; }, 2},
    {{ID_TC_SAME_HEIGHT}, [](CPage& p) { return p.HeightAlignSelectedTools() > 0; }, 2},
    {{ID_TC_SAME_SIZE}, [](CPage& p) { return p.SizeAlignSelectedTools() > 0; }, 2},
    {{ID_TC_CENTER_VERTICAL}, [](CPage& p) { return p.CenterVerticalSelectedTools() > 0; }, 1},
    {{ID_TC_CENTER_HORIZONTAL}, [](CPage& p) { return p.CenterHorizontalSelectedTools() > 0; }, 1},
    {{ID_TC_SPACE_VERTICAL}, [](CPage& p) { return p.SpaceVerticalSelectedTools() > 0; }, 3},
    {{ID_TC_SPACE_HORIZONTAL}, [](CPage& p) { return p.SpaceHorizontalSelectedTools() > 0; }, 3},
    {{ID_TC_ABUT_LEFT_TO_RIGHT}, [](CPage& p) { return p.AbutLeftToRight() > 0; }, 2},
    {{ID_TC_ABUT_RIGHT_TO_LEFT}, [](CPage& p) { return p.AbutRightToLeft() > 0; }, 2},
    {{ID_TC_ABUT_TOP_TO_BOTTOM}, [](CPage& p) { return p.AbutTopToBottom() > 0; }, 2},
    {{ID_TC_ABUT_BOTTOM_TO_TOP}, [](CPage& p) { return p.AbutBottomToTop() > 0; }, 2},
};

// A link or unlink the page refused is told; nothing else changes.
bool RefusedUnless(int done)
{
    if (!done)
        MessageBox(nullptr, ComposerString(IDS_TC_LINK_REFUSED).c_str(), "TemplateComposer", MB_OK | MB_ICONWARNING);
    return done != 0;
}

// Set size: each selected tool's dialog in page order, until one is cancelled.
bool SetSelectedToolSizes(CPage& page)
{
    bool changed = false;
    for (int i = 0; i < page.GetNumTools(); ++i) {
        CTool* tool = page.GetToolAt(i);
        if (!tool || !(tool->GetToolFlags() & TOOL_SELECTED))
            continue;
        if (!tool->ShowPropertiesDialog())
            break;
        changed = true;
    }
    return changed;
}

using ToolOp = int (*)(CPage&, CTool&);

// The commands on the tool the user acted on last.
const std::pair<UINT, ToolOp> kFocusedToolCommands[] = {
    {ID_TC_BRING_TO_FRONT, [](CPage& p, CTool& t) { return p.MoveToolToFront(&t); }},
    {ID_TC_SEND_TO_BACK, [](CPage& p, CTool& t) { return p.MoveToolToBack(&t); }},
    {ID_TC_BRING_FORWARD, [](CPage& p, CTool& t) { return p.MoveToolForward(&t); }},
    {ID_TC_SEND_BACKWARD, [](CPage& p, CTool& t) { return p.MoveToolBack(&t); }},
    {ID_TC_OBJECT_PROPERTIES, [](CPage&, CTool& t) { return t.ShowProperties(); }},
};

struct RuledCommand {
    std::initializer_list<UINT> ids;
    PageOp run;
    bool (*enabled)(const CPage&);
};

// Undo and redo restore a state the page recorded: they make no step of their own (the page
// type tells the host of the change itself).
const RuledCommand kRuledCommands[] = {
    {{ID_TC_PASTE, ID_TC_PASTE_BUTTON},
     [](CPage& p) { return p.PasteSelection(), true; },
     [](const CPage&) { return GetGlobalPageManager()->IsDataAvailable(); }},
    {{ID_TC_SELECT_ALL},
     [](CPage& p) {
         for (int i = 0; i < p.GetNumTools(); ++i)
             p.GetToolAt(i)->Select(0, 1);
         return false;
     },
     [](const CPage& p) { return p.GetNumTools() > 0; }},
    {{ID_TC_SELECT_NONE},
     [](CPage& p) {
         if (p.GetNumTools() > 0)
             p.SelectAll(0);
         return false;
     },
     [](const CPage&) { return true; }},
    {{ID_TC_PAGE_PROPERTIES},
     [](CPage& p) { return p.ShowPropertiesDialog() != 0; },
     [](const CPage&) { return true; }},
    {{ID_TC_UNDO, ID_TC_UNDO_BUTTON},
     [](CPage& p) { return p.Undo(), false; },
     [](const CPage& p) { return p.CanUndo(); }},
    {{ID_TC_REDO, ID_TC_REDO_BUTTON},
     [](CPage& p) { return p.Redo(), false; },
     [](const CPage& p) { return p.CanRedo(); }},
    {{ID_TC_LINK},
     [](CPage& p) { return RefusedUnless(p.OnLink()); },
     [](const CPage& p) { return p.IsLinkAvailable(); }},
    {{ID_TC_UNLINK},
     [](CPage& p) { return RefusedUnless(p.OnUnlink()); },
     [](const CPage& p) { return p.IsUnlinkAvailable(); }},
    {{ID_TC_SELECT_LINKED},
     [](CPage& p) { return p.SelectLinked(), false; },
     [](const CPage& p) { return p.IsUnlinkAvailable(); }},
    {{ID_TC_SET_SIZE}, SetSelectedToolSizes, [](const CPage& p) { return p.GetNumSelected() > 0; }},
};

} // namespace

void CTemplateComposerView::OnPage(PageOp op)
{
    if (!page_)
        return;
    if (op(*page_))
        PageEdited();
    page_->update();
    // The selection marks in the rulers follow the page.
    update();
}

void CTemplateComposerView::PageEdited()
{
    if (!page_)
        return;
    // Each change is a step the user can undo, and a change the window's document must not
    // lose without asking.
    page_->SaveUndoState();
    page_->PageHasChanged(1);
    for (QWidget* above = parentWidget(); above; above = above->parentWidget())
        if (auto* child = dynamic_cast<CChildFrame*>(above)) {
            child->Document().SetModifiedFlag(true);
            break;
        }
}

void CTemplateComposerView::AddCommands()
{
    for (const PageCommand& command : kSelectionCommands) {
        for (UINT id : command.ids)
            Commands().On(id, [this, op = command.run] { OnPage(op); });
        const int least = command.minSelected;
        for (UINT id : command.ids)
            Commands().OnUpdate(id, [this, least](CmdUI& ui) { ui.Enable(page_ && page_->GetNumSelected() >= least); });
    }
    for (const RuledCommand& command : kRuledCommands) {
        for (UINT id : command.ids) {
            Commands().On(id, [this, op = command.run] { OnPage(op); });
            Commands().OnUpdate(id, [this, rule = command.enabled](CmdUI& ui) { ui.Enable(page_ && rule(*page_)); });
        }
    }
    for (const auto& [id, op] : kFocusedToolCommands) {
        Commands().On(id, [this, op = op] {
            if (!page_)
                return;
            // The page takes the focus first, as a click on it would.
            page_->SetPageFocus(true);
            CTool* tool = page_->GetFocussedTool();
            if (tool && op(*page_, *tool))
                PageEdited();
            update();
        });
        Commands().OnUpdate(id, [this](CmdUI& ui) { ui.Enable(page_ && page_->GetFocussedTool()); });
    }
    AddImageCommands();
}
