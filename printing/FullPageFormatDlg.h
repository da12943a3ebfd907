#pragma once
// The list of full-page print sizes (CFullPageFormatDlg, a child of the print dialog) and the
// dialog that asks for a custom size (CAddCustomFormat).
//
// The list holds the picture's own size, four photo sizes, fit to page and the user's custom
// sizes; the checked entry is the chosen one and goes into the full-page record's nSize and
// iLastUsedFormat, and the custom sizes into its CustomFormats ("%f %f" height and width,
// entries joined by "|").
//
// Threads: user-interface thread only.

#include "platform/ui/Dialogs.h"

#include <functional>
#include <string>
#include <vector>

class CPrintDlg;
class QTreeWidget;
class QTreeWidgetItem;

enum : int {
    IDC_FORMAT_LIST = 13144,
    IDC_FORMAT_DELETE = 13145,
    IDC_FORMAT_ADD = 13146,
    IDC_FORMAT_GROUP = 13147,
};

struct FormatListEntry {
    std::int32_t kind = 0;  // nSize: 1 own size, 2-5 photo sizes, 6 fit to page, 7 custom
    float width = 0.0f;     // inches
    float height = 0.0f;
};

// The size text of a list item: height and width in inches and in whole millimetres.
std::string FormatSizeText(float height, float width);
// The custom sizes of a CustomFormats text, in order: pieces whose first or second number is
// missing or 0 are left out (duplicates are the list's to refuse).
std::vector<FormatListEntry> ParseCustomFormats(const std::string& text);
// The text of the custom entries of a list.
std::string JoinCustomFormats(const std::vector<FormatListEntry>& entries);

class CFullPageFormatDlg : public DialogBase {
public:
    explicit CFullPageFormatDlg(CPrintDlg* owner);

    bool Create();
    bool IsReady() const { return ready_; }
    // Height and width in inches of the chosen entry; false when none is chosen.
    bool GetSelectedSize(float* height, float* width) const;
    void SelectKind(int kind);
    void SaveCustomFormats();

    int CurrentEntry() const { return current_; }
    int EntryCount() const { return static_cast<int>(entries_.size()); }
    const FormatListEntry& Entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
    QTreeWidget* List() const { return list_; }
    // Adds an entry; false (with the message) when a size equal to a listed one is added.
    bool AddEntry(int kind, float height, float width);
    void Choose(int index, bool force);
    void DeleteCurrent();
    // The add button's run of CAddCustomFormat, replaceable by tests.
    std::function<bool(float* width, float* height)> askCustomSize;

    bool OnCommand(UINT id) override;
    void OnCancel() override {}
    void OnOK() override {}

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnItemChanged(QTreeWidgetItem* item);
    void SetChecks();
    bool RunAddDialog(float* width, float* height);

    CPrintDlg* owner_;
    QTreeWidget* list_ = nullptr;
    std::vector<FormatListEntry> entries_;
    int current_ = -1;
    bool ready_ = false;
    bool updating_ = false;
};

enum : int {
    IDC_CUSTOM_WIDTH = 13161,
    IDC_CUSTOM_HEIGHT = 13162,
    IDC_CUSTOM_WIDTH_LIMIT = 13163,
    IDC_CUSTOM_HEIGHT_LIMIT = 13164,
    IDC_CUSTOM_UNIT = 13165,
    IDC_CUSTOM_ADD = 13025,
};

class CAddCustomFormat : public DialogBase {
public:
    CAddCustomFormat(const std::string& helpPath, int unit, QWidget* parent);

    // The added flag; the values in inches.
    bool GetSize(float* width, float* height) const;

    BOOL OnInitDialog() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;

    float width = 1.0f, height = 1.0f;
    int inches = 1;
    bool added = false;
    std::function<void()> beep;
    // The print dialog's number check; without one only digits and a point pass.
    std::function<bool(const std::string&)> isInvalidNumber = [](const std::string& text) {
        return text.find_first_not_of("0123456789.") != std::string::npos;
    };

private:
    void ApplyUnit(int inchesNow, bool initial);
    void OnSizeEdit(int id);
    void OnAdd();
    void ShowValues();
    double Largest() const { return inches ? 120.0 : 3048.0; }
    double Default() const { return inches ? 1.0 : 10.0; }

    std::string helpPath_;
    int startUnit_;
    bool guard_ = false;
};
