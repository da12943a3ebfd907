// The editor window's image-browser commands (its list is the add-file component's) and the
// Help menu's pages of the program help.

#include "photoeditor/frame/EditorFrame.h"

#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "core/ProgramHelp.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"
#include "platform/shell/Help.h"

#include <QAction>
#include <QKeySequence>
#include <QSignalBlocker>

namespace {

constexpr int kWhatsNewHelpTopic = 900;
constexpr int kContactHelpTopic = 300;
// Printing the selected pictures is the print command's; its state is the list's.
constexpr UINT kPrintSelectedCommand = 1208;

// Whether any selected item of the list satisfies the test.
template <typename Test> bool AnySelected(const CAddFileView* list, Test test)
{
    if (!list)
        return false;
    for (int index : list->GetSelectedItems())
        if (test(index))
            return true;
    return false;
}

} // namespace

void CQORPhotoEditorFrame::MapBrowserAndHelpCommands()
{
    CommandMap& map = Commands();
    auto browser = [this]() -> CAddFileView* { return imageBrowser_ ? imageBrowser_->List() : nullptr; };
    auto on = [&map, browser](UINT id, std::function<void(CAddFileView&)> run,
                              std::function<bool(CAddFileView&)> enabled) {
        map.On(id, [browser, run] {
            if (CAddFileView* list = browser())
                run(*list);
        });
        map.OnUpdate(id, [browser, enabled](CmdUI& ui) {
            CAddFileView* list = browser();
            ui.Enable(list && enabled(*list));
        });
    };
    auto always = [](CAddFileView&) { return true; };
    auto hasItems = [](CAddFileView& list) { return list.GetItemCount() > 0; };
    auto hasSelection = [](CAddFileView& list) { return !list.GetSelectedItems().empty(); };

    on(
        ID_PE_BROWSER_SAVE_ALL, [](CAddFileView& list) { list.SaveItems(0); },
        [](CAddFileView& list) { return list.AnyModified(); });
    on(
        ID_PE_BROWSER_TAG, [](CAddFileView& list) { list.SetTagOfSelected(true); },
        [](CAddFileView& list) { return AnySelected(&list, [&](int i) { return !list.IsTagged(i); }); });
    on(
        ID_PE_BROWSER_UNTAG, [](CAddFileView& list) { list.SetTagOfSelected(false); },
        [](CAddFileView& list) { return AnySelected(&list, [&](int i) { return list.IsTagged(i); }); });
    on(
        ID_PE_BROWSER_SELECT_ALL, [](CAddFileView& list) { list.SelectAll(); }, hasItems);
    on(
        ID_PE_BROWSER_ADD, [](CAddFileView& list) { list.AddFromOpenDialog(); }, always);
    on(
        ID_PE_BROWSER_REMOVE, [](CAddFileView& list) { list.RemoveSelected(0); }, hasSelection);
    on(
        ID_PE_BROWSER_RESTORE,
        [](CAddFileView& list) {
            list.setUpdatesEnabled(false);
            for (int index : list.GetSelectedItems())
                list.RestoreItem(index);
            list.setUpdatesEnabled(true);
        },
        [](CAddFileView& list) { return AnySelected(&list, [&](int i) { return list.IsModified(i); }); });
    on(
        ID_PE_BROWSER_VIEW, [](CAddFileView& list) { list.ShowSmallImageWindow(); }, hasItems);
    on(
        ID_PE_BROWSER_CLEAR_ALL, [](CAddFileView& list) { list.ClearList(); }, hasItems);
    on(
        ID_PE_BROWSER_OPEN_NEW_WINDOW,
        [this](CAddFileView& list) {
            const int mark = list.GetFocusedItem();
            const std::string path = list.GetItemPath(mark);
            if (!path.empty())
                list_.OpenPath(path, list.IsModified(mark) ? 1 : 0);
        },
        [](CAddFileView& list) { return list.GetFocusedItem() >= 0; });
    // Printing the selected pictures needs a selection of the list.
    map.OnUpdate(kPrintSelectedCommand, [browser](CmdUI& ui) {
        CAddFileView* list = browser();
        ui.Enable(list && !list->GetSelectedItems().empty());
    });

    map.On(ID_PE_HELP_CONTENTS, [] { OpenProgramHelp(shell::kHelpContents); });
    // F1 in the window opens the contents, as the framework's own help entry does.
    QAction* contents = Action(ID_PE_HELP_CONTENTS);
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(contents);
    map.On(ID_PE_WHATS_NEW, [] { OpenProgramHelp(kWhatsNewHelpTopic); });
    map.On(ID_PE_CONTACT_HELP, [this] { OpenContactHelp(); });
}

std::string ContactHelpFolder()
{
    // The text names a Windows help file; its pages are the help folder of that name.
    std::string file = LoadTextWithTitle(PhotoEditorInstance(), IDS_PE_CONTACT_HELP, 261);
    const std::size_t slash = file.find_last_of("\\/");
    if (slash != std::string::npos)
        file.erase(0, slash + 1);
    return HelpFolderOf(file.empty() ? "contactinfo.chm" : file);
}

namespace {

ContactHelpOpener& ContactOpener()
{
    static ContactHelpOpener opener;
    return opener;
}

} // namespace

void SetContactHelpOpener(ContactHelpOpener opener)
{
    ContactOpener() = std::move(opener);
}

void CQORPhotoEditorFrame::OpenContactHelp()
{
    const std::string folder = ContactHelpFolder();
    if (ContactOpener())
        ContactOpener()(folder, kContactHelpTopic);
    else
        shell::OpenHelpPage(folder, kContactHelpTopic);
}
