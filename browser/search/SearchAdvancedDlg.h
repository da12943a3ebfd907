#pragma once
// CSearchAdvancedDlg: the bottom group of the search pane, headed "內容": one metadata
// condition per field, shown and edited by the condition list, with Add and Remove. The pane
// can turn the calendar's selected dates into a Between date condition. When a search starts
// it writes one query phrase per condition and asks what to do with conditions that have no
// value.
//
// Threads: user-interface thread only.

#include "browser/search/SearchAdvancedListView.h"
#include "dialogs/ResizingDialog.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class IBrowser;
class CDataManagerContext;
struct SearchRequestNotification;

enum : int {
    IDD_SEARCH_ADVANCED = 231,
    IDC_SEARCH_CONDITIONS = 3782,
    IDC_SEARCH_CONDITION_ADD = 3793,
    IDC_SEARCH_CONDITION_REMOVE = 3794,
};

class CSearchAdvancedDlg : public CResizingDialog {
public:
    CSearchAdvancedDlg(IBrowser* browser, QWidget* parent);
    ~CSearchAdvancedDlg() override;

    BOOL OnInitDialog() override;
    void AddConditions();
    void RemoveConditions();
    // calendarOnly: only the condition that came from the calendar goes.
    void ClearConditions(bool calendarOnly);
    void AddCalendarCondition(bool force);
    // False when the user chose to fill in a missing value (the search does not start).
    bool FillRequest(SearchRequestNotification& request);
    // A new condition for the field of the group and tag; false when the field is already
    // used (told with string 1236) or no condition tests its type.
    bool AddCondition(int group, int tag, bool showMessages);

    CSearchAdvancedListView* List() const { return list_; }
    CSearchProperty* Condition(int row) const;

    // The field picker, replaceable by tests: the picked (group, tag) pairs; false on Cancel.
    std::function<bool(std::vector<std::pair<int, int>>&)> pickFields;

protected:
    bool OnCommand(UINT id) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Added { None, Used, Added };
    Added AddField(int group, const MetadataField* field, bool showMessages);
    const MetadataField* FieldOf(int group, int tag) const;
    void Insert(std::unique_ptr<CSearchProperty> condition, std::uint16_t key);
    void RemoveRow(int row);
    bool PickFields(std::vector<std::pair<int, int>>& picked);

    IBrowser* browser_;
    CDataManagerContext* context_ = nullptr;
    CSearchAdvancedListView* list_ = nullptr;
    std::vector<std::unique_ptr<SearchConditionItem>> items_;  // row i is items_[i]
    std::map<std::uint16_t, CSearchProperty*> byField_;
    int calendarGroup_ = -1, calendarTag_ = -1;
    std::int64_t calendarFieldId_ = 0;
};
