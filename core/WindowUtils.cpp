#include "core/WindowUtils.h"

#include "platform/base/Debug.h"
#include "platform/base/Errors.h"
#include "platform/base/Text.h"
#include "platform/base/LastError.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ValueStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QListView>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTextCharacters = 256;
constexpr int kShortCaptionCharacters = 80;
constexpr UINT kInvalidNameString = 3002;
constexpr DWORD kOsMajor = 5;

// The string, cut to a number of characters (not bytes: a character may take several).
std::string LoadCut(HINSTANCE instance, UINT id, int characters)
{
    const char* text = FindResourceString(instance, id);
    std::string out = text ? text : "";
    int count = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if ((static_cast<unsigned char>(out[i]) & 0xC0) == 0x80)
            continue;
        if (count++ == characters) {
            out.resize(i);
            break;
        }
    }
    return out;
}

void WriteDebug(const char* text)
{
    OutputDebugString(text);
}

QRect VirtualScreen()
{
    const RECT r = VirtualScreenRect();
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QRect ToQRect(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

RECT ToRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

// ---- Message boxes and diagnostics ---------------------------------------------------------

int MessageBoxResText(HINSTANCE instance, HWND owner, UINT textId, const char* caption, UINT type)
{
    return MessageBox(owner, LoadCut(instance, textId, kTextCharacters).c_str(), caption, type);
}

int MessageBoxResCaption(HINSTANCE instance, HWND owner, const char* text, UINT captionId, UINT type)
{
    return MessageBox(owner, text, LoadCut(instance, captionId, kTextCharacters).c_str(), type);
}

int MessageBoxRes(HINSTANCE instance, HWND owner, UINT textId, UINT captionId, UINT type)
{
    const std::string text = LoadCut(instance, textId, kTextCharacters);
    const std::string caption = LoadCut(instance, captionId, kShortCaptionCharacters);
    return MessageBox(owner, text.c_str(), caption.c_str(), type);
}

BOOL ShowSystemErrorMessage(HWND owner, const char* caption)
{
    std::string text;
    if (!SystemErrorText(GetLastError(), text))
        return FALSE;
    // Only failures are shown here: a warning, never an information box.
    MessageBox(owner, text.c_str(), caption, MB_OK | MB_ICONWARNING);
    return TRUE;
}

BOOL ShowFileOperationError(HINSTANCE instance, HWND owner, UINT captionId)
{
    const std::string caption = LoadCut(instance, captionId, kTextCharacters);
    if (GetLastError() == static_cast<DWORD>(ERROR_INVALID_NAME)) {
        MessageBoxResText(instance, owner, kInvalidNameString, caption.c_str(), MB_OK | MB_ICONWARNING);
        return TRUE;
    }
    return ShowSystemErrorMessage(owner, caption.c_str());
}

void DebugPrintf(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    WriteDebug(buffer);
}

BOOL DebugPrintLastError(const char* format, ...)
{
    std::string system;
    if (!SystemErrorText(GetLastError(), system))
        return FALSE;
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    WriteDebug((std::string(buffer) + " : " + system + "\n").c_str());
    return TRUE;
}

// ---- Windows -------------------------------------------------------------------------------

BOOL SaveWindowPlacement(const char* keyPath, const char* valueName, HWND window)
{
    QWidget* widget = WidgetFromHandle(window);
    if (!widget || !keyPath || !valueName)
        return FALSE;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (widget->isMinimized())
        placement.showCmd = SW_SHOWMINIMIZED;
    else if (widget->isMaximized())
        placement.showCmd = SW_SHOWMAXIMIZED;
    else
        placement.showCmd = SW_SHOWNORMAL;
    placement.ptMinPosition = {-1, -1};
    placement.ptMaxPosition = {-1, -1};
    placement.rcNormalPosition = ToRect(widget->normalGeometry().isValid() ? widget->normalGeometry()
                                                                           : widget->geometry());
    std::vector<BYTE> data(sizeof placement);
    std::memcpy(data.data(), &placement, sizeof placement);
    return UserValueStore().Save(keyPath, valueName, data) ? TRUE : FALSE;
}

int RestoreWindowPlacement(const char* keyPath, const char* valueName, HWND window, int showCmd)
{
    QWidget* widget = WidgetFromHandle(window);
    if (!widget)
        return showCmd;
    std::vector<BYTE> data;
    WINDOWPLACEMENT placement{};
    // A value of another size, or with another length field, is not a placement.
    if (!keyPath || !valueName || !UserValueStore().Load(keyPath, valueName, data) || data.size() != sizeof placement ||
        (std::memcpy(&placement, data.data(), sizeof placement), placement.length != sizeof placement)) {
        ShowWindow(window, showCmd);
        return showCmd;
    }
    int command = static_cast<int>(placement.showCmd);
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED)
        command = SW_SHOWNORMAL;
    if (showCmd != SW_SHOWDEFAULT)
        command = showCmd;
    QRect normal = ToQRect(placement.rcNormalPosition);
    const QRect screen = VirtualScreen();
    // As the system does, a window that would land wholly off the screens is brought back.
    if (!screen.isNull() && normal.isValid() && !screen.intersects(normal))
        normal.moveTopLeft(screen.topLeft());
    if (normal.isValid())
        widget->setGeometry(normal);
    ShowWindow(window, command);
    return command;
}

void CenterWindowOverParent(HWND window, HWND parent)
{
    QWidget* widget = WidgetFromHandle(window);
    if (!widget)
        return;
    QWidget* reference = parent ? WidgetFromHandle(parent) : widget->parentWidget();
    if (reference)
        reference = reference->window();
    const QRect screen = VirtualScreen();
    const QRect area = reference && !reference->isMinimized() ? reference->frameGeometry() : screen;
    const QRect frame = widget->frameGeometry();
    const int centreX = area.left() + area.width() / 2;
    const int centreY = area.top() + area.height() / 2;
    int left = centreX - (frame.width() + 1) / 2;
    int top = centreY - (frame.height() + 1) / 2;
    left = std::max(0, std::min(left, screen.width() - frame.width()));
    top = std::max(0, std::min(top, screen.height() - frame.height()));
    widget->move(left, top);
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void SendMessageToChildren(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SendMessageToDescendants(window, message, wParam, lParam);
}

BOOL ChangeWindowStyleBits(HWND window, DWORD mask, DWORD bits)
{
    if (!IsWindow(window))
        return FALSE;
    const DWORD old = GetWindowStyle(window);
    return SetWindowStyle(window, (old & ~mask) | (bits & mask)) != 0 ? TRUE : FALSE;
}

void ScrollWindowAndRepaint(HWND window, int dx, int dy)
{
    QWidget* widget = WidgetFromHandle(window);
    if (!widget)
        return;
    const int w = widget->width();
    const int h = widget->height();
    widget->scroll(dx, dy);
    if (dx > 0)
        widget->repaint(0, 0, dx, h);
    else if (dx < 0)
        widget->repaint(w + dx, 0, -dx, h);
    if (dy > 0)
        widget->repaint(0, 0, w, dy);
    else if (dy < 0)
        widget->repaint(0, h + dy, w, -dy);
}

BOOL ListViewCenterFocusedItem(QAbstractItemView* listView)
{
    if (!listView || !listView->model())
        return FALSE;
    const QModelIndex focused = listView->currentIndex();
    if (!focused.isValid())
        return FALSE;
    if (auto* list = qobject_cast<QListView*>(listView); list && list->viewMode() == QListView::IconMode)
        return TRUE;  // large icons: left where they are
    const int rowHeight = std::max(1, listView->sizeHintForRow(focused.row()));
    const int perPage = std::max(1, listView->viewport()->height() / rowHeight);
    const int last = listView->model()->rowCount(focused.parent()) - 1;
    const int target = std::min(focused.row() + perPage / 2, last);
    listView->scrollTo(listView->model()->index(target, 0, focused.parent()));
    return TRUE;
}

int GetScreenColorDepth()
{
    const int depth = ScreenBitsPerPixel();
    if (depth == 15)
        return 16;
    return depth > 24 ? 24 : depth;
}

BOOL GetWindowMonitorDescription(HWND window, int* number, char* text, int size)
{
    std::string name;
    std::string description;
    if (!WindowScreenNames(window, name, description))
        return FALSE;
    // The digits that follow the name's leading letters ("DP-2" and "HDMI2" give 2).
    std::size_t i = 0;
    while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i])))
        ++i;
    while (i < name.size() && !std::isdigit(static_cast<unsigned char>(name[i])) &&
           !std::isalpha(static_cast<unsigned char>(name[i])))
        ++i;
    if (number)
        *number = i < name.size() ? std::atoi(name.c_str() + i) : 0;
    if (description.empty())
        description = name;
    if (text && size > 0) {
        const std::size_t n =
            Utf8CutLength(description.c_str(), description.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(text, description.data(), n);
        text[n] = '\0';
    }
    return TRUE;
}

ImageList* GetSystemImageList(bool small)
{
    return SystemImageList(small);
}

QImage ExtractFileIcon(const char* file, int index, bool large)
{
    if (!file || index != 0)
        return {};
    const int side = large ? 32 : 16;
    QImageReader reader(QString::fromUtf8(file));
    if (reader.format() == "ico") {
        // The picture whose size is nearest the one asked for.
        QImage best;
        for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i) {
            QImage candidate = reader.read();
            if (!candidate.isNull() && (best.isNull() || std::abs(candidate.width() - side) < std::abs(best.width() - side)))
                best = candidate;
        }
        return best.isNull() ? best : best.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return shell::FileTypeIcon(file).pixmap(side, side).toImage().scaled(side, side);
}

QImage CopyBitmapRect(const QImage& bitmap, int x, int y, int width, int height)
{
    return bitmap.copy(x, y, width, height);
}

WORD DibPaletteSize(const void* dibHeader)
{
    if (!dibHeader)
        return 0;
    DWORD size = 0;
    std::memcpy(&size, dibHeader, sizeof size);
    DWORD colors = 0;
    WORD bitCount = 0;
    const bool core = size == sizeof(BITMAPCOREHEADER);
    if (core) {
        BITMAPCOREHEADER h;
        std::memcpy(&h, dibHeader, sizeof h);
        bitCount = h.bcBitCount;
    } else {
        BITMAPINFOHEADER h;
        std::memcpy(&h, dibHeader, sizeof h);
        bitCount = h.biBitCount;
        colors = h.biClrUsed;
    }
    if (colors == 0)
        colors = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
    return static_cast<WORD>(colors * (core ? 3 : 4));
}

void MakeNormalizedRect(RECT* out, int x1, int y1, int x2, int y2)
{
    if (!out)
        return;
    *out = RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void ClipNormalizedRect(RECT* out, int x1, int y1, int x2, int y2, int left, int top, int right, int bottom)
{
    if (!out)
        return;
    MakeNormalizedRect(out, x1, y1, x2, y2);
    out->left = std::clamp<LONG>(out->left, left, std::max(left, right));
    out->right = std::clamp<LONG>(out->right, left, std::max(left, right));
    out->top = std::clamp<LONG>(out->top, top, std::max(top, bottom));
    out->bottom = std::clamp<LONG>(out->bottom, top, std::max(top, bottom));
}

COLORREF LightenColor(COLORREF color, double factor)
{
    if (!(factor > 0.0 && factor <= 1.0))
        return color;
    auto lighten = [factor](BYTE c) {
        const int v = static_cast<int>(c + factor * (255 - c) + 0.5);
        return static_cast<BYTE>(std::min(v, 255));
    };
    return RGB(lighten(GetRValue(color)), lighten(GetGValue(color)), lighten(GetBValue(color)));
}

BOOL CopyTextToClipboard(const char* text)
{
    if (!text)
        return FALSE;
    ClipboardWriter writer;
    writer.Set(CF_TEXT, std::vector<BYTE>(text, text + std::strlen(text)));
    return writer.Commit() ? TRUE : FALSE;
}

// ---- Operating system ----------------------------------------------------------------------

DWORD GetPlatformId()
{
    return VER_PLATFORM_WIN32_NT;
}

BOOL IsOsMajorAtLeast(DWORD major)
{
    return kOsMajor >= major ? TRUE : FALSE;
}

BOOL IsOsMajorAbove3()
{
    return kOsMajor > 3 ? TRUE : FALSE;
}

HRESULT GetDllVersion(const char* library, DWORD* major, DWORD* minor)
{
    if (!major || !minor)
        return E_INVALIDARG;
    // The system libraries whose features the platform layers stand in for.
    static const struct {
        const char* name;
        DWORD major;
        DWORD minor;
    } provided[] = {{"comctl32.dll", 6, 0}, {"shell32.dll", 6, 0}, {"shlwapi.dll", 6, 0}};
    std::string name = library ? library : "";
    if (auto slash = name.find_last_of("\\/"); slash != std::string::npos)
        name.erase(0, slash + 1);
    for (const auto& p : provided) {
        if (AsciiEqualsNoCase(name, p.name)) {
            *major = p.major;
            *minor = p.minor;
            return S_OK;
        }
    }
    return E_FAIL;
}

// ---- Combo-box history ---------------------------------------------------------------------

BOOL SaveComboHistory(QComboBox* combo, BOOL addCurrent, int mostEntries, int mostBytes, const char* keyPath,
                      const char* valueName)
{
    if (!combo || !keyPath || !valueName)
        return FALSE;
    if (addCurrent) {
        const int selected = combo->currentIndex();
        const QString text = selected > 0 ? combo->itemText(selected) : combo->currentText();
        if (!text.isEmpty()) {
            // The system's exact-string search ignores case.
            const int at = combo->findText(text, Qt::MatchFixedString);
            if (at >= 0)
                combo->removeItem(at);
            combo->insertItem(0, text);
            combo->setCurrentIndex(0);
        }
    }
    std::vector<BYTE> block;
    const int count = mostEntries > 0 ? std::min(mostEntries, combo->count()) : combo->count();
    for (int i = 0; i < count; ++i) {
        const std::string text = combo->itemText(i).toStdString();
        // The entry, its terminator and the block's final zero must fit.
        if (mostBytes > 0 && block.size() + text.size() + 2 > static_cast<std::size_t>(mostBytes))
            continue;
        block.insert(block.end(), text.begin(), text.end());
        block.push_back(0);
    }
    block.push_back(0);
    return UserValueStore().Save(keyPath, valueName, block) ? TRUE : FALSE;
}

BOOL LoadComboHistory(QComboBox* combo, const char* keyPath, const char* valueName)
{
    std::vector<BYTE> block;
    if (!combo || !keyPath || !valueName || !UserValueStore().Load(keyPath, valueName, block))
        return FALSE;
    std::size_t at = 0;
    while (at < block.size() && block[at] != 0) {
        const auto end = std::find(block.begin() + static_cast<std::ptrdiff_t>(at), block.end(), BYTE{0});
        const std::size_t length = static_cast<std::size_t>(end - block.begin()) - at;
        combo->addItem(QString::fromUtf8(reinterpret_cast<const char*>(block.data() + at),
                                         static_cast<qsizetype>(length)));
        at += length + 1;
    }
    return TRUE;
}

// ---- Dialog templates with the system font -------------------------------------------------

std::unique_ptr<DialogTemplate> LoadDialogTemplateWithGuiFont(HINSTANCE instance, UINT templateId)
{
    std::optional<DialogTemplate> found = FindDialogTemplate(instance, templateId);
    if (!found)
        return nullptr;
    auto fixed = std::make_unique<DialogTemplate>(std::move(*found));
    PutGuiFont(*fixed, DoubleByteSystem(), UserInterfaceFont());
    return fixed;
}

std::intptr_t DialogBoxWithGuiFont(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc, LPARAM param)
{
    std::unique_ptr<DialogTemplate> fixed = LoadDialogTemplateWithGuiFont(instance, templateId);
    if (!fixed)
        return -1;
    return DialogBoxIndirectParam(*fixed, owner, proc, param);
}
