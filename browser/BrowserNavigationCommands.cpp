// The browser frame's commands that move through the browsing history, refresh, step through
// the list, switch selective browsing and edit its scope, drive the category tree's matching,
// switch the calendar's view and jump between dates with pictures, and assign categories from
// the dynamic category menu.

#include "browser/Browser.h"

#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserFileList.h"
#include "browser/calendar/CalendarView.h"

namespace {

// The scope kind that each removal command acts on, with the category tree's operation.
struct ScopeRemoval {
    UINT command;
    int kind;
    const char* operation;
};

constexpr ScopeRemoval kScopeRemovals[] = {
    {ID_SCOPE_REMOVE_IMAGE_WELL, 4, "RemoveGroup2"},        {ID_SCOPE_REMOVE_UNCATEGORISED, 5, "RemoveGroup3"},
    {ID_SCOPE_REMOVE_RATINGS, 6, "RemoveRating-1"},         {ID_SCOPE_REMOVE_RATING, 7, "RemoveRating"},
    {ID_SCOPE_REMOVE_CATEGORIES, 8, "RemoveAllCategories"}, {ID_SCOPE_REMOVE_CATEGORY, 9, "RemoveCategory"},
};

} // namespace

void CBrowser::RegisterNavigationCommands()
{
    CommandMap& map = Commands();
    map.On(ID_GO_BACK, [this] { OnBack(); });
    map.OnUpdate(ID_GO_BACK, [this](CmdUI& ui) { ui.Enable(viewFilter_->CanGoBack()); });
    map.On(ID_GO_FORWARD, [this] { OnForward(); });
    map.OnUpdate(ID_GO_FORWARD, [this](CmdUI& ui) { ui.Enable(viewFilter_->CanGoForward()); });
    map.OnUpdate(ID_GO_UP, [this](CmdUI& ui) { ui.Enable(viewFilter_->CanGoUp()); });
    map.OnUpdate(2157, [this](CmdUI& ui) { ui.Enable(GetFocusedPaneKind() == kFileListPane); });
    map.On(ID_REFRESH_ALL, [this] { OnRefreshAll(); });
    map.On(ID_NEXT_PICTURE, [this] { OnStepPicture(1); });
    map.OnUpdate(ID_NEXT_PICTURE, [this](CmdUI& ui) { ui.Enable(!list_->IsFocusOnLast()); });
    map.On(ID_PREVIOUS_PICTURE, [this] { OnStepPicture(-1); });
    map.OnUpdate(ID_PREVIOUS_PICTURE, [this](CmdUI& ui) { ui.Enable(!list_->IsFocusOnFirst()); });
    map.On(ID_CUSTOM_SORT, [this] { OnCustomSort(); });
    map.On(ID_SELECTIVE_BROWSING, [this] { OnSelectiveBrowsing(); });
    map.OnUpdate(ID_SELECTIVE_BROWSING, [this](CmdUI& ui) { ui.SetCheck(viewFilter_->IsSelectiveBrowsing() ? 1 : 0); });
    const std::pair<UINT, std::uint32_t> scopes[] = {{ID_SCOPE_FOLDERS, kFilterFolders},
                                                     {ID_SCOPE_CATEGORIES, kFilterCategories},
                                                     {ID_SCOPE_CALENDAR, kFilterCalendar}};
    for (const auto& [id, bit] : scopes) {
        map.On(id, [this, bit = bit] { OnScopeMode(bit); });
        map.OnUpdate(id, [this, bit = bit](CmdUI& ui) { ui.SetCheck(viewFilter_->HasMode(bit) ? 1 : 0); });
    }
    map.On(ID_SCOPE_CLEAR_FOLDERS, [this] { folderPane_->ClearAllFolders(); });
    map.OnUpdate(ID_SCOPE_CLEAR_FOLDERS, [this](CmdUI& ui) { ui.Enable(viewFilter_->GetFolderCount() > 0); });
    map.On(ID_SCOPE_CLEAR_CATEGORIES, [this] { categoryPane_->Record("ClearChecks"); });
    map.OnUpdate(ID_SCOPE_CLEAR_CATEGORIES,
                 [this](CmdUI& ui) { ui.Enable(viewFilter_->GetCategoryCriteriaCount() > 0); });
    map.On(ID_SCOPE_CLEAR_CALENDAR, [this] { ClearCalendarSelection(); });
    map.OnUpdate(ID_SCOPE_CLEAR_CALENDAR, [this](CmdUI& ui) { ui.Enable(viewFilter_->GetDateRangeCount() > 0); });
    for (const ScopeRemoval& removal : kScopeRemovals)
        map.On(removal.command, [this, id = removal.command] { OnRemoveFromScope(id); });
    for (UINT id : {ID_SCOPE_MATCH_ALL, ID_SCOPE_MATCH_ANY, ID_CATEGORY_MATCH_ALL, ID_CATEGORY_MATCH_ANY}) {
        map.On(id, [this, id] { OnMatchMode(id); });
        map.OnUpdate(id, [this](CmdUI& ui) {
            const bool all = categoryPane_->Answer("MatchAll");
            const bool checked = ui.Id() == ID_SCOPE_MATCH_ALL || ui.Id() == ID_CATEGORY_MATCH_ALL ? all : !all;
            if (ui.Id() == ID_CATEGORY_MATCH_ALL || ui.Id() == ID_CATEGORY_MATCH_ANY)
                ui.SetRadio(checked);
            else
                ui.SetCheck(checked ? 1 : 0);
        });
    }
    map.On(ID_CATEGORY_NEW, [this] { categoryPane_->Record("NewCategory"); });
    map.On(ID_CATEGORY_EMPTY, [this] { categoryPane_->Record("Empty"); });
    map.On(ID_CATEGORY_SUBCATEGORIES, [this] { OnIncludeSubcategories(); });
    map.OnUpdate(ID_CATEGORY_SUBCATEGORIES, [this](CmdUI& ui) {
        ui.SetCheck(categoryPane_->GetSelectionProperties() && categoryPane_->Answer("IncludeSubcategories") ? 1 : 0);
    });
    map.OnRange(ID_CATEGORY_FIRST, ID_CATEGORY_LAST, [this](UINT id) { OnCategoryCommand(id); });
    map.On(ID_CALENDAR_YEAR, [this] { OnCalendarView(0); });
    map.On(ID_CALENDAR_MONTH, [this] { OnCalendarView(1); });
    map.On(ID_CALENDAR_DAY, [this] { OnCalendarView(2); });
    map.On(ID_CALENDAR_PREVIOUS_DATE, [this] { OnCalendarStep(false); });
    map.On(ID_CALENDAR_NEXT_DATE, [this] { OnCalendarStep(true); });
}

// ---- History, refresh and stepping ----

void CBrowser::OnBack()
{
    viewFilter_->GoBack();
    AfterBrowse();
}

void CBrowser::OnForward()
{
    viewFilter_->GoForward();
    AfterBrowse();
}

// F5 pressed again within half a second refreshes once.
void CBrowser::OnRefreshAll()
{
    if (!refreshAllowed_)
        return;
    refreshAllowed_ = 0;
    Refresh();
    StartTimer(kRefreshAllTimer, 500);
}

void CBrowser::OnStepPicture(int step)
{
    if (step > 0 && !list_->IsFocusOnLast())
        list_->SelectNext();
    else if (step < 0 && !list_->IsFocusOnFirst())
        list_->SelectPrevious();
}

void CBrowser::OnCustomSort()
{
    viewFilter_->SetCustomSort(true);
    SetViewModeWaiting(1);
}

// ---- Selective browsing and its scope ----

void CBrowser::OnSelectiveBrowsing()
{
    viewFilter_->ToggleSelectiveBrowsing(true);
    list_->Relayout();
    AfterBrowse();
}

void CBrowser::OnScopeMode(std::uint32_t bit)
{
    viewFilter_->SetModeBit(bit, !viewFilter_->HasMode(bit));
    AfterBrowse();
}

void CBrowser::OnRemoveFromScope(UINT id)
{
    for (const ScopeRemoval& removal : kScopeRemovals)
        if (removal.command == id && removal.kind == clickedScopeKind_) {
            categoryPane_->RemoveFromScope(removal.operation, clickedScopeValue_);
            return;
        }
}

// Match all and match any change the category tree and browse again only when the mode
// changes, except the category tree's own two commands, which always browse again.
void CBrowser::OnMatchMode(UINT id)
{
    const bool all = id == ID_SCOPE_MATCH_ALL || id == ID_CATEGORY_MATCH_ALL;
    const bool scopeMenu = id == ID_SCOPE_MATCH_ALL || id == ID_SCOPE_MATCH_ANY;
    if (scopeMenu && categoryPane_->Answer("MatchAll") == all)
        return;
    categoryPane_->SetAnswer("MatchAll", all);
    categoryPane_->Record(all ? "SetMatchAll" : "SetMatchAny");
    categoryPane_->Record("Browse");
}

void CBrowser::OnIncludeSubcategories()
{
    if (!categoryPane_->GetSelectionProperties())
        return;
    categoryPane_->SetAnswer("IncludeSubcategories", !categoryPane_->Answer("IncludeSubcategories"));
    categoryPane_->Record("ToggleSubcategories");
    categoryPane_->Record("Browse");
}

void CBrowser::OnCategoryCommand(UINT id)
{
    for (const auto& [command, category] : categoryCommands_)
        if (command == id) {
            categoryPane_->AssignToCategory(category);
            return;
        }
}

// ---- The calendar ----

// The shown control runs them as its own buttons' commands; nothing while the pane has no view.
void CBrowser::OnCalendarView(int mode)
{
    CCalendarView* view = calendarPane_->GetView();
    if (!view)
        return;
    if (mode == 0)
        view->OnYearView();
    else if (mode == 1)
        view->OnMonthView();
    else
        view->OnDayView();
}

void CBrowser::OnCalendarStep(bool next)
{
    CCalendarView* view = calendarPane_->GetView();
    if (!view)
        return;
    if (next)
        view->OnNextDate();
    else
        view->OnPreviousDate();
}
