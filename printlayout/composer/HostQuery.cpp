#include "printlayout/composer/HostQuery.h"

#include "printlayout/composer/DesignerSettings.h"
#include "printlayout/composer/ImageCommands.h"
#include "printlayout/composer/MainFrame.h"
#include "printlayout/composer/TemplateComposerApp.h"
#include "printlayout/composer/TemplateWindow.h"
#include "printlayout/composer/ToolPalette.h"
#include "printlayout/engine/Frame.h"
#include "printlayout/engine/ImageFactory.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/MarginInfo.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Persist.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"

#include <QPainter>

namespace {

// The page's own drawing at screen quality, as its window paints it.
constexpr int kScreenQuality = 1;

bool NonZeroInt(CTool& tool, const char* key)
{
    int size = 0;
    const void* value = tool.GetData(key, &size);
    return value && size >= static_cast<int>(sizeof(int)) && *static_cast<const int*>(value) != 0;
}

// Requests the signature's picture: a refresh when it is requested already, else a new
// request; under the image factory's lock, as the worker takes its runs.
int RequestImage(CImageFactory& factory, const CImageSignature& signature)
{
    TemplateComposerApp* app = ComposerApp();
    if (!app || !app->Lock().Wait())
        return 0;
    const int result =
        factory.RequestExists(signature) ? factory.RefreshRequest(signature) : factory.RequestImageNoWait(signature);
    app->Lock().End();
    return result;
}

CImageFactory* Factory()
{
    TemplateComposerApp* app = ComposerApp();
    return app ? app->ImageFactory() : nullptr;
}

// The cached picture of signature; requested again when missing or stale.
QImage CachedOrRequested(CImageFactory& factory, CImageSignature& signature)
{
    int refresh = 1;
    QImage image = factory.GetBestImageFromCache(signature, refresh);
    if (refresh != 0) {
        signature.SetRequestor(0, 0);
        RequestImage(factory, signature);
    }
    return image;
}

} // namespace

void GetCachedImage(CImageSignature& signature, CTemplateComposerView*, QImage* out)
{
    CImageFactory* factory = Factory();
    if (!factory)
        return;
    const QImage image = CachedOrRequested(*factory, signature);
    if (!image.isNull() && out)
        *out = image;
}

void GetCachedFrames(CImageSignature& first, CTemplateComposerView*, CImageSignature* second, QImage* out1,
                     QImage* out2, QImage*)
{
    CImageFactory* factory = Factory();
    if (!factory || first.GetSigType() != SIG_FILE)
        return;
    const QImage picture = CachedOrRequested(*factory, first);
    if (!second) {
        if (!picture.isNull() && out1)
            *out1 = picture;
        return;
    }
    // A picture and its mask: each missing one is requested, and neither is given alone.
    const QImage mask = second->GetSigType() == SIG_FILE ? CachedOrRequested(*factory, *second) : QImage();
    if (picture.isNull() || mask.isNull())
        return;
    if (out1)
        *out1 = picture;
    if (out2)
        *out2 = mask;
}

ComposerQuery::ComposerQuery()
{
    // Stored inverted: no value or 0 means warn.
    dropTextWarning_ = CPersist("Software\\Qor Systems\\Tessaline\\30").GetInt("DropTextSizeWarning", 0) == 0 ? 1 : 0;
}

CChildFrame* ComposerQuery::ActiveChild() const
{
    if (childSource_)
        return childSource_();
    TemplateComposerApp* app = ComposerApp();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    return frame ? frame->ActiveChild() : nullptr;
}

CTemplateComposerView* ComposerQuery::ActiveView() const
{
    CChildFrame* child = ActiveChild();
    return child ? child->View() : nullptr;
}

void ComposerQuery::PrinterMargins(CPage& page)
{
    FrameSettings* settings = frameSettings_;
    if (!settings)
        if (TemplateComposerApp* app = ComposerApp(); app && app->MainFrame())
            settings = &app->MainFrame()->Settings();
    if (!settings || settings->customMargin)
        return;
    CMarginDim printer;
    CMarginInfo::ReadPrinterMargin(settings->currentPrinter, page.GetPageDim(), &printer);
    page.SetMargins(settings->useMargin ? printer : CMarginDim(0, 0, 0, 0, engine::UNIT_REAL));
}

int ComposerQuery::ApplyStyle(const char* name, void* style, bool textToolsOnly)
{
    CTemplateComposerView* view = ActiveView();
    CPage* page = view ? view->GetPage() : nullptr;
    if (!page || !style)
        return 1;
    for (int i = 0; i < page->GetNumTools(); ++i) {
        CTool* tool = page->GetToolAt(i);
        if (tool && (!textToolsOnly || NonZeroInt(*tool, "Text")))
            tool->SetData(name, style);
    }
    page->update();
    if (textToolsOnly)
        page->AfterImageChange();
    return 1;
}

int ComposerQuery::CountCalendars(int* out)
{
    CTemplateComposerView* view = ActiveView();
    CPage* page = view ? view->GetPage() : nullptr;
    if (!out)
        return 1;
    if (!page) {
        *out = 0;
        return 1;
    }
    int count = 0;
    for (int i = 0; i < page->GetNumTools() && count < 2; ++i)
        if (CTool* tool = page->GetToolAt(i); tool && NonZeroInt(*tool, "Calendar"))
            ++count;
    if (count > 1)
        *out = 1;
    return 1;
}

int ComposerQuery::Query(int code, void* data)
{
    CTemplateComposerView* view = ActiveView();
    CPage* page = view ? view->GetPage() : nullptr;
    switch (code) {
    case HQ_MODIFIED:
        if (CChildFrame* child = ActiveChild())
            child->Document().SetModifiedFlag(true);
        return 1;
    case HQ_CHOSEN_TOOL: {
        TemplateComposerApp* app = ComposerApp();
        ToolPaletteBar* palette = app && app->MainFrame() ? app->MainFrame()->Palette() : nullptr;
        if (data)
            *static_cast<int*>(data) = palette ? palette->ChosenTool() : -1;
        if (palette)
            palette->SelectFirstTool();
        return 1;
    }
    case HQ_PRINTER_MARGINS:
        if (data)
            PrinterMargins(*static_cast<CPage*>(data));
        return 1;
    case HQ_EDIT_IMAGE:
        if (TemplateComposerApp* app = ComposerApp(); view && app)
            EditImage(app->Decoder(), app->ColourManager(), *view, static_cast<CTool*>(data));
        return 1;
    case HQ_STATUS:
        if (TemplateComposerApp* app = ComposerApp(); app && app->MainFrame())
            app->MainFrame()->UpdatePositionPane();
        return 1;
    case HQ_NOTHING:
        return 1;
    case HQ_AFTER_IMAGE_CHANGE:
        if (page)
            page->AfterImageChange();
        return 1;
    case HQ_DRAW_PAGE: {
        auto* draw = static_cast<PageDrawQuery*>(data);
        if (!draw || !draw->view || !draw->painter)
            return 0;
        if (CPage* drawn = draw->view->GetPage())
            drawn->Draw(kScreenQuality, *draw->painter);
        return 1;
    }
    case HQ_RULER_SIZE:
        if (data)
            *static_cast<int*>(data) =
                GetGlobalPageManager()->GetSettings().showRulers ? CTemplateComposerView::kRulerSize : 0;
        return 1;
    case HQ_DROP_TEXT_WARNING:
        if (data)
            *static_cast<int*>(data) = dropTextWarning_;
        return 0;
    case HQ_KEEP_VALUE:
        if (data)
            kept_ = *static_cast<int*>(data);
        return 0;
    case HQ_KEPT_VALUE:
        return kept_;
    case HQ_KEEP_ONE:
        kept_ = 1;
        dropTextWarning_ = 0;
        return 0;
    case HQ_IMAGE_INFO:
        if (TemplateComposerApp* app = ComposerApp(); view && app && app->PlugIns())
            ShowImageInfo(*app->PlugIns(), app->ImageFactory(), *view, static_cast<CTool*>(data));
        return 1;
    case HQ_ADD_IMAGE:
        if (TemplateComposerApp* app = ComposerApp(); view && app && app->PlugIns())
            AddImage(*app->PlugIns(), *view, static_cast<CTool*>(data));
        return 1;
    case HQ_CALENDAR_STYLE:
        return ApplyStyle("CalApplyStyle", data, false);
    case HQ_MANY_CALENDARS:
        return CountCalendars(static_cast<int*>(data));
    case HQ_CACHED_IMAGE:
        if (auto* query = static_cast<CachedImageQuery*>(data); view && query && query->signature)
            GetCachedImage(*query->signature, view, query->out);
        return 0;
    case HQ_CACHED_FRAMES:
        if (auto* query = static_cast<CachedFramesQuery*>(data); view && query && query->first)
            GetCachedFrames(*query->first, view, query->second, query->out1, query->out2, query->out3);
        return 0;
    case HQ_TEXT_STYLE:
        return ApplyStyle("TextToolApplyStyle", data, true);
    case HQ_IMAGE_STYLE:
        return ApplyStyle("Image_Apply_Style", data, false);
    case HQ_HAND_OVER:
        return handOver_;
    case HQ_SET_HAND_OVER:
        if (!data)
            return 0;
        if (*static_cast<int*>(data) != 0)
            handOver_ = 1;
        return 1;
    case HQ_INVALIDATE:
        if (page)
            page->update();
        return 1;
    case HQ_EDIT_MARGINS:
        if (view)
            view->EditMargins();
        return 1;
    default:
        return 0;
    }
}
