#pragma once
// The property grid of the EXIF pages: an owner-drawn, two-column list of named values with
// collapsible group headers, scrolled by whole rows. Editable rows are edited in place (a line
// editor for texts, a date and time editor for dates); a finished edit is written into the
// picture through the entry the grid shows. The pane's options keep the collapsed groups and
// the width of the name column.
//
// Threads: user-interface thread only.

#include "browser/panes/DBDateCtrls.h"
#include "model/DirEntry.h"
#include "platform/base/Types.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QLineEdit>
#include <QRect>

#include <memory>
#include <string>
#include <vector>

class IBrowser;
class MetadataValue;
class QPainter;

namespace lumvex {

class CPropertyList;
class CPropertyListItemHeader;

enum : int {
    IDC_PROPERTY_EDIT = 100,
    IDC_PROPERTY_DATETIME = 101,
    IDR_PROPERTY_LIST_MENU = 10415,
    ID_PROPERTY_COPY_ITEM = 10380,
    ID_PROPERTY_COPY_ALL = 10381,
};

// Hit-test results of a row.
enum : int { kHitHeaderBox = 0, kHitName = 1, kHitValue = 2, kHitNothing = 3 };

class CPropertyListItem {
public:
    CPropertyListItem(CPropertyListItemHeader* header, int group, int field, std::string name, std::string value,
                      int editable, int integerOnly);
    virtual ~CPropertyListItem() = default;

    // Draws the row into (left, top, right, bottom); 0 when it is hidden (it takes no room).
    virtual int Draw(QPainter& painter, int left, int top, int right, int bottom, int nameWidth, const QFont& bold,
                     const QFont& normal);
    // Where the row goes (content coordinates), for hit tests before any paint.
    virtual void Place(int left, int top, int right, int bottom, int nameWidth);
    virtual int IsHeader() const { return 0; }
    virtual int IsCollapsed() const { return 0; }
    virtual int IsHidden() const;
    virtual int Toggle() { return 0; }
    // The point in client coordinates; the offset (pixels scrolled) is added to y.
    virtual int HitTest(int x, int y, int offset) const;
    virtual int GetEditKind() const { return 0; }
    virtual void GetValueText(std::string& text) const { text = value_; }
    virtual void SetDate(const SYSTEMTIME&) {}
    virtual void GetDate(SYSTEMTIME&) const {}
    virtual int GetRowSpan() const { return 1; }

    const std::string& GetName() const { return name_; }
    void SetValueText(const std::string& text) { value_ = text; }
    int IsEditable() const { return editable_; }
    int IsIntegerOnly() const { return integerOnly_; }
    int GetGroup() const { return group_; }
    int GetField() const { return field_; }
    int IsSelected() const { return selected_; }
    void SetSelected(int selected) { selected_ = selected; }
    CPropertyListItemHeader* GetHeader() const { return header_; }
    QRect GetNameRect(int offset) const { return nameRect_.translated(0, -offset); }
    QRect GetValueRect(int offset) const { return valueRect_.translated(0, -offset); }

protected:
    std::string name_;
    std::string value_;
    int editable_;
    int integerOnly_;
    CPropertyListItemHeader* header_;
    QRect nameRect_;
    QRect valueRect_;
    int selected_ = 0;
    int group_;
    int field_;
};

class CPropertyListItemDate : public CPropertyListItem {
public:
    CPropertyListItemDate(CPropertyListItemHeader* header, int group, int field, std::string name,
                          const SYSTEMTIME& date, int editable);

    int GetEditKind() const override { return 1; }
    void GetValueText(std::string& text) const override;
    void SetDate(const SYSTEMTIME& date) override { date_ = date; }
    void GetDate(SYSTEMTIME& date) const override { date = date_; }
    // Years strictly between 1700 and 2400, months up to 12 and days below 32.
    static bool IsDateSet(const SYSTEMTIME& date);

private:
    SYSTEMTIME date_;
};

class CPropertyListItemHeader : public CPropertyListItem {
public:
    CPropertyListItemHeader(int group, std::string groupName);

    int Draw(QPainter& painter, int left, int top, int right, int bottom, int nameWidth, const QFont& bold,
             const QFont& normal) override;
    void Place(int left, int top, int right, int bottom, int nameWidth) override;
    int IsHeader() const override { return 1; }
    int IsCollapsed() const override { return collapsed_; }
    int IsHidden() const override { return 0; }
    int Toggle() override;
    int HitTest(int x, int y, int offset) const override;

private:
    int collapsed_ = 0;
    QRect rowRect_;
};

// The text editor; Enter ends the edit, Esc cancels it.
class CPropertyEdit : public QLineEdit {
public:
    explicit CPropertyEdit(CPropertyList* list);
    // Hides the editor and ends the edit (once).
    void Finish();
    int cancelled = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CPropertyList* list_;
    bool ending_ = false;
};

// The date editor; it has no cancel key, so its edits always commit.
class CPropertyDateTime : public CDBDateTimeCtrl {
public:
    explicit CPropertyDateTime(CPropertyList* list);
    void Finish();
    int cancelled = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CPropertyList* list_;
    bool ending_ = false;
};

class CPropertyList : public QAbstractScrollArea {
public:
    // With a browser, the group states and the stored name width of the mode come from the
    // pane's options.
    CPropertyList(IBrowser* browser, int summaryMode, QWidget* parent = nullptr);
    ~CPropertyList() override;

    void AddRow(CPropertyListItem* row);
    void RemoveAllRows();
    CPropertyListItem* GetRow(int index) const;
    int GetRowIndex(const CPropertyListItem* row) const;
    int GetRowCount() const { return static_cast<int>(rows_.size()); }
    // Rows shown, each counting its span.
    int GetShownRowCount() const { return rowCount_; }
    void SetEntry(const DirEntryRefCountPtr& entry) { entry_ = entry; }
    const DirEntryRefCountPtr& GetEntry() const { return entry_; }
    void Refresh();
    void SelectRow(int index);
    int GetSelectedIndex() const { return selected_; }
    void BeginEdit();
    int ToggleHeader(CPropertyListItem* row);
    CPropertyListItem* RowAt(int x, int y) const;
    void EndEditByFocus();
    bool IsEditing() const;
    int GetRowHeight() const { return rowHeight_; }
    int GetNameWidth() const { return nameWidth_; }
    int IsWidthFixed() const { return widthFixed_; }
    int GetScrollPosition() const;
    CPropertyEdit* GetTextEditor() const { return edit_; }
    CPropertyDateTime* GetDateEditor() const { return dateEdit_; }
    // The texts of the context menu's two commands.
    std::string CopyItemText() const;
    std::string CopyAllText() const;
    // The tooltip text at the point of the viewport; empty when nothing there is cut off.
    std::string ToolTipAt(const QPoint& point, QRect* rect = nullptr) const;

    // An edit ended (the editors' kill-focus): commit 1 writes the value, 0 does nothing.
    void OnEndEdit(int commit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void ApplyGroupStates();
    void LayoutRows();
    void ComputeNameWidth();
    void CountRows();
    void UpdateScrollBar();
    void StoreGroupState(const CPropertyListItem* header);
    void WriteValue(CPropertyListItem* row, const MetadataValue& value);
    void SelectNearest(int step);
    const QFont& RowFont(const CPropertyListItem* row) const { return row->IsEditable() ? bold_ : normal_; }

    std::vector<std::unique_ptr<CPropertyListItem>> rows_;
    int nameWidth_ = 0;
    QFont bold_;
    QFont normal_;
    int rowHeight_ = 0;
    int selected_ = 0;
    CPropertyEdit* edit_ = nullptr;
    CPropertyDateTime* dateEdit_ = nullptr;
    int rowCount_ = 0;
    DirEntryRefCountPtr entry_;
    IBrowser* browser_;
    int dragging_ = 0;
    int dragX_ = 0, dragY_ = 0;
    int widthFixed_ = 0;
    std::unique_ptr<BYTE[]> groupStates_;
    int summaryMode_;
    int editingRow_ = -1;
};

} // namespace lumvex
