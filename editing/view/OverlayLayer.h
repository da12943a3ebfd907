#pragma once
// The overlay layer of the edit view: movable, resizable things laid over the picture (the
// red-eye tool's circle, the text-bubble tool's bubble, and under them the manager's copy of
// the picture). OverlayLayer stacks its OverlayObjects bottom to top and composes the changed
// part of a 24-bit canvas, which the view shows in place of the picture while the layer lives;
// its OverlayTracker takes the view's mouse and key input, selects objects, moves them and
// resizes them by the view's eight frame handles (OverlayTracker.h).
//
// An object's pictures come from its client (CLayerContent), which renders a picture and an
// 8-bit mask for a size; its moves and resizes are told to its handler (CLayerHandler). The
// tools implement both.
//
// Every change of an object only widens the layer's dirty rectangle; nothing is drawn until the
// next Compose.
//
// Ownership: the layer owns the canvas and the tracker, and deletes its objects (RemoveAll, the
// destructor); an object deletes its client only when told it owns it, never its handler.
//
// Threads: the user-interface thread only.

#include "editing/view/GrowableList.h"
#include "imaging/Dib.h"
#include "platform/base/Types.h"

class OverlayLayer;
class OverlayObject;
class OverlayTracker;

// What the overlay needs of the window that shows it (the layer view); coordinates in the
// view's client pixels unless a name says image.
class IOverlayView {
public:
    // The picture shown (not owned); null shows none.
    virtual void SetDib(Dib* dib, BOOL redraw) = 0;
    virtual Dib* GetDib() const = 0;
    virtual void SetInputHandler(OverlayTracker* handler) = 0;
    virtual void SetOverlayOwner(void* owner) = 0;
    virtual POINT ViewToImage(int x, int y) const = 0;
    // 1..8 for the frame handle under the point, else 0.
    virtual int HitTestFrameHandle(int x, int y) const = 0;
    // A frame around the picture rectangle, with handles when asked; null or empty hides it.
    virtual void SetFrame(const RECT* frame, BOOL handles) = 0;
    virtual void InvalidateFrame(BOOL erase) = 0;
    virtual void InvalidateImageRect(const RECT& rect, BOOL erase) = 0;
    virtual void InvalidateAll() = 0;
    // Repaints what is invalid at once.
    virtual void UpdateNow() = 0;

protected:
    ~IOverlayView() = default;
};

// Told about the user's moves and resizes of its object; every rectangle is the object's, in
// image pixels.
class CLayerHandler {
public:
    virtual ~CLayerHandler() = default;
    // The point relative to the object's position, image pixels.
    virtual void OnObjectDoubleClick(int x, int y) {}
    virtual void OnBeginMove(const RECT* rect) {}
    virtual void OnMoving(const RECT* rect) {}
    virtual void OnEndMove(const RECT* rect) {}
    virtual void OnBeginResize(const RECT* rect) {}
    virtual void OnResizing(const RECT* rect) {}
    virtual void OnEndResize(const RECT* rect) {}

    OverlayObject* object = nullptr; // null until the handler is given to an object
};

// The client an object wraps: it renders the object's picture and mask.
class CLayerContent {
public:
    virtual ~CLayerContent() = default;
    // The object was resized: render at this size.
    virtual void SetSize(int width, int height) {}
    // Render the object's pictures again.
    virtual void Render() {}
    // Gives the object a new 24-bit picture and 8-bit mask (or null); the object takes both.
    void SetObjectImages(Dib* image, Dib* mask);

    OverlayObject* object = nullptr;
};

class OverlayObject {
public:
    enum : int { kResizable = 1, kMovable = 2 };

    // Renders at once through the client, which learns its object.
    OverlayObject(CLayerContent* client, OverlayLayer* layer, BOOL ownsClient);
    virtual ~OverlayObject();
    OverlayObject(const OverlayObject&) = delete;
    OverlayObject& operator=(const OverlayObject&) = delete;

    void SetImages(Dib* image, Dib* mask);
    void MoveTo(int x, int y);
    void MoveBy(int dx, int dy);
    void ResizeBy(int dLeft, int dTop, int dRight, int dBottom);
    void SetRect(const RECT& rect);
    void Select(BOOL selected);
    void SetVisible(BOOL visible);
    void SetOpacity(int opacity);
    void AddFlags(int bits) { flags |= bits; }
    void SetHandler(CLayerHandler* handler);
    // (x, y, x + image width, y + image height); empty size without a picture.
    RECT GetRect() const;
    POINT GetPosition() const { return POINT{x, y}; }
    // Inside the rectangle, and where the mask (rows from the top) exceeds the threshold when
    // maskHitTest is set and there is a mask.
    bool HitTest(int px, int py, int threshold) const;

    int x = 0;
    int y = 0;
    BOOL visible = FALSE;
    int blendMode = 0;
    int opacity = 100;
    BOOL selected = FALSE;
    int flags = 0;
    BOOL ownsClient = FALSE;
    BOOL selectable = TRUE;
    BOOL maskHitTest = TRUE;
    BOOL highlight = FALSE;
    Dib* image = nullptr;
    Dib* mask = nullptr;
    OverlayLayer* layer = nullptr;
    CLayerContent* client = nullptr;
    CLayerHandler* handler = nullptr;

private:
    void Resized(RECT rect);
    void InvalidateRect();
};

class OverlayLayer {
public:
    static constexpr int kInitialSlots = 32;
    static constexpr int kSlotStep = 64;
    static constexpr int kHitThreshold = 25;

    // Becomes the view's overlay owner, its tracker the view's input handler.
    explicit OverlayLayer(IOverlayView* view);
    virtual ~OverlayLayer();
    OverlayLayer(const OverlayLayer&) = delete;
    OverlayLayer& operator=(const OverlayLayer&) = delete;

    // A new black canvas the view shows; FALSE (no canvas) when it cannot be made.
    BOOL CreateCanvas(int width, int height);
    // A new object on top, at (0, 0); null (and the object deleted) when the list cannot grow.
    OverlayObject* AddObject(CLayerContent* client, CLayerHandler* handler, BOOL ownsClient);
    void RemoveAll();
    // Widens the dirty rectangle, clipped to the canvas; whether anything is dirty.
    bool Invalidate(const RECT& rect);
    OverlayObject* ObjectAt(int x, int y) const;
    OverlayObject* GetObject(int index) const;
    int GetObjectCount() const { return objects_.Count(); }
    void Compose();

    IOverlayView* GetView() const { return view_; }
    OverlayTracker* GetTracker() const { return tracker_; }
    const Dib* GetCanvas() const { return canvas_; }
    bool IsDirty() const { return dirty_ != 0; }
    RECT GetDirtyRect() const { return dirtyRect_; }

private:
    void DropCanvas();
    void ComposeObject(const OverlayObject& object);

    Dib* canvas_ = nullptr;
    GrowableList<OverlayObject*> objects_{kSlotStep};
    IOverlayView* view_ = nullptr;
    OverlayTracker* tracker_ = nullptr;
    int dirty_ = 0;
    RECT dirtyRect_{0, 0, 0, 0};
};
