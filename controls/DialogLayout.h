#pragma once
// DialogLayout keeps the controls of a resizable dialog in place when its client area changes
// size. The client area is the root area; each area may hand one strip along one of its edges
// to a child area (in pixels, or in thousandths of its size), which may split again, so the
// areas form one chain. Each control belongs to one area and keeps its offsets from the edges it
// is anchored to, or its shares of the area, with or without keeping its size. Resize lays the
// areas out again and moves every control.
//
// All divisions are integer divisions toward zero. A share taken of an area that has no width
// or height yet (a window still being made) leaves the value as it was.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"

#include <memory>
#include <vector>

class QWidget;

// How an area took its strip from its parent.
enum : DWORD {
    DLA_TOP = 0x1,
    DLA_BOTTOM = 0x2,
    DLA_LEFT = 0x4,
    DLA_RIGHT = 0x8,
    DLA_PROPORTIONAL = 0x10,  // the size is thousandths of the parent's height or width
    DLA_INVERTED = 0x40,      // the size is what the parent keeps; the strip is the rest
};

// What a control keeps.
enum : DWORD {
    DLC_LEFT = 0x1,
    DLC_RIGHT = 0x2,
    DLC_TOP = 0x4,
    DLC_BOTTOM = 0x8,
    DLC_WIDTH = 0x10,
    DLC_HEIGHT = 0x20,
};

class DialogLayout {
public:
    struct ControlSpec {
        int controlId;
        int areaId;
        DWORD anchors;
    };

    struct ControlEntry {
        int controlId;
        QWidget* window;
        DWORD anchors;
        int leftOffset, topOffset, rightOffset, bottomOffset;
        int leftShare, topShare, rightShare, bottomShare;
        int width, height;
    };

    struct Area {
        Area* parent = nullptr;
        std::unique_ptr<Area> child;
        int id = 0;
        DWORD split = 0;
        int size = 0;
        RECT rect{};  // in client coordinates
        std::vector<ControlEntry> controls;

        int Width() const { return rect.right - rect.left; }
        int Height() const { return rect.bottom - rect.top; }
    };

    DialogLayout();
    ~DialogLayout();
    DialogLayout(const DialogLayout&) = delete;
    DialogLayout& operator=(const DialogLayout&) = delete;

    void Init(QWidget* dialog, int width, int height);
    // The new area's id, 0 when the parent does not exist or already has a child.
    int AddArea(int parentId, int size, DWORD split);
    // False when the area or the dialog's control does not exist.
    bool AddControl(const ControlSpec& spec);
    void Resize(int width, int height);
    // Follows the chain of child areas from the root (id 0); null when none has the id.
    Area* FindArea(int id);

private:
    void LayOut(Area& area, const RECT& rect, bool moveControls);
    void Place(const Area& area, const ControlEntry& entry) const;

    QWidget* dialog_ = nullptr;
    Area root_;
    int nextId_ = 1;
};
