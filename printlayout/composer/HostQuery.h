#pragma once
// The host query object the composer hands to the engine: the engine's page and tool
// libraries ask it numbered questions (HostQueryCode) about the composer's windows, the tool
// palette and the image factory, and it answers an int.
//
// User-interface thread only, as the engine calls it.

#include "printlayout/engine/Frame.h"
#include "printlayout/engine/PlugIn.h"

#include <functional>

class CChildFrame;
class CPage;
struct FrameSettings;
class CTemplateComposerView;
class QImage;
class QPainter;

// HQ_PRINTER_MARGINS: data is the page whose margins follow the printer.
enum HostQueryCode : int {
    HQ_MODIFIED = 1,
    HQ_CHOSEN_TOOL = 2,
    HQ_PRINTER_MARGINS = 3,
    HQ_EDIT_IMAGE = 4,
    HQ_IMAGE_INFO = 5,
    HQ_DRAW_PAGE = 6,
    HQ_RULER_SIZE = 7,
    HQ_STATUS = 8,
    HQ_DROP_TEXT_WARNING = 10,
    HQ_KEEP_VALUE = 11,
    HQ_KEPT_VALUE = 12,
    HQ_KEEP_ONE = 13,
    HQ_NOTHING = 14,
    HQ_AFTER_IMAGE_CHANGE = 16,
    HQ_ADD_IMAGE = 17,
    HQ_CALENDAR_STYLE = 18,
    HQ_MANY_CALENDARS = 19,
    HQ_CACHED_IMAGE = QUERY_CACHED_IMAGE,
    HQ_CACHED_FRAMES = QUERY_CACHED_FRAMES,
    HQ_TEXT_STYLE = 24,
    HQ_IMAGE_STYLE = 30,
    HQ_HAND_OVER = 35,
    HQ_SET_HAND_OVER = 36,
    HQ_INVALIDATE = 40,
    HQ_EDIT_MARGINS = 42,
};

// HQ_DRAW_PAGE: the view's page is drawn with painter.
struct PageDrawQuery {
    CTemplateComposerView* view = nullptr;
    QPainter* painter = nullptr;
};

// HQ_CACHED_IMAGE and HQ_CACHED_FRAMES take the engine's picture records (CachedImageQuery,
// CachedFramesQuery).

class ComposerQuery : public CQuery {
public:
    ComposerQuery();
    int Query(int code, void* data) override;
    bool HandOverMode() const { return handOver_ != 0; }

    // Where the active template window is found: the main frame's by default.
    using ChildSource = std::function<CChildFrame*()>;
    void SetChildSource(ChildSource source) { childSource_ = std::move(source); }
    // The margin settings (UseMargin, CustomMargin, the printer): the main frame's by default.
    void SetFrameSettings(FrameSettings* settings) { frameSettings_ = settings; }
    // HQ_PRINTER_MARGINS for page: unless the margins are the user's own (CustomMargin), the
    // printer's margins when UseMargin is on, else none.
    void PrinterMargins(CPage& page);

private:
    CChildFrame* ActiveChild() const;
    CTemplateComposerView* ActiveView() const;
    int ApplyStyle(const char* name, void* style, bool textToolsOnly);
    int CountCalendars(int* out);

    int handOver_ = 0;
    int kept_ = 0;
    int dropTextWarning_ = 1;
    ChildSource childSource_;
    FrameSettings* frameSettings_ = nullptr;
};

// Image requests of a view: the cached picture (or frame pair) of a signature, requesting
// what is missing or stale under the image factory's lock.
void GetCachedImage(CImageSignature& signature, CTemplateComposerView* view, QImage* out);
void GetCachedFrames(CImageSignature& first, CTemplateComposerView* view, CImageSignature* second, QImage* out1,
                     QImage* out2, QImage* out3);
