#pragma once
// The tool catalogue by which pages ask the editing manager for an edit-view tool, and the two
// picking tools.
//
// CPointSelectTool reports where the user pressed or dragged as two doubles, x / width and
// 1 - y / height of the picture the view shows (from the bottom-left corner). CColorSelectTool
// reports the colour there as three bytes, blue, green, red; its mode (0 off, 1-4 the pages'
// droppers) picks the cursor, and in modes 1-4 it takes the drag from the view. Both pick on a
// press of either button and never take the press, so the view still handles the click. A
// point outside the picture reports nothing.
//
// Threads: the user-interface thread only.

#include "editing/manager/EditViewTool.h"
#include "editing/tools/PixelColor.h"
#include "platform/base/Guid.h"

#include <QCursor>
#include <QImage>
#include <QPointer>

#include <array>

class CEditDIBView;

inline constexpr GUID kColorSelectToolId = {
    0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x07}};
inline constexpr GUID kRedeyeToolId = {0x94B0599A, 0xC9A2, 0x4A0D, {0xB6, 0xF4, 0x3D, 0x72, 0xA1, 0x10, 0x67, 0x67}};
inline constexpr GUID kCropToolId = {0xDD7B12CE, 0xBB99, 0x449C, {0x84, 0x16, 0x78, 0x0F, 0xFA, 0x7F, 0xCA, 0x6A}};
inline constexpr GUID kPointSelectToolId = {
    0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x08}};
inline constexpr GUID kBubbleTextToolId = {
    0xB8AE2CE5, 0xC6A4, 0x4C09, {0x99, 0xA3, 0xB8, 0x78, 0xC5, 0x93, 0x0F, 0x4D}};
inline constexpr GUID kRotateAngleToolId = {
    0x42FAE5C0, 0xEED8, 0x46D7, {0xBB, 0xE7, 0x69, 0x27, 0x87, 0xBC, 0x2F, 0xB1}};

// The tool of that identifier, new (the caller deletes it); null for one the catalogue does
// not make.
CEditViewTool* CreateEditViewTool(const GUID& id);

// The droppers' icons in the editing module and their cursors' hot spot.
enum : UINT { IDI_DROPPER_EMPTY = 26100, IDI_DROPPER_WHITE = 26101, IDI_DROPPER_GREY = 26104 };
inline constexpr QPoint kDropperHotSpot{5, 25};
// A dropper's icon at 32 x 32, for the buttons that choose it.
QImage DropperIcon(UINT icon);

class CPointSelectTool : public CEditViewTool {
public:
    void AttachView(CEditDIBView* view) override;
    BOOL OnButtonDown(UINT flags, int x, int y) override;
    BOOL OnMouseMove(UINT flags, int x, int y) override;
    BOOL OnSetCursor(QWidget* window, UINT hitTest, UINT message) override;
    void SetPointPicking(BOOL on) override { picking_ = on; }
    BOOL IsPicking() const { return picking_; }

    void PickAt(int x, int y);

private:
    QPointer<CEditDIBView> view_;
    BOOL picking_ = FALSE;
};

class CColorSelectTool : public CEditViewTool {
public:
    CColorSelectTool();
    // Leaves the view with the arrow cursor.
    ~CColorSelectTool() override;

    void AttachView(CEditDIBView* view) override;
    BOOL OnButtonDown(UINT flags, int x, int y) override;
    BOOL OnMouseMove(UINT flags, int x, int y) override;
    BOOL OnSetCursor(QWidget* window, UINT hitTest, UINT message) override;
    void SetColorPickMode(int mode) override { mode_ = mode; }
    int GetColorPickMode() const { return mode_; }

    void PickAt(int x, int y);
    // The dropper of a mode, null for the arrow.
    const QCursor* CursorOf(int mode) const;

private:
    QPointer<CEditDIBView> view_;
    int mode_ = 0;
    // Empty, grey and white droppers.
    std::array<QCursor, 3> droppers_;
};
