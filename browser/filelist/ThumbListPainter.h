#pragma once
// ThumbListPainter: the layout and drawing of one thumbnail cell: the picture (or the item's
// icon, or a folder drawing for containers) with its border and drop shadow, the overlay-icon
// row, the info lines, the label, and the selection and focus marks. It keeps no list: a list
// window embeds one, hands it the fonts once (SetMetrics) and asks it to draw each cell;
// everything that depends on the item or the options is asked of the IThumbnailInterface.
//
// Kinds of cell: 0 thumbnails (picture above, label and info lines below), 1 tiles (picture
// left, text column right), 2 the thumbnail column of a thumbnails+details row.
//
// Each drawing call records its origin, item, kind and picture box: the hit test and the
// label placement describe the last cell drawn.
//
// The painter keeps the scaled, gamma-corrected picture of the entries it drew last (by
// thumbnail and drawn size), so a repaint of a cached thumbnail only copies pixels; the
// shared thumbnail itself is never changed.
//
// Threads: the user-interface thread.

#include "browser/filelist/DropShadow.h"
#include "browser/filelist/ThumbnailInterface.h"
#include "imaging/Dib.h"

class SharedDib;
#include "platform/ui/DeviceContext.h"
#include "platform/ui/ImageList.h"

#include <QFont>
#include <QPixmap>

#include <cstdint>
#include <list>
#include <string>

// The one measure of a font the painter needs: the height of a line.
struct TEXTMETRIC {
    LONG tmHeight = 0;
};
TEXTMETRIC MeasureFont(const QFont& font);

// Flags of a drawing call.
enum : UINT {
    kCellSelected = 0x1,
    kCellFocused = 0x2,
    kCellListFocus = 0x4,
    kCellCut = 0x8,
    kCellContainer = 0x10,
    kCellDropHighlighted = 0x20,
    kCellArchive = 0x40,
};

// Hit-test answers.
enum : int {
    kHitLabel = 0x1,
    kHitInfo = 0x10,
    kHitPicture = 0x100,
};

// Every pixel whose column and row have the same parity becomes white (24-bit pictures) or
// palette index 255 (8-bit); other depths are left as they are.
void ApplyCutPattern(Dib& picture);

class ThumbListPainter {
public:
    ThumbListPainter();

    bool SetMetrics(IThumbnailInterface* items, const TEXTMETRIC& infoMetrics, const QFont& infoFont,
                    const TEXTMETRIC& labelMetrics, const QFont& labelFont, double gamma, const ImageList* overlays);
    void SetGamma(double gamma);
    bool IsInitialised() const { return initialised_ != 0; }

    // The full cell (the label line included) for a picture box of W x H.
    SIZE GetCellSize(int width, int height, int kind);
    bool DrawItem(HDC dc, int kind, int item, int width, int height, const RECT& rect, UINT flags, int overlay,
                  const std::string& title);
    bool DrawDetailsThumbnail(HDC dc, int item, int width, int height, const RECT& rect, UINT flags, int overlay,
                              COLORREF background);
    // alignment 0 left, 1 centre, 2 right.
    bool DrawSubItemText(HDC dc, const RECT& rect, UINT flags, const std::string& text, int alignment,
                         COLORREF background);
    // The label rectangle of the last cell's kind and box, placed at the rectangle's top-left.
    RECT GetLabelRectAt(const RECT& rect, const std::string& title);
    // kHitLabel, kHitInfo, kHitPicture or 0; the rectangle hit goes to *hit.
    int HitTest(POINT point, POINT origin, RECT* hit, const std::string& title);
    // The overlay-icon area of a cell.
    RECT GetTextAreaRect(int width, int height, int kind);

    // The layout of a cell at origin (0, 0).
    struct Layout {
        RECT cell, frame, picture, label, info, textArea;
    };
    Layout ComputeLayout(int width, int height, int kind);
    // Where a thumbnail of that size is drawn in the picture area, or an empty rectangle for a
    // thumbnail without pixels.
    RECT PlacePicture(const RECT& area, SIZE thumbnail, SIZE realImage) const;
    // How many scaled pictures are kept (the bench and the tests read it).
    std::size_t CachedPictureCount() const { return cache_.size(); }

private:
    struct Metrics {
        int margin, border, shadow, overlayRow, infoRows;
    };
    Metrics ComputeMetrics(int width, int height);
    RECT Moved(RECT rect) const;
    void DrawThumbnail(HDC dc, const RECT& area, UINT flags, int overlay, const Metrics& m);
    void DrawContainer(HDC dc, const RECT& frame, UINT flags, int overlay, const Metrics& m);
    void DrawIcon(HDC dc, const RECT& area, int overlay, bool container);
    void DrawInfoLines(HDC dc, const RECT& info, UINT flags);
    void DrawLabel(HDC dc, const RECT& label, UINT flags, COLORREF background, const std::string& title);
    void DrawPicture(HDC dc, SharedDib* thumbnail, const RECT& target, bool cut);
    SharedDib* QueryThumbnail();
    COLORREF CellBackground(UINT flags);

    struct CachedPicture {
        const SharedDib* thumbnail;
        std::uint64_t print;
        int width, height;
        bool cut, smooth;
        QPixmap pixmap;
    };

    int initialised_ = 0;
    int kind_ = 0;
    IThumbnailInterface* items_ = nullptr;
    TEXTMETRIC infoMetrics_;
    QFont infoFont_;
    TEXTMETRIC labelMetrics_;
    QFont labelFont_;
    COLORREF cellBackground_ = COLORREF(-1);
    int item_ = -1;
    int width_ = 0, height_ = 0;
    int lastMargin_ = 5;
    GammaTable gamma_;
    const ImageList* overlays_ = nullptr;
    ImageList* systemIcons_;
    CDropShadow shadow_;
    POINT origin_{0, 0};
    std::list<CachedPicture> cache_;
};

// The folder drawing of a container's cell, in the archive colours for an archive.
void DrawFolderShape(HDC dc, int left, int top, int right, int bottom, bool archive);

// Draws text in the rectangle as the list draws its labels and info lines: one line elided at
// its end, or words wrapped over several rows; centred horizontally and vertically as asked.
void DrawCellText(QPainter& painter, const RECT& rect, const std::string& text, bool centre, bool vcentre,
                  bool wrap);
