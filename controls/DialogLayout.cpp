#include "controls/DialogLayout.h"

#include "platform/ui/Dialogs.h"

#include <QWidget>

#include <algorithm>

namespace {

constexpr DWORD kEdges = DLA_TOP | DLA_BOTTOM | DLA_LEFT | DLA_RIGHT;

// value x 1000 / whole, or fallback while whole is 0 (a window still being made).
int Share(long long value, long long whole, int fallback)
{
    return whole == 0 ? fallback : static_cast<int>(value * 1000 / whole);
}

// whole x share / 1000.
LONG Part(long long whole, int share)
{
    return static_cast<LONG>(whole * share / 1000);
}

// One axis of a control: its two edges from the area's, as the anchors and shares say.
void PlaceAxis(LONG low, LONG high, bool keepLow, bool keepHigh, bool keepSize, int lowOffset, int highOffset,
               int lowShare, int highShare, int size, LONG& first, LONG& second)
{
    const long long extent = high - low;
    if (keepLow) {
        first = low + lowOffset;
        if (keepSize)
            second = first + size;
    } else if (!keepSize) {
        first = low + Part(extent, lowShare);
    }
    if (keepHigh) {
        second = high + highOffset;
        if (keepSize)
            first = second - size;
    } else if (!keepSize) {
        second = low + Part(extent, highShare);
    }
    if (!keepLow && !keepHigh && keepSize) {
        // Centred on the middle of its two shares, keeping its size.
        first = low + Part(extent, (lowShare + highShare) / 2) - size / 2;
        second = first + size;
    }
}

}  // namespace

DialogLayout::DialogLayout() = default;
DialogLayout::~DialogLayout() = default;

void DialogLayout::Init(QWidget* dialog, int width, int height)
{
    dialog_ = dialog;
    root_.rect = RECT{0, 0, width, height};
}

DialogLayout::Area* DialogLayout::FindArea(int id)
{
    for (Area* area = &root_; area; area = area->child.get())
        if (area->id == id)
            return area;
    return nullptr;
}

int DialogLayout::AddArea(int parentId, int size, DWORD split)
{
    Area* parent = FindArea(parentId);
    if (!parent || parent->child)
        return 0;
    auto child = std::make_unique<Area>();
    child->parent = parent;
    child->id = nextId_++;
    child->split = split;
    child->size = size;
    if ((split & DLA_PROPORTIONAL) && (split & kEdges)) {
        // Given in pixels, kept in thousandths of the parent's size across the strip.
        const long long whole = (split & (DLA_LEFT | DLA_RIGHT)) ? parent->Width() : parent->Height();
        child->size = Share(size, whole, size);
    }
    parent->child = std::move(child);
    LayOut(root_, root_.rect, false);
    return parent->child->id;
}

bool DialogLayout::AddControl(const ControlSpec& spec)
{
    Area* area = FindArea(spec.areaId);
    QWidget* window = dialog_ ? GetDlgItem(dialog_, spec.controlId) : nullptr;
    if (!area || !window)
        return false;
    const QPoint origin = window->mapTo(dialog_, QPoint(0, 0));
    const RECT c{origin.x(), origin.y(), origin.x() + window->width(), origin.y() + window->height()};
    const RECT& a = area->rect;
    ControlEntry entry{};
    entry.controlId = spec.controlId;
    entry.window = window;
    entry.anchors = spec.anchors;
    entry.leftOffset = c.left - a.left;
    entry.topOffset = c.top - a.top;
    entry.rightOffset = c.right - a.right;
    entry.bottomOffset = c.bottom - a.bottom;
    entry.leftShare = Share(c.left - a.left, area->Width(), 0);
    entry.rightShare = Share(c.right - a.left, area->Width(), 0);
    entry.topShare = Share(c.top - a.top, area->Height(), 0);
    entry.bottomShare = Share(c.bottom - a.top, area->Height(), 0);
    entry.width = c.right - c.left;
    entry.height = c.bottom - c.top;
    area->controls.push_back(entry);
    return true;
}

void DialogLayout::Resize(int width, int height)
{
    root_.rect = RECT{0, 0, width, height};
    LayOut(root_, root_.rect, true);
}

void DialogLayout::LayOut(Area& area, const RECT& r, bool moveControls)
{
    area.rect = r;
    if (Area* child = area.child.get()) {
        const DWORD split = child->split;
        const bool across = split & (DLA_LEFT | DLA_RIGHT);
        int size = child->size;
        if (split & DLA_PROPORTIONAL)
            size = Part(across ? r.right - r.left : r.bottom - r.top, size);
        const bool inverted = split & DLA_INVERTED;
        RECT strip = r;
        if (split & DLA_TOP) {
            area.rect.top = inverted ? r.bottom - size : r.top + size;
            strip.bottom = area.rect.top - 1;
        } else if (split & DLA_BOTTOM) {
            area.rect.bottom = inverted ? r.top + size : r.bottom - size;
            strip.top = area.rect.bottom + 1;
        } else if (split & DLA_LEFT) {
            area.rect.left = inverted ? r.right - size : r.left + size;
            strip.right = area.rect.left - 1;
        } else if (split & DLA_RIGHT) {
            area.rect.right = inverted ? r.left + size : r.right - size;
            strip.left = area.rect.right + 1;
        }
        LayOut(*child, strip, moveControls);
    }
    if (moveControls)
        for (const ControlEntry& entry : area.controls)
            Place(area, entry);
}

void DialogLayout::Place(const Area& area, const ControlEntry& e) const
{
    const RECT& a = area.rect;
    RECT c{};
    const DWORD k = e.anchors;
    PlaceAxis(a.left, a.right, k & DLC_LEFT, k & DLC_RIGHT, k & DLC_WIDTH, e.leftOffset, e.rightOffset, e.leftShare,
              e.rightShare, e.width, c.left, c.right);
    PlaceAxis(a.top, a.bottom, k & DLC_TOP, k & DLC_BOTTOM, k & DLC_HEIGHT, e.topOffset, e.bottomOffset, e.topShare,
              e.bottomShare, e.height, c.top, c.bottom);
    c.left = std::max(c.left, a.left);
    c.top = std::max(c.top, a.top);
    c.right = std::min(c.right, a.right);
    c.bottom = std::min(c.bottom, a.bottom);
    QPoint topLeft(c.left, c.top);
    if (QWidget* parent = e.window->parentWidget(); parent && parent != dialog_)
        topLeft = parent->mapFrom(dialog_, topLeft);
    e.window->setGeometry(topLeft.x(), topLeft.y(), std::max<LONG>(0, c.right - c.left),
                          std::max<LONG>(0, c.bottom - c.top));
    e.window->update();
}
