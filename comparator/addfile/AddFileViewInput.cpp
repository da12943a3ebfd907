// How the add-file list answers the user: clicks on the tag boxes, double-click and Enter,
// Delete and Ctrl+A, info tips, the context menu and its commands, and the Open dialog.

#include "comparator/addfile/AddFileView.h"

#include "comparator/addfile/AddFileResources.h"
#include "comparator/addfile/SmallImageWindow.h"
#include "core/Formatting.h"
#include "core/PathUtils.h"
#include "core/RegKey.h"
#include "imageview/OpenImageDialog.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/Image.h"
#include "plugins/host/ImageClipboard.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleHints>
#include <QToolTip>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kInfoTipBytes = 511;
constexpr DWORD kLastDirectoryBytes = 520;

HINSTANCE MenuInstance(bool photoEditor) { return photoEditor ? AddFilePhotoEditorInstance() : AddFileInstance(); }

std::string Text(bool photoEditor, UINT id)
{
    const char* text = FindResourceString(MenuInstance(photoEditor), id);
    return text ? text : "";
}

// The commands the main program's compare list leaves out of its first pop-up.
bool DeletedInCompareList(UINT id)
{
    static const UINT kDeleted[] = {ID_ADDFILE_RESTORE, ID_ADDFILE_PRINTALL, ID_ADDFILE_OPENNEW, ID_ADDFILE_CLEAR,
                                    ID_ADDFILE_SELECTALL, ID_ADDFILE_ADD, ID_ADDFILE_SAVEAS};
    return std::find(std::begin(kDeleted), std::end(kDeleted), id) != std::end(kDeleted);
}

void AddPopupItems(QMenu& menu, const MenuTable& table, std::size_t index, bool compareList)
{
    for (; index < table.count && !(table.items[index].flags & MF_END); ++index) {
        const MenuResource& item = table.items[index];
        if (item.flags & MF_SEPARATOR) {
            if (!menu.actions().isEmpty() && !menu.actions().back()->isSeparator())
                menu.addSeparator();
        } else if (!(compareList && DeletedInCompareList(item.id))) {
            QAction* action = menu.addAction(QString::fromUtf8(item.text));
            action->setData(item.id);
        }
    }
    if (!menu.actions().isEmpty() && menu.actions().back()->isSeparator())
        menu.removeAction(menu.actions().back());
}

} // namespace

HWND CAddFileView::MainWindow() const
{
    return WindowHandle(GetOwnerWindow() ? GetOwnerWindow() : window());
}

// ---- Mouse and keys ----

int CAddFileView::OnClick(const QPoint& point)
{
    const int index = HitTest(point);
    if (index < 0 || AreTagBoxesHidden())
        return 0;
    const QRect box(GetItemIconRect(index).topLeft(), QSize(GetSpacing() + 16, GetSpacing() + 16));
    if (!box.contains(point))
        return 0;
    SetTag(index, !IsTagged(index), false);
    InvalidateTagBox(index);
    return 1;
}

void CAddFileView::OnDoubleClick(const QPoint& point)
{
    if (OnClick(point))
        return;
    const int index = GetFocusedItem();
    if (index < 0)
        return;
    if (photoEditor_) {
        OpenInEditor(index);
        return;
    }
    UntagAll();
    SetTag(index, true, true);
    if (notify_)
        SendMessage(notify_, WM_ADDFILE_CONFIRM, 0, 0);
}

void CAddFileView::OpenInEditor(int index)
{
    const AddFileItem* item = GetItemRecord(index);
    if (!item)
        return;
    std::string path = item->currentPath;
    if (item->flags & kAddFileIsShortcut)
        if (shell::ShortcutTarget target; shell::ReadShortcutFile(path, &target) == 0 && !target.path.empty())
            path = target.path;
    const HWND main = MainWindow();
    if (item->IsModified()) {
        SendMessage(main, WM_ADDFILE_OPENFILE, 1, reinterpret_cast<LPARAM>(path.c_str()));
        const ThumbLoadResult* cached = cache_.Lookup(item->sourcePath);
        const DWORD format = cached && cached->image ? cached->image->GetFormatCode() : 0;
        SendMessage(main, WM_ADDFILE_SOURCEFORMAT, format, reinterpret_cast<LPARAM>(item->sourcePath.c_str()));
    } else {
        // A posted path must outlive this call: the message owns its copy.
        PostMessage(main, WM_ADDFILE_OPENFILE, 0, std::make_unique<PayloadOf<std::string>>(path));
    }
    if (notify_)
        SendMessage(notify_, WM_ADDFILE_PRINTALL, 0, 0);
}

bool CAddFileView::OnKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Delete) {
        RemoveSelected(0);
        return true;
    }
    if (key == Qt::Key_A && (modifiers & Qt::ControlModifier)) {
        SelectAll();
        return true;
    }
    return false;
}

QString CAddFileView::GetEmptyHint() const
{
    // The main program's table has neither hint: its empty list shows nothing.
    if (!photoEditor_)
        return {};
    return QString::fromStdString(Text(true, listMode_ == 0 ? IDS_ADDFILE_HINT_COMPARE : IDS_ADDFILE_HINT_FILES));
}

std::string CAddFileView::GetInfoTip(int index)
{
    const AddFileItem* item = GetItemRecord(index);
    if (!item)
        return {};
    std::string tip = item->sourcePath;
    const ThumbLoadResult* cached = cache_.Lookup(item->currentPath);
    if (cached && cached->image) {
        Image& image = *cached->image;
        FILETIME time{};
        std::uint64_t size = 0;
        const bool read = GetFileTimeAndSize(item->currentPath.c_str(), &time, &size);
        char sizeText[64] = {};
        FormatFileSize(LONGLONG(size), sizeText);
        tip += "\n" + std::string(sizeText);
        tip += "\n" + BuildImageInfoText(manager_, item->currentPath.c_str(), image.GetFormatCode(),
                                         image.GetPageWidth(-1), image.GetPageHeight(-1),
                                         image.GetPageBitsPerPixel(-1), image.GetPageCount(), false, false, true);
        char timeText[80] = {};
        if (read && FormatFileTimeLocal(time, timeText, sizeof timeText, true, true) > 0)
            tip += "\n" + std::string(timeText);
        else
            tip += "\n" + Text(photoEditor_, IDS_ADDFILE_FILE_GONE);
    }
    return tip.substr(0, Utf8Prefix(tip, kInfoTipBytes));
}

// ---- Context menu ----

bool CAddFileView::IsMenuCommandEnabled(UINT id) const
{
    const std::vector<int> selected = GetSelectedItems();
    const int count = GetItemCount();
    const auto any = [&](auto test) { return std::any_of(selected.begin(), selected.end(), test); };
    switch (id) {
    case ID_ADDFILE_SENDTOVIEW:
    case ID_ADDFILE_REMOVE:
    case ID_ADDFILE_DELETE: return !selected.empty() && count > 1;
    case ID_ADDFILE_ADD: return true;
    case ID_ADDFILE_SMALLVIEW:
    case ID_ADDFILE_SELECTALL:
    case ID_ADDFILE_CLEAR: return count > 0;
    case ID_ADDFILE_TAG: return any([&](int i) { return !IsTagged(i); });
    case ID_ADDFILE_UNTAG: return any([&](int i) { return IsTagged(i); });
    case ID_ADDFILE_SAVEAS:
    case ID_ADDFILE_PRINTALL:
    case ID_ADDFILE_OPENNEW: return !selected.empty();
    case ID_ADDFILE_RESTORE: return any([&](int i) { return IsTagged(i) && IsModified(i); });
    default: return false;
    }
}

bool CAddFileView::BuildContextMenu(QMenu& menu)
{
    const MenuTable table = FindMenu(MenuInstance(photoEditor_), IDR_ADDFILE_MENU);
    int popup = -1;
    for (std::size_t i = 0; i < table.count; ++i) {
        if ((table.items[i].flags & MF_POPUP) && ++popup == listMode_) {
            AddPopupItems(menu, table, i + 1, !photoEditor_ && listMode_ == 0);
            break;
        }
    }
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            action->setEnabled(IsMenuCommandEnabled(action->data().toUInt()));
    return !menu.actions().isEmpty();
}

UINT CAddFileView::TrackContextMenu(QMenu& menu, const QPoint& screenPoint)
{
    QAction* chosen = menu.exec(screenPoint);
    return chosen ? chosen->data().toUInt() : 0;
}

void CAddFileView::OnContextMenu(const QPoint& viewportPoint, const QPoint& screenPoint)
{
    if (contextMenuDisabled_)
        return;
    QMenu menu(this);
    if (!BuildContextMenu(menu))
        return;
    if (const UINT id = TrackContextMenu(menu, screenPoint))
        RunMenuCommand(id, viewportPoint);
}

void CAddFileView::RunMenuCommand(UINT id, const QPoint& viewportPoint)
{
    const int mark = GetFocusedItem();
    switch (id) {
    case ID_ADDFILE_SENDTOVIEW: SendToView(viewportPoint); break;
    case ID_ADDFILE_ADD: AddFromOpenDialog(); break;
    case ID_ADDFILE_REMOVE: RemoveSelected(0); break;
    case ID_ADDFILE_DELETE: DeleteSelectedFiles(); break;
    case ID_ADDFILE_SMALLVIEW: ShowSmallImageWindow(); break;
    case ID_ADDFILE_SELECTALL: SelectAll(); break;
    case ID_ADDFILE_TAG: SetTagOfSelected(true); break;
    case ID_ADDFILE_UNTAG: SetTagOfSelected(false); break;
    case ID_ADDFILE_SAVEAS: SaveItem(mark); break;
    case ID_ADDFILE_RESTORE:
        for (int index : GetSelectedItems())
            RestoreItem(index);
        break;
    case ID_ADDFILE_PRINTALL: SendMessage(MainWindow(), WM_ADDFILE_PRINTALL, 0, 0); break;
    case ID_ADDFILE_OPENNEW: {
        const std::string path = GetItemPath(mark);
        if (!path.empty())
            SendMessage(MainWindow(), WM_ADDFILE_OPENNEW, reinterpret_cast<WPARAM>(path.c_str()), IsModified(mark) ? 1 : 0);
        break;
    }
    case ID_ADDFILE_CLEAR: ClearList(); break;
    default: break;
    }
}

void CAddFileView::SendToView(const QPoint& point)
{
    const int index = HitTest(point);
    if (index < 0 || !notify_)
        return;
    const std::string path = GetItemPath(index);
    SendMessage(notify_, WM_ADDFILE_SENDTOVIEW, reinterpret_cast<WPARAM>(path.c_str()), 0);
}

void CAddFileView::DeleteSelectedFiles()
{
    const std::string text = Text(photoEditor_, IDS_ADDFILE_CONFIRM_DELETE);
    const std::string caption = Text(photoEditor_, IDS_ADDFILE_CONFIRM_DELETE_CAPTION);
    if (MessageBox(WindowHandle(this), text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES)
        RemoveSelected(1);
}

// ---- The Open dialog ----

std::string CAddFileView::ReadLastDirectory() const
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, settingsKey_.c_str());
    char folder[kLastDirectoryBytes + 1] = {};
    DWORD size = kLastDirectoryBytes;
    if (key.ReadBinary("LastDirectory", folder, &size) != 0 || !folder[0])
        return shell::GetSpecialFolder(shell::SpecialFolder::Pictures);
    return std::string(folder, strnlen(folder, size));
}

void CAddFileView::WriteLastDirectory(const std::string& folder) const
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, settingsKey_.c_str());
    key.WriteString("LastDirectory", folder.c_str());
}

int CAddFileView::RunOpenDialog(OpenImageDialog& dialog) { return dialog.DoModal(); }

void CAddFileView::AddFromOpenDialog()
{
    OpenImageDialog dialog(manager_);
    dialog.module = AddFileInstance();
    dialog.owner = WindowHandle(this);
    dialog.title = Text(photoEditor_, IDS_ADDFILE_OPEN_TITLE);
    dialog.multiSelect = true;
    dialog.previewGamma = GetDisplayGamma();
    dialog.initialFolder = ReadLastDirectory();
    const int accepted = RunOpenDialog(dialog);
    if (accepted && !dialog.files.empty()) {
        AddFiles(dialog.files, true);
        WriteLastDirectory(files::ParentPath(dialog.files.front()));
    } else if (accepted || dialog.couldNotOpen) {
        const std::string name = QGuiApplication::applicationDisplayName().toStdString();
        MessageBox(WindowHandle(this), Text(photoEditor_, IDS_ADDFILE_UNKNOWN_FORMAT).c_str(), name.c_str(),
                   MB_OK | MB_ICONEXCLAMATION);
    }
}

// ---- Events of the views ----

bool CAddFileView::OnViewEvent(QWidget* target, QEvent* event)
{
    if (target == Viewport())
        return OnViewportEvent(event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OnDoubleClick(Viewport()->mapFromGlobal(QCursor::pos()));
            return true;
        }
        return OnKeyDown(key->key(), key->modifiers());
    }
    case QEvent::FocusIn:
        if (GetSelectedItems().empty() && GetItemCount() > 0)
            SetFocusedItem(0);
        return false;
    default: return false;
    }
}

bool CAddFileView::OnViewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        OnContextMenu(menu->pos(), menu->globalPos());
        return true;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = InfoTipsEnabled() ? HitTest(help->pos()) : -1;
        if (index >= 0)
            QToolTip::showText(help->globalPos(), QString::fromStdString(GetInfoTip(index)), Viewport());
        else
            QToolTip::hideText();
        return true;
    }
    default: return OnMouseEvent(event) || OnDragEvent(event);
    }
}

bool CAddFileView::OnMouseEvent(QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        pressPoint_ = at;
        pressOnItem_ = HitTest(at) >= 0;
    } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        pressOnItem_ = false;
        // The release that ends a double click is no click of its own.
        if (!std::exchange(skipNextRelease_, false))
            OnClick(at);
    } else if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
        skipNextRelease_ = true;
        OnDoubleClick(at);
        return true;
    } else if (type == QEvent::MouseMove && pressOnItem_ && (mouse->buttons() & Qt::LeftButton) &&
               (at - pressPoint_).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
        pressOnItem_ = false;
        BeginDrag();
        return true;
    }
    return false;
}

// ---- The small image window ----

void CAddFileView::ShowSmallImageWindow()
{
    auto* frame = new CImageViewFrame(manager_);
    CImageViewWnd2* images = frame->ImageWindow();
    images->SetGamma(GetDisplayGamma());
    const int mark = GetFocusedItem();
    if (mark >= 0)
        images->AddFile(GetItemPath(mark));
    for (int i = 0; i < GetItemCount(); ++i)
        if (const AddFileItem* item = GetItemRecord(i); i != mark && item && !(item->flags & kAddFileIsFolder))
            images->AddFile(item->currentPath);
    if (images->GetFileCount() == 0) {
        delete frame;
        return;
    }
    QWidget* owner = GetOwnerWindow() ? GetOwnerWindow() : window();
    owner->setEnabled(false);
    frame->Show(owner);
    smallWindow_ = frame;
}
