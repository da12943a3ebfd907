#pragma once
// The links of the album list box's rows: what each link shows beside its label, where the
// links lie in a row, which one the pointer is over, and the press-then-release that makes a
// click. Rows have a fixed height and the link rectangles are relative to a row, so one set of
// three rectangles serves every row.
//
// A completed click goes to the page as message 32769 (WM_APP + 1) with the row and the link.

#include "creators/album/AlbumProject.h"
#include "platform/base/Types.h"

#include <functional>
#include <string>
#include <utility>

class QFontMetrics;

enum CorvantineLink : int {
    kLinkAudio = 0,
    kLinkCaption = 1,
    kLinkTransition = 2,
};

constexpr int kCorvantineRowHeight = 84;
constexpr UINT kCorvantineLinkClickedMessage = 0x8000 + 1;

// The string-table text of the id (the labels 1545 to 1547 and the values 1548 and 1549).
std::string CorvantineListString(UINT id);
// The label of a link.
std::string CorvantineLinkLabel(int link);
// The value shown beside a link; a caption too wide for the width ends in an ellipsis.
std::string CorvantineLinkValue(const CCorvantineFile& file, int link, const QFontMetrics& metrics, int width);

class CCorvantineLinkTracker {
public:
    // (row, link); -1 for each that is none.
    using Hit = std::pair<int, int>;

    void SetLinkShown(int link, bool shown) { shown_[link] = shown; }
    bool IsLinkShown(int link) const { return shown_[link]; }
    // The clickable rectangle of a link, relative to the top-left corner of a row.
    void SetLinkRect(int link, const RECT& rect) { rects_[link] = rect; }

    // The row and link under a client point, rows from the top index on.
    Hit HitTest(POINT point, int topIndex, int rowCount) const;
    void Press(POINT point, int topIndex, int rowCount) { pressed_ = HitTest(point, topIndex, rowCount); }
    // The pressed link when the release is over it (to be sent to the page), else none; the
    // pressed link is forgotten either way.
    Hit Release(POINT point, int topIndex, int rowCount);
    Hit Pressed() const { return pressed_; }

private:
    bool shown_[3] = {true, true, true};
    RECT rects_[3] = {};
    Hit pressed_{-1, -1};
};

// The row of an updated entry among at most four rows from the top index (never past the last
// row): -1 when none of them holds it.
int FindUpdatedRow(int topIndex, int rowCount, LONG identifier, const std::function<LONG(int)>& identifierOfRow);
