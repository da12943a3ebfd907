#include "imageview/PlugInView.h"

#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "platform/files/Paths.h"
#include "platform/ui/Window.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <QEvent>
#include <QMetaObject>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <set>

namespace {

constexpr std::uint32_t kCanCreateView = 2;
constexpr char kMediaDecoder[] = "ID_Motion.zpm";
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;

// The host windows alive now: a plug-in hands back only what it was given, but a window it
// names is checked before it is used.
std::set<const QWidget*>& LiveViews()
{
    static std::set<const QWidget*> views;
    return views;
}

bool SameNameIgnoringCase(const std::string& a, const char* b)
{
    const std::string other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const IDP_FormatInfoS* FormatOf(ID_PlugIn* decoder, int index)
{
    int count = 0;
    const IDP_FormatInfoS* formats = decoder ? decoder->GetFormats(&count) : nullptr;
    return formats && index >= 0 && index < count ? &formats[index] : nullptr;
}

} // namespace

CPlugInView::CPlugInView(PlugInManager* manager, COptions* options, int previewMode, QWidget* parent)
    : QWidget(parent), manager_(manager), options_(options), previewMode_(previewMode)
{
    LiveViews().insert(this);
    // The host window covers its parent's client area.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

CPlugInView::~CPlugInView()
{
    LiveViews().erase(this);
    CloseView();
}

bool CPlugInView::CanShowEntry(const std::string& path) const
{
    if (previewMode_ && options_) {
        LockHolder<CBrowserOptions> browser(options_->GetBrowserOptions());
        if (!browser->previewMCI)
            return false;
    }
    files::FileFacts facts;
    if (!manager_ || path.empty() || (files::GetFileFacts(path, &facts) == ERROR_SUCCESS && facts.isFolder))
        return false;
    const DWORD code = manager_->GetFormatCodeByExtension(PlugInManager::GetFileExtension(path.c_str()).c_str());
    int index = -1;
    ID_PlugIn* decoder = manager_->FindDecoderByFormat(code, &index);
    const IDP_FormatInfoS* format = FormatOf(decoder, index);
    return format && (format->flags & kCanCreateView) != 0;
}

bool CPlugInView::GetDisplayPath(const std::string& path, std::string* displayPath) const
{
    files::FileFacts facts;
    if (files::GetFileFacts(path, &facts) != ERROR_SUCCESS)
        return false;
    *displayPath = files::AbsolutePath(path);
    return !displayPath->empty();
}

int CPlugInView::ShowEntry(const std::string& path, Image* image)
{
    if (path.empty())
        return kPlugInViewNoEntry;
    if (!image || !manager_)
        return kPlugInViewNoDecoder;
    int index = -1;
    ID_PlugIn* decoder = manager_->FindDecoderByFormat(image->GetFormatCode(), &index);
    const IDP_FormatInfoS* format = FormatOf(decoder, index);
    if (!format)
        return kPlugInViewNoDecoder;
    if (!(format->flags & kCanCreateView))
        return kPlugInViewNotOffered;
    IdpCreateViewRecord request{1, format->formatCode, static_cast<QWidget*>(this), nullptr, &CPlugInView::HostProc,
                                nullptr};
    if (const LONG result = decoder->CreateView(&request))
        return result;
    std::string displayPath;
    if (!GetDisplayPath(path, &displayPath)) {
        // Nothing would ever show or close the window the plug-in just made.
        delete static_cast<QWidget*>(request.view);
        return kPlugInViewNoPath;
    }
    CloseView();
    entry_ = path;
    decoder_ = decoder;
    viewWindow_ = static_cast<QWidget*>(request.view);
    viewProc_ = request.viewProc;
    formatIndex_ = index;
    if (SameNameIgnoringCase(decoder->GetFileName(), kMediaDecoder)) {
        SendToView(LVX_VIEW_MODE, 0, previewMode_ ? 0 : 1);
        if (updatePending_) {
            updatePending_ = 0;
            SendToView(LVX_VIEW_UPDATE, 0, 0);
        }
    }
    SendToView(LVX_VIEW_SHOW_FILE, 0, reinterpret_cast<intptr_t>(displayPath.c_str()));
    LayOut();
    return 0;
}

bool CPlugInView::CanShow(const DirEntryRefCountPtr& entry)
{
    return entry && !entry->IsContainer(false, true) && CanShowEntry(entry->GetPath(true));
}

int CPlugInView::Show(const DirEntryRefCountPtr& entry)
{
    if (!entry)
        return kPlugInViewNoEntry;
    DirEntryRefCountPtr target = entry->IsShortcut() ? entry->GetShortcutTarget() : entry;
    const std::string path = target ? target->GetPath() : std::string();
    int result = kPlugInViewNoPath;
    if (!path.empty()) {
        // Only the decoder's choice is read from it; the plug-in opens the file itself.
        std::unique_ptr<Image> image(target->GetImage(true));
        result = ShowEntry(path, image.get());
    }
    if (result != 0)
        CloseView();
    return result;
}

void CPlugInView::CloseView()
{
    delete viewWindow_.data();
    viewWindow_ = nullptr;
    viewProc_ = nullptr;
    decoder_ = nullptr;
    formatIndex_ = -1;
    entry_.clear();
}

bool CPlugInView::PreTranslateMessage(const QEvent* event)
{
    if (!decoder_ || formatIndex_ < 0 || !viewWindow_)
        return false;
    return decoder_->PreTranslateMessage(viewWindow_.data(), event) == 1;
}

intptr_t CPlugInView::SendToView(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return viewProc_ && viewWindow_ ? viewProc_(viewWindow_.data(), message, wParam, lParam) : 0;
}

// The view keeps the host window's size; a plug-in that ignores the size messages is resized
// all the same.
void CPlugInView::LayOut()
{
    if (!viewWindow_)
        return;
    std::int32_t size[2] = {width(), height()};
    std::uint8_t answer[8] = {};
    const intptr_t answered =
        SendToView(LVX_VIEW_SIZE, reinterpret_cast<uintptr_t>(size), reinterpret_cast<intptr_t>(answer));
    viewWindow_->setGeometry(0, 0, width(), height());
    viewWindow_->show();
    if (answered)
        SendToView(LVX_VIEW_SIZED, 0, reinterpret_cast<intptr_t>(answer));
}

void CPlugInView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

bool CPlugInView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// The view asks for its host's double-click action: the parent window gets a double click of
// the left button, posted, with no keys at point 0, 0.
intptr_t CPlugInView::HostProc(LvxWindow window, uint32_t message, uintptr_t, intptr_t)
{
    const auto* view = static_cast<const QWidget*>(window);
    if (message != LVX_VIEW_DOUBLE_CLICK || !LiveViews().count(view))
        return 0;
    if (QWidget* parent = view->parentWidget())
        PostMessage(WindowHandle(parent), WM_LBUTTONDBLCLK, 0, 0);
    return 1;
}
