#pragma once
// The steps of a browser's user on a real X server that several on-screen tests take: what the
// file list and its address bar show, a path typed into the address bar, a picture clicked, a
// keyword given by Ctrl+K, a pane shown from the View menu, a folder clicked in the Folders
// tree, the catalogue wizard's folder chooser opened from the Database menu and the wizard run on
// a folder, the quick search of the whole catalogue, the calendar's year, and a picture seen in
// the browser's own viewer with its properties. Each step waits for what the windows show first.

#include "BrowserListSupport.h"
#include "OnScreenSteps.h"

#include "app/Frames.h"
#include "browser/Browser.h"
#include "browser/BrowserPanes.h"
#include "browser/PropertyBar.h"
#include "browser/calendar/CalendarBaseCtrl.h"
#include "browser/calendar/CalendarView.h"
#include "browser/filelist/DropListCtrl.h"
#include "browser/panes/KeywordEntry.h"
#include "browser/panes/PropsDatabaseDlg.h"
#include "browser/search/SearchMainWnd.h"
#include "browser/search/SearchQuickDlg.h"
#include "browser/search/SearchResources.h"
#include "browser/trees/CheckBoxFolderTreeCtrl.h"
#include "browser/trees/FolderTreeCtrl.h"
#include "browser/viewfilter/PathBox.h"
#include "browser/viewfilter/ViewFilter.h"
#include "browser/viewfilter/ViewFilterCtrl.h"
#include "maintenance/database/ScanWizard.h"
#include "model/DirEntry.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItem>
#include <QTabBar>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

// A pane behind another's tab counts as visible but lies off the screen.
inline bool Shown(QWidget* widget)
{
    return widget && widget->isVisible() && !widget->visibleRegion().isEmpty();
}

// The item of the tree whose folder has the path, among the items loaded so far.
inline QStandardItem* FindFolder(CBaseFolderTreeCtrl& tree, QStandardItem* under, const std::string& path)
{
    for (int row = 0; row < under->rowCount(); ++row) {
        QStandardItem* item = under->child(row);
        DirEntryRefCountPtr entry = tree.GetItemEntry(item);
        if (entry && entry->GetPath() == path)
            return item;
        if (QStandardItem* found = FindFolder(tree, item, path))
            return found;
    }
    return nullptr;
}

// A point on the item's label, past its icon.
inline QPoint OnLabel(QTreeView* tree, QStandardItem* item)
{
    tree->scrollTo(item->index());
    const QRect row = tree->visualRect(item->index());
    return QPoint(row.left() + std::min(row.width() / 2, tree->iconSize().width() + 12), row.center().y());
}

class BrowserSteps {
public:
    explicit BrowserSteps(CBrowser* browser) : browser_(browser) {}

    // ---- What the browser shows

    std::string Title() const
    {
        CViewFilterCtrl* strip = browser_->GetViewFilter()->GetControl();
        return strip ? strip->GetPathBox()->Combo()->currentText().toStdString() : std::string();
    }
    // The names the file list shows, once the view filter is done.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> names;
        if (browser_->GetViewFilter()->IsBusy())
            return {"(busy)"};
        CDirRefTable entries;
        browser_->GetCurrentList()->GetEntries(entries, true);
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            names.push_back(entries[i]->GetTitle());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Shows(const std::vector<std::string>& names) const { return Listed() == names; }
    // Whether the list shows the folder: its title and the pictures (sorted by name).
    bool ShowsFolder(const std::string& folder, const std::vector<std::string>& names) const
    {
        return Shows(names) && Title() == folder;
    }
    bool InSearch() const { return browser_->GetViewFilter()->GetMode() == kFilterSearch; }
    CSearchQuickDlg* Quick() const
    {
        CSearchMainWnd* pane = browser_->GetSearchPane() ? browser_->GetSearchPane()->GetSearchWnd() : nullptr;
        return pane ? pane->Quick() : nullptr;
    }
    CCalendarBaseCtrl* YearControl() const
    {
        CCalendarView* view = browser_->GetCalendarPane()->GetView();
        return view ? view->Control(0) : nullptr;
    }

    // ---- Steps

    // The path typed into the address bar, then Enter.
    void TypeAddress(Steps& steps, const std::string& path)
    {
        steps.Then(
            "the address bar", [] { return true; },
            [this, path] {
                QLineEdit* edit = browser_->GetViewFilter()->GetControl()->GetPathBox()->Combo()->lineEdit();
                return ClickOn(edit) && Keys("ctrl+a BackSpace") && Type(path) && Keys("Return");
            });
    }
    // A click on the list's item of that name, with the keys held ("ctrl"), on the screen.
    bool ClickPicture(const std::string& name, const char* held = nullptr, int clicks = 1)
    {
        FileListControl* list = HostedList(*browser_);
        CDirRefTable entries;
        browser_->GetCurrentList()->GetEntries(entries, true);
        for (int i = 0; list && i < entries.GetCount(); ++i) {
            RECT bounds{};
            if (entries[i]->GetTitle() != name || !list->GetItemBounds(i, &bounds))
                continue;
            const QPoint at = list->CurrentView()->viewport()->mapToGlobal(
                QPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2));
            std::vector<std::string> arguments{"xdotool"};
            if (held)
                arguments.insert(arguments.end(), {"keydown", held});
            for (std::string& argument : MouseTo(at))
                arguments.push_back(std::move(argument));
            arguments.insert(arguments.end(), {"click", "--repeat", std::to_string(clicks), "1"});
            if (held)
                arguments.insert(arguments.end(), {"keyup", held});
            return testsupport::RunToolAnswer(arguments).status == 0;
        }
        return false;
    }
    bool ClickOnListBackground()
    {
        QWidget* viewport = HostedList(*browser_)->CurrentView()->viewport();
        return ClickOn(viewport, QPoint(viewport->width() - 20, viewport->height() - 20));
    }
    // A double-click on the picture shows it in the browser's own viewer, Alt+Enter the viewer's
    // properties pane; a click on the picture and Enter bring the browser back.
    void ViewWithProperties(Steps& steps, const std::string& picture)
    {
        auto viewer = [this] { return dynamic_cast<Viewer*>(browser_->GetOwnViewer()); };
        auto imageWindow = [viewer] {
            Viewer* shown = viewer();
            return shown && shown->GetPictures() ? shown->GetPictures()->GetImageWindow() : nullptr;
        };
        steps
            .Then(
                "the " + picture + " double-clicked", [] { return true; },
                [this, picture] { return ClickPicture(picture, nullptr, 2); })
            .Then(
                "the viewer on the " + picture,
                [viewer, imageWindow] {
                    return viewer() && viewer()->isVisible() && Shown(imageWindow()) &&
                           !viewer()->GetPictures()->GetImageView()->IsLoading();
                },
                [viewer] { return PressKeys(viewer(), "alt+Return"); })
            .Then(
                "the viewer's properties",
                [viewer] { return viewer()->GetPropertyBar() && Shown(viewer()->GetPropertyBar()); },
                [imageWindow] { return ClickOn(imageWindow()) && Keys("Return"); })
            .Then("the browser back", [this, viewer] { return browser_->isVisible() && viewer()->isHidden(); });
    }
    // The picture clicked in the list, then the keyword typed into the properties pane that
    // Ctrl+K opens, until the catalogue has it.
    void AddKeyword(Steps& steps, const std::string& picture, const std::string& keyword)
    {
        steps
            .Then(
                "the picture " + picture, [] { return true; }, [this, picture] { return ClickPicture(picture); })
            .Then(
                "the picture " + picture + " selected",
                [this, picture] {
                    DirEntryRefCountPtr focused = browser_->GetCurrentList()->GetFocusedEntry();
                    return focused && focused->GetTitle() == picture &&
                           browser_->GetCurrentList()->GetSelectedCount() == 1;
                },
                [this] { return PressKeys(browser_, "ctrl+k"); })
            .Then(
                "the keywords' caret",
                [this] {
                    CPropertyBar2* properties = browser_->GetPropertiesPane();
                    return properties->GetKeywordEditor() &&
                           QApplication::focusWidget() == properties->GetKeywordEditor() &&
                           properties->GetDatabasePage()->CurrentRequest() > 0;
                },
                [keyword] { return Type(keyword) && Keys("Return"); })
            .Then("the keyword written", [this, keyword] {
                CPropsDatabaseDlg* page = browser_->GetPropertiesPane()->GetDatabasePage();
                return page->GetKeywordEdit()->GetText() == keyword && !page->IsEdited(CPropsDatabaseDlg::kKeywords);
            });
    }
    // The catalogue wizard and its folder chooser, open and drawn.
    struct WizardState {
        CScanWizard* wizard = nullptr;
        CScanWizardAddFoldersDialog* chooser = nullptr;
        QStandardItem* folderItem = nullptr;
    };

    // The catalogue wizard from the Database menu, its chosen-folders page and 新增資料夾, until
    // the chooser shows the folder.
    std::shared_ptr<WizardState> OpenCatalogueChooser(Steps& steps, const std::string& folder)
    {
        auto state = std::make_shared<WizardState>();
        steps.PickMenu(browser_->menuBar(), {QStringLiteral("資料庫"), QStringLiteral("將檔案編入資料庫")})
            .Then(
                "the wizard",
                [state] {
                    state->wizard = dynamic_cast<CScanWizard*>(QApplication::activeModalWidget());
                    return state->wizard && state->wizard->windowHandle() && state->wizard->windowHandle()->isExposed();
                },
                [state] {
                    // On the round box: a radio button takes clicks on its box and text only.
                    QWidget* radio = GetDlgItem(state->wizard->Page(0), IDC_SCAN_CHOSEN_FOLDERS);
                    return ClickOn(radio, QPoint(8, radio->height() / 2));
                })
            .Then(
                "the chosen-folders choice",
                [state] {
                    return qobject_cast<QAbstractButton*>(GetDlgItem(state->wizard->Page(0), IDC_SCAN_CHOSEN_FOLDERS))
                        ->isChecked();
                },
                [state] { return ClickOn(state->wizard->Button(ID_WIZNEXT)); })
            .Then(
                "the folder page", [state] { return state->wizard->ActiveIndex() == 1; },
                [state] { return ClickOn(GetDlgItem(state->wizard->Page(1), IDC_SCAN_ADD)); })
            .Then("the chooser showing the folder", [state, folder] {
                state->chooser = dynamic_cast<CScanWizardAddFoldersDialog*>(QApplication::activeModalWidget());
                if (!state->chooser || !state->chooser->windowHandle() ||
                    !state->chooser->windowHandle()->isExposed())
                    return false;
                CScanFoldersCtrl* tree = state->chooser->Tree();
                state->folderItem = FindFolder(*tree, tree->Model().invisibleRootItem(), folder);
                return state->folderItem != nullptr;
            });
        return state;
    }
    // The catalogue wizard from the Database menu, the folder clicked in its chooser and listed
    // by 確定, then catalogued.
    void CatalogueFolder(Steps& steps, const std::string& folder)
    {
        std::shared_ptr<WizardState> state = OpenCatalogueChooser(steps, folder);
        steps
            .Then(
                "the folder in the chooser", [] { return true; },
                [state] {
                    return ClickOn(state->chooser->Tree()->viewport(),
                                   OnLabel(state->chooser->Tree(), state->folderItem));
                })
            .Then(
                "the folder selected", [state] { return state->chooser->Tree()->GetCaretItem() == state->folderItem; },
                [state] { return ClickOn(GetDlgItem(state->chooser, IDOK)); })
            .Then(
                "the folder listed",
                [state, folder] {
                    if (QApplication::activeModalWidget() != state->wizard)
                        return false;
                    CDropListCtrl* list = static_cast<CScanPage2*>(state->wizard->Page(1))->FolderTab()->List();
                    for (int row = 0; row < list->rowCount(); ++row)
                        if (list->item(row, 1)->text().toStdString() == folder)
                            return true;
                    return false;
                },
                [state] { return ClickOn(state->wizard->Button(ID_WIZNEXT)); })
            .Then(
                "the advanced page", [state] { return state->wizard->ActiveIndex() == 2; },
                [state] { return ClickOn(state->wizard->Button(ID_WIZNEXT)); })
            .Then(
                "the catalogue done",
                [state] {
                    auto* progress = dynamic_cast<CScanPage3*>(state->wizard->Page(3));
                    return progress && progress->IsDone() && state->wizard->Button(ID_WIZFINISH)->isEnabled();
                },
                [state] { return ClickOn(state->wizard->Button(ID_WIZFINISH)); })
            .Then("the wizard closed", [] { return QApplication::activeModalWidget() == nullptr; });
    }
    // The search command from the menu, with the focus in the file list, as the command acts by
    // the focused pane.
    void OpenSearch(Steps& steps)
    {
        steps
            .Then(
                "a click in the file list", [] { return true; },
                [this] { return FocusWindow(browser_) && ClickOnListBackground(); })
            .Then("the file list's focus", [this] { return ListHasFocus(*browser_); });
        steps.PickMenu(browser_->menuBar(), {QStringLiteral("編輯"), QStringLiteral("搜尋")});
    }
    // The whole catalogue chosen, the quick search's file-name and text boxes filled, then Enter.
    void QuickSearch(Steps& steps, const std::string& name, const std::string& text)
    {
        auto field = [this](int id) { return qobject_cast<QComboBox*>(GetDlgItem(Quick(), id))->lineEdit(); };
        auto button = [this](int id) { return qobject_cast<QAbstractButton*>(GetDlgItem(Quick(), id)); };
        // The pane readies itself once it has come up (the first search from the file list starts
        // in its selected folders) and then gives its text box the caret: the user's choices
        // follow that.
        steps.Then("the search pane", [=, this] {
            QWidget* focused = QApplication::focusWidget();
            return Shown(Quick()) && focused &&
                   (focused == field(IDC_SEARCH_TEXT) || focused == field(IDC_SEARCH_TEXT)->parentWidget());
        });
        steps
            .Then(
                "the whole catalogue", [] { return true; },
                [=] {
                    QAbstractButton* whole = button(IDC_SEARCH_WHOLE_DATABASE);
                    return whole->isChecked() || ClickOn(whole, QPoint(8, whole->height() / 2));
                })
            .Then("the whole catalogue chosen", [=] { return button(IDC_SEARCH_WHOLE_DATABASE)->isChecked(); });
        for (const auto& box : {std::pair<int, std::string>{IDC_SEARCH_FILE_NAME, name}, {IDC_SEARCH_TEXT, text}}) {
            const int id = box.first;
            const std::string typed = box.second;
            steps
                .Then(
                    "a click in the search box " + std::to_string(id), [] { return true; },
                    [=] { return ClickOn(field(id)); })
                .Then(
                    "the caret in the search box " + std::to_string(id),
                    [=] {
                        QWidget* focused = QApplication::focusWidget();
                        return focused && (focused == field(id) || focused == field(id)->parentWidget());
                    },
                    [=] { return Keys("ctrl+a BackSpace") && (typed.empty() || Type(typed)); })
                .Then("the search box " + std::to_string(id) + " filled",
                      [=] { return field(id)->text().toStdString() == typed; });
        }
        steps.Then(
            "the search started", [] { return true; }, [] { return Keys("End Return"); });
    }
    // The splitter beside the panes dragged to the right, so that the Folders tree shows the
    // names of the run's deep home (the panes narrow again when the search pane shows).
    void WidenPanes(Steps& steps)
    {
        auto xdotool = [](std::vector<std::string> arguments) {
            arguments.insert(arguments.begin(), "xdotool");
            return testsupport::RunToolAnswer(arguments).status == 0;
        };
        auto at = std::make_shared<QPoint>();
        QWidget* pane = browser_->GetFolderPane();
        steps
            .Then(
                "the splitter", [] { return true; },
                [=] {
                    *at = pane->mapToGlobal(QPoint(pane->width() + 3, pane->height() / 2));
                    return xdotool({"mousemove", "--sync", std::to_string(at->x()), std::to_string(at->y())});
                })
            .Then(
                "the splitter held", [] { return true; },
                [=] {
                    return xdotool({"mousedown", "1"});
                })
            .Then(
                "the splitter moved", [] { return true; },
                [=] {
                    return xdotool({"mousemove", "--sync", std::to_string(at->x() + 100), std::to_string(at->y())});
                })
            .Then(
                "the splitter dragged", [] { return true; },
                [=] {
                    const int right = pane->mapToGlobal(QPoint(0, 0)).x() + 560;
                    return xdotool({"mousemove", "--sync", std::to_string(right), std::to_string(at->y())});
                })
            .Then(
                "the splitter let go", [] { return true; },
                [=] {
                    return xdotool({"mouseup", "1"});
                })
            .Then("the wide panes", [pane] { return pane->width() > 500; });
    }
    // The pane from the View menu when it is closed, then its tab when another pane's hides it.
    void ShowPane(Steps& steps, QWidget* pane, const QString& title)
    {
        steps.PickMenu(browser_->menuBar(), {QStringLiteral("檢視"), title}, [pane] { return !pane->isVisible(); })
            .Then(
                "the tab " + title.toStdString(), [pane] { return pane->isVisible(); },
                [this, pane, title] { return Shown(pane) || ClickTab(title); })
            .Then("the pane " + title.toStdString(), [pane] { return Shown(pane); });
    }
    // A click on the tab of the docked panes with that title.
    bool ClickTab(const QString& title)
    {
        for (QTabBar* tabs : browser_->findChildren<QTabBar*>())
            for (int i = 0; tabs->isVisible() && i < tabs->count(); ++i)
                if (tabs->tabText(i) == title)
                    return ClickOn(tabs, tabs->tabRect(i).center());
        return false;
    }
    // The Folders pane shown and widened, then a click on the folder's name in its tree.
    void ClickFolderInTree(Steps& steps, const std::string& folder, const std::string& when)
    {
        ShowPane(steps, browser_->GetFolderPane(), QStringLiteral("資料夾"));
        WidenPanes(steps);
        auto item = std::make_shared<QStandardItem*>(nullptr);
        steps.Then(
            "the folder in the tree " + when,
            [this, item, folder] {
                CFolderTreeCtrl* tree = browser_->GetFolderPane()->GetTree();
                *item = tree && Shown(tree) ? FindFolder(*tree, tree->Model().invisibleRootItem(), folder) : nullptr;
                return *item && tree->viewport()->rect().contains(OnLabel(tree, *item));
            },
            [this, item] {
                CFolderTreeCtrl* tree = browser_->GetFolderPane()->GetTree();
                return ClickOn(tree->viewport(), OnLabel(tree, *item));
            });
    }
    // The calendar's count of the month, once the calendar pane shows it.
    void SeeMonthCount(Steps& steps, int year, int month, int count)
    {
        ShowPane(steps, browser_->GetCalendarPane(), QStringLiteral("行事曆"));
        steps.Then("the month's count", [=, this] {
            CCalendarBaseCtrl* control = YearControl();
            return control && Shown(control) && control->GetCount(CalendarDateTime(year, month, 1, 0, 0, 0)) == count;
        });
    }

private:
    CBrowser* browser_;
};

} // namespace apptest
