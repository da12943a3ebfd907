#pragma once
// CThumbListView: a list of items shown in the four standard list modes or as thumbnails
// drawn by the list itself (a picture fitted into a cell, up to four text lines, a caption box
// and a tag icon in the cell's corner). It knows nothing about files: what it draws it asks of
// GetItemInfo, which a derived list answers.
//
// One model of rows feeds two Qt views: a QListView for the icon, small-icon, list and
// thumbnail modes and a QTreeView with a header for the report mode; both share one selection.
// Each row holds its text and an opaque parameter that the derived list owns; OnDeleteItem
// tells it when a row goes.
//
// Threads: the user-interface thread. The view never decodes: pictures come from the supplier.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Window.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QListView;
class QTreeView;
class QStackedLayout;
class QStyleOptionViewItem;
class QPainter;
struct Dib;
class ThumbListModel;

// The text settings of the thumbnails (the compare list's captions): which lines are shown and
// the template of metadata field tags whose text is an item's caption.
struct ThumbDisplayOptions {
    std::string metadataTemplate;
    int showFileName = 1;
    int showFileSize = 0;
    int showDimensions = 0;
    int showType = 0;
    int showDate = 0;
    int includeFieldNames = 0;
    int showMetadata = 1;

    bool operator==(const ThumbDisplayOptions&) const = default;
    // The size, dimensions, type and date lines under a picture.
    int ShownTextLines() const { return showFileSize + showDimensions + showType + showDate; }
    bool ShowsCaption() const { return showMetadata && !metadataTemplate.empty(); }
};

// What GetItemInfo is asked for and answers (flags of ThumbItemInfo).
enum : int {
    kThumbInfoPicture = 0x001,
    kThumbInfoFileSize = 0x004,
    kThumbInfoDimensions = 0x008,
    kThumbInfoTextColour = 0x010,
    kThumbInfoTagState = 0x020,
    kThumbInfoDate = 0x040,
    kThumbInfoType = 0x080,
    kThumbInfoCaption = 0x100,
};

// The record through which the view asks for what to show; the caller zeroes it and sets the
// first five members.
struct ThumbItemInfo {
    int index = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int colourDepth = 0;
    int flags = 0;
    const Dib* picture = nullptr; // owned by the supplier's cache
    int fileSize = 0;
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    COLORREF textColour = 0;
    BYTE tagState = 0; // 0 untagged, 1 tagged, 2 tagged and modified
    char dateText[40] = {};
    char typeText[80] = {};
    char captionText[259] = {};
};

// View modes.
enum : int {
    kViewIcon = 0,
    kViewSmallIcon = 1,
    kViewList = 2,
    kViewReport = 3,
    kViewThumbnails = 4,
};

// The picture rectangle of a thumbnail cell: the thumbnail and its spacing on both sides,
// centred on the icon rectangle, one pixel in at the top and two at the bottom.
QRect ThumbPictureRect(const QRect& iconRect, int thumbWidth, int spacing);
// Where a picture of (pictureWidth, pictureHeight) is drawn in box: scaled to fit the
// thumbnail size but never enlarged, rounded to whole pixels, centred.
QRect FitThumbPicture(const QRect& box, int thumbWidth, int thumbHeight, int pictureWidth, int pictureHeight);

struct ThumbColumn {
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
    int width = 100;
};

class CThumbListView : public QWidget, public MessageHandler {
public:
    explicit CThumbListView(QWidget* parent = nullptr);
    ~CThumbListView() override;

    virtual void SetViewMode(int mode);
    virtual int GetItemInfo(ThumbItemInfo& info);
    virtual int SetDisplayOptions(const ThumbDisplayOptions& options);

    int GetViewMode() const { return viewMode_; }
    const ThumbDisplayOptions& GetDisplayOptions() const { return options_; }
    bool SetThumbSize(int width, int height, int spacing, bool force);
    int GetThumbWidth() const { return thumbWidth_; }
    int GetThumbHeight() const { return thumbHeight_; }
    int GetSpacing() const { return spacing_; }
    int GetLineHeight() const { return lineHeight_; }
    // The image size of an icon-mode cell, rebuilt by SetThumbSize.
    QSize GetCellImageSize() const { return cellImageSize_; }
    QSize GetCellSize() const;
    void UpdateIconSpacing();
    void MeasureCaptionHeight();
    int GetCaptionHeight() const { return captionHeight_; }

    void SetTagBoxesHidden(bool hidden) { tagBoxesHidden_ = hidden; }
    bool AreTagBoxesHidden() const { return tagBoxesHidden_; }
    void SetDisplayGamma(double gamma) { gamma_ = gamma; }
    double GetDisplayGamma() const { return gamma_; }
    void SetOwnerWindow(QWidget* owner) { owner_ = owner; }
    QWidget* GetOwnerWindow() const { return owner_; }
    void EnableInfoTips(bool on) { infoTips_ = on; }
    bool InfoTipsEnabled() const { return infoTips_; }
    void SetSingleSelection(bool single);
    // Set while the pane is too low for one and a half rows: thumbnails then run in a row.
    bool IsAlignedLeft() const { return alignLeft_; }

    // ---- Rows ----
    int GetItemCount() const;
    // Inserts at min(position, count); the new row's index.
    int InsertItem(int position, const QString& text, void* param);
    bool DeleteItem(int index);
    void DeleteAllItemsOfView();
    void* GetItemParam(int index) const;
    QString GetItemText(int index) const;
    void SetItemText(int index, const QString& text);
    // Reorders the rows by compare (negative: a first), keeping equal rows in their order.
    void SortItems(const std::function<int(void* a, void* b)>& compare);
    // Moves an item before the item now at before (the end for the count); the new index.
    int MoveItem(int from, int before);

    void SetColumns(const std::vector<ThumbColumn>& columns);
    // The header's arrow on column (ascending or not); -1 shows none.
    void SetSortArrow(int column, bool ascending);
    int GetSortArrowColumn() const;

    std::vector<int> GetSelectedItems() const;
    void SetItemSelected(int index, bool selected);
    void ClearSelection();
    int GetFocusedItem() const;
    void EnsureVisible(int index);
    void SetFocusedItem(int index);
    // The item under a point of the shown view's viewport; -1 for none.
    int HitTest(const QPoint& point) const;
    // The item next to index on the screen: right of it or below it; -1 for none.
    int ItemToRight(int index) const;
    int ItemBelow(int index) const;
    // The distance between neighbouring cells' origins.
    QSize GetItemSpacing() const;
    QPoint GetScrollPosition() const;

    // Rectangles of an item in the shown view's viewport.
    QRect GetItemBounds(int index) const;
    QRect GetItemIconRect(int index) const;
    QRect GetItemLabelRect(int index) const;
    void InvalidateRect(const QRect& rect);
    void InvalidateAll();
    QWidget* Viewport() const;
    QListView* IconView() const { return list_; }
    QTreeView* ReportView() const { return tree_; }

    // What a drag out of the list shows in thumbnail mode: the selected cells around the cursor
    // on white (300 by 300); null in the other modes. hotSpot gets the cursor's place in it.
    QPixmap CreateDragImage(const QPoint& cursor, QPoint* hotSpot) const;

    LRESULT WindowProc(Message& message) override;

    // Draws one thumbnail cell; the list's delegate calls it.
    void PaintThumbCell(QPainter& painter, const QStyleOptionViewItem& option, int index);

protected:
    // A row is about to be deleted (one by one or all at once): the parameter is the deriving
    // list's to free.
    virtual void OnDeleteItem(int index, void* param) {}
    // Texts of columns 1 and up in report mode, and the item's icon in the standard modes.
    virtual QString GetColumnText(int index, int column) { return {}; }
    virtual QIcon GetItemIcon(int index);
    virtual void OnColumnClick(int column) {}

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Events of the two views and their viewports, before the views see them; true consumes.
    virtual bool OnViewEvent(QWidget* target, QEvent* event) { return false; }
    // Drawn over the shown view's viewport after its items.
    virtual void PaintOverlay(QPainter& painter) {}
    void UpdateOverlay();

private:
    class Overlay;
    int NeighbourAt(int index, const QPoint& offset) const;

    friend class ThumbListModel;

    void RebuildCellImage();
    void UpdateAlignment();
    void PaintPicture(QPainter& painter, const QRect& pictureRect, const ThumbItemInfo& info, bool selected, int index);
    int PaintTextLines(QPainter& painter, const QRect& pictureRect, const ThumbItemInfo& info, bool selected);
    void PaintCaptionBox(QPainter& painter, const QRect& labelRect, const QRect& pictureRect, const ThumbItemInfo& info,
                         int index, bool selected);
    void PaintTagIcon(QPainter& painter, const QRect& iconRect, int tagState);
    QRect IconRectInCell(const QRect& cell) const;

    ThumbListModel* model_ = nullptr;
    QListView* list_ = nullptr;
    QTreeView* tree_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    Overlay* overlays_[2] = {};

    int viewMode_ = kViewReport;
    int thumbWidth_ = 100;
    int thumbHeight_ = 100;
    int spacing_ = 10;
    int lineHeight_ = 0;
    QSize cellImageSize_;
    bool tagBoxesHidden_ = false;
    int extraLabelHeight_ = 0;
    ThumbDisplayOptions options_;
    int captionHeight_ = 0;
    double gamma_ = 1.0;
    QWidget* owner_ = nullptr;
    bool infoTips_ = false;
    bool alignLeft_ = false;
    QImage tagIcons_[3];
};
