// The Edit, Object and Align commands of a template window and when each is enabled: the page
// does the work, the view picks the operation and the rule.
#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/TemplateWindow.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Tool.h"

#include <initializer_list>

namespace {

using PageOp = void (*)(CPage&);

struct PageCommand {
    std::initializer_list<UINT> ids;
    PageOp run;
    // The fewest selected tools the command works on.
    int minSelected;
};

// Alignments, equal sizes and abutting relate the selected tools to one another and need two;
// centring works on one; spacing needs three.
const PageCommand kSelectionCommands[] = {
    {{ID_TC_DELETE, ID_TC_DELETE_KEY}, [](CPage& p) { p.DeleteSelectedTools(); }, 1},
    {{ID_TC_CUT, ID_TC_CUT_BUTTON}, [](CPage& p) { p.CutSelection(); }, 1},
    {{ID_TC_COPY, ID_TC_COPY_BUTTON}, [](CPage& p) { p.CopySelection(); }, 1},
    {{ID_TC_DUPLICATE, ID_TC_DUPLICATE_BUTTON}, [](CPage& p) { p.DuplicateSelection(); }, 1},
    {{ID_TC_ALIGN_LEFT}, [](CPage& p) { p.LeftAlignSelectedTools(); }, 2},
    {{ID_TC_ALIGN_RIGHT}, [](CPage& p) { p.RightAlignSelectedTools(); }, 2},
    {{ID_TC_ALIGN_TOP}, [](CPage& p) { p.TopAlignSelectedTools(); }, 2},
    {{ID_TC_ALIGN_BOTTOM}, [](CPage& p) { p.BottomAlignSelectedTools(); }, 2},
    {{ID_TC_SAME_WIDTH}, [](CPage& p) { p.WidthAlignSelectedTools(); }, 2},
    {{ID_TC_SAME_HEIGHT}, [](CPage& p) { p.HeightAlignSelectedTools(); }, 2},
    {{ID_TC_SAME_SIZE}, [](CPage& p) { p.SizeAlignSelectedTools(); }, 2},
    {{ID_TC_CENTER_VERTICAL}, [](CPage& p) { p.CenterVerticalSelectedTools(); }, 1},
    {{ID_TC_CENTER_HORIZONTAL}, [](CPage& p) { p.CenterHorizontalSelectedTools(); }, 1},
    {{ID_TC_SPACE_VERTICAL}, [](CPage& p) { p.SpaceVerticalSelectedTools(); }, 3},
    {{ID_TC_SPACE_HORIZONTAL}, [](CPage& p) { p.SpaceHorizontalSelectedTools(); }, 3},
    {{ID_TC_ABUT_LEFT_TO_RIGHT}, [](CPage& p) { p.AbutLeftToRight(); }, 2},
    {{ID_TC_ABUT_RIGHT_TO_LEFT}, [](CPage& p) { p.AbutRightToLeft(); }, 2},
    {{ID_TC_ABUT_TOP_TO_BOTTOM}, [](CPage& p) { p.AbutTopToBottom(); }, 2},
    {{ID_TC_ABUT_BOTTOM_TO_TOP}, [](CPage& p) { p.AbutBottomToTop(); }, 2},
};

struct RuledCommand {
    std::initializer_list<UINT> ids;
    PageOp run;
    bool (*enabled)(const CPage&);
};

const RuledCommand kRuledCommands[] = {
    {{ID_TC_PASTE, ID_TC_PASTE_BUTTON}, [](CPage& p) { p.PasteSelection(); },
     [](const CPage&) { return GetGlobalPageManager()->IsDataAvailable(); }},
    {{ID_TC_SELECT_ALL},
     [](CPage& p) {
         for (int i = 0; i < p.GetNumTools(); ++i)
             p.GetToolAt(i)->Select(0, 1);
         p.update();
     },
     [](const CPage& p) { return p.GetNumTools() > 0; }},
    {{ID_TC_SELECT_NONE},
     [](CPage& p) {
         if (p.GetNumTools() > 0) {
             p.SelectAll(0);
             p.update();
         }
     },
     [](const CPage&) { return true; }},
    {{ID_TC_PAGE_PROPERTIES}, [](CPage& p) { p.ShowPropertiesDialog(); }, [](const CPage&) { return true; }},
    {{ID_TC_UNDO, ID_TC_UNDO_BUTTON}, [](CPage& p) { p.Undo(); }, [](const CPage& p) { return p.CanUndo(); }},
    {{ID_TC_REDO, ID_TC_REDO_BUTTON}, [](CPage& p) { p.Redo(); }, [](const CPage& p) { return p.CanRedo(); }},
    {{ID_TC_LINK}, [](CPage& p) { p.OnLink(); }, [](const CPage& p) { return p.IsLinkAvailable(); }},
    {{ID_TC_UNLINK}, [](CPage& p) { p.OnUnlink(); }, [](const CPage& p) { return p.IsUnlinkAvailable(); }},
    {{ID_TC_SELECT_LINKED}, [](CPage& p) { p.SelectLinked(); }, [](const CPage& p) { return p.IsUnlinkAvailable(); }},
};

} // namespace

void CTemplateComposerView::OnPage(PageOp op)
{
    if (!page_)
        return;
    op(*page_);
    page_->update();
    // The selection marks in the rulers follow the page.
    update();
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
    AddImageCommands();
}
