#pragma once
// CCorvantineListBox: the owner-drawn list of the album's per-picture page. One fixed-height
// row per picture: its thumbnail, its title and up to three underlined links (transition,
// caption, sound) with their current values. A click on a link (press and release on the same
// link) goes to the page as message 32769 with the row and the link; the page opens the
// matching dialog and redraws the list afterwards.
//
// CCorvantineThumbnail answers the thumbnail painter's questions for the album's pictures:
// the i-th item is the i-th picture of the album table.
//
// Threads: the user-interface thread; the catalogue scan only posts entry updates (32771).

#include "browser/filelist/ThumbListPainter.h"
#include "browser/filelist/ThumbnailInterface.h"
#include "creators/album/AlbumProject.h"
#include "creators/album/CorvantineListLinks.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Window.h"

#include <QCursor>
#include <QListWidget>

#include <memory>
#include <string>

class COptions;
class IBrowser;
class QStyleOptionViewItem;

class CCorvantineThumbnail : public IThumbnailInterface {
public:
    // Neither the browser nor the album is owned; both outlive the provider.
    CCorvantineThumbnail(IBrowser* browser, CorvantineFileTable* album);

    bool IsReady() { return false; }
    bool ShowInfoLines() override { return false; }
    bool HasOverlayIcons() override { return false; }
    int GetThumbTextLineTotal() override { return 0; }
    int GetItemIconIndex(int item) override;
    QIcon GetItemIcon(int item, bool large) override;
    SharedDib* GetItemThumbnail(int item, int flag) override;
    SharedDib* GetItemThumbnailState(int item, int flag) override;
    bool ShowLabels() override { return false; }
    bool ShowDropShadow() override { return true; }
    bool ShowThumbBorder() override { return true; }
    bool ShowOuterBorder() override { return true; }
    int GetListMode() override { return 0; }
    SIZE GetItemImageSize(int) override { return SIZE{0, 0}; }
    COLORREF GetSchemeColor1() override;
    COLORREF GetSchemeColor2(int item) override;
    COLORREF GetSchemeColor3() override;
    COLORREF GetSchemeColor4() override;
    COLORREF GetSchemeColor5() override;
    bool UseHighQualityScaling() override;
    void DrawOverlayIcons(int, HDC, const RECT&, bool) override {}
    bool HandleOverlayClick(int, const RECT&, POINT) override { return false; }

private:
    DirEntryRefCountPtr EntryAt(int item) const;

    CorvantineFileTable* album_;
    COptions* options_;
};

class CCorvantineListBox : public QListWidget, public MessageHandler {
public:
    static constexpr int kControlId = 3909;
    // Posted by the catalogue scan with the entry's serial in the second parameter.
    static constexpr UINT kEntryUpdatedMessage = 0x8000 + 3;

    // A child of the page with the control id at the rectangle; the album table is the
    // list's data and is not owned.
    CCorvantineListBox(IBrowser* browser, CorvantineFileTable* album, QWidget* page, const QRect& rect);
    ~CCorvantineListBox() override;

    // Rows: each row's item data is the address of its picture's record.
    int AddFile(CCorvantineFile* file);
    void ResetContent() { clear(); }
    CCorvantineFile* GetFile(int row) const;
    int GetTopIndex() const;

    // The page hides the audio and caption links for some outputs.
    void SetLinkShown(int link, bool shown);
    // What a random transition shows in place of the album's own word (the PDF wizard's list).
    void SetRandomLabel(const std::string& label) { randomLabel_ = label; }
    // What a row shows beside the link.
    std::string LinkValue(const CCorvantineFile& file, int link, const QFontMetrics& metrics, int width) const;
    bool IsLinkShown(int link) const { return links_.IsLinkShown(link); }
    CCorvantineLinkTracker::Hit PressedLink() const { return links_.Pressed(); }

    // The row size: the client width less a vertical scroll bar, 84 pixels high.
    QSize MeasureItem() const;
    void DrawItem(QPainter& painter, const QStyleOptionViewItem& option, int row);

    LRESULT WindowProc(Message& message) override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Redraws one row after its entry was updated (the tests count the calls).
    virtual void RedrawRow(int row);

private:
    CCorvantineLinkTracker::Hit HitTest(const QPoint& point) const;
    int AlbumIndexOf(const CCorvantineFile* file) const;
    void OnEntryUpdated(LONG serial);

    CorvantineFileTable* album_;
    std::unique_ptr<CCorvantineThumbnail> provider_;
    std::unique_ptr<ImageList> images_;
    ThumbListPainter painter_;
    QCursor handCursor_{Qt::PointingHandCursor};
    QCursor normalCursor_;
    CCorvantineLinkTracker links_;
    std::string randomLabel_;
};
