#include "comparator/addfile/AddFileView.h"

#include "comparator/addfile/AddFileResources.h"
#include "comparator/addfile/ThumbLoader.h"
#include "imaging/Dib.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/Image.h"
#include "writing/SaveAs.h"

#include <QCursor>
#include <QHeaderView>
#include <QTreeView>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>

namespace {

std::string ResourceText(UINT id)
{
    const char* text = FindResourceString(AddFileInstance(), id);
    return text ? text : "";
}

int Ask(QWidget* owner, UINT textId, UINT captionId, UINT type)
{
    return MessageBox(owner ? WindowHandle(owner) : nullptr, ResourceText(textId).c_str(),
                      ResourceText(captionId).c_str(), type);
}

bool HasExtensionPrefix(const std::string& path, const char* prefix)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string extension = path.substr(dot + 1);
    const std::size_t n = std::strlen(prefix);
    if (extension.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(extension[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

CAddFileView::CAddFileView(PlugInManager& manager, QWidget* parent) : CThumbListView(parent), manager_(manager)
{
    CreateColumns();
}

CAddFileView::~CAddFileView()
{
    // The copies the list made go with their items; then the folder that held them.
    DeleteAllItemsOfView();
    if (!workFolder_.empty())
        files::RemoveFolderTree(workFolder_);
}

void CAddFileView::CreateColumns()
{
    SetColumns({{QString::fromStdString(ResourceText(IDS_ADDFILE_COL_NAME)), Qt::AlignLeft, 180},
                {QString::fromStdString(ResourceText(IDS_ADDFILE_COL_SIZE)), Qt::AlignRight, 80},
                {QString::fromStdString(ResourceText(IDS_ADDFILE_COL_TYPE)), Qt::AlignLeft, 100},
                {QString::fromStdString(ResourceText(IDS_ADDFILE_COL_MODIFIED)), Qt::AlignLeft, 120},
                {QString::fromStdString(ResourceText(IDS_ADDFILE_COL_ATTRIBUTES)), Qt::AlignLeft, 60}});
    // The user may drag the columns into another order.
    ReportView()->header()->setSectionsMovable(true);
}

void CAddFileView::ApplySettings(const AddFileListSettings& settings)
{
    SetThumbSize(settings.thumbWidth, settings.thumbHeight, settings.spacing, false);
    listMode_ = settings.listMode;
    contextMenuDisabled_ = settings.contextMenuDisabled != 0;
    SetTagBoxesHidden(settings.tagBoxesHidden != 0);
}

void CAddFileView::SetViewMode(int mode)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    DeleteAllItems();
    CThumbListView::SetViewMode(mode);
    SetSortArrow(std::abs(sortState_) - 1, sortState_ > 0);
    QGuiApplication::restoreOverrideCursor();
}

void CAddFileView::SetEntries(const CDirRefTable& entries)
{
    entries_.RemoveAll();
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        entries_.Add(entries.GetAtOrNull(i));
}

// ---- Adding ----

bool CAddFileView::IsLayoutProjectFile(const std::string& path) { return HasExtensionPrefix(path, "plp"); }

bool CAddFileView::IsListedPath(const std::string& path) const
{
    // Exact: two files may differ only in letter case.
    for (int i = 0; i < GetItemCount(); ++i)
        if (const AddFileItem* item = GetItemRecord(i); item && item->currentPath == path)
            return true;
    return false;
}

int CAddFileView::AddFiles(const std::vector<std::string>& paths, bool select, int position)
{
    const shell::ShellFolder desktop;
    int at = position < 0 ? GetItemCount() : position;
    for (const std::string& path : paths) {
        DWORD attributes = shell::SFGAO_FILESYSTEM | shell::SFGAO_FOLDER | shell::SFGAO_LINK;
        LPITEMIDLIST idList = desktop.ParseDisplayName(path, &attributes);
        if (!idList)
            continue;
        const std::string parsed = shell::PathFromItemIdList(idList);
        if (!(attributes & shell::SFGAO_FILESYSTEM) || !IsDecodablePath(manager_, parsed.c_str()) ||
            IsLayoutProjectFile(parsed) || IsListedPath(parsed)) {
            shell::FreeItemIdList(idList);
            continue;
        }
        ++itemCounter_;
        const int index = AddItem(idList, attributes, std::string(files::FileName(parsed)), at);
        shell::FreeItemIdList(idList);
        at = index + 1; // the paths keep their order
        if (select) {
            SetItemSelected(index, true);
            EnsureVisible(index);
        }
    }
    SetThumbSize(GetThumbWidth(), GetThumbHeight(), GetSpacing(), true);
    return 1;
}

int CAddFileView::AddItem(LPCITEMIDLIST idList, DWORD attributes, const std::string& displayName, int position)
{
    auto* item = new AddFileItem;
    const bool fileSystem = attributes & shell::SFGAO_FILESYSTEM;
    if (fileSystem)
        item->flags |= (attributes & shell::SFGAO_FOLDER) ? kAddFileIsFolder : kAddFileIsFile;
    if (fileSystem && (attributes & shell::SFGAO_LINK))
        item->flags |= kAddFileIsShortcut;
    item->idList = shell::CopyItemIdList(idList);
    item->currentPath = item->sourcePath = shell::PathFromItemIdList(idList);
    ComputeCaption(*item);
    const QString text = item->caption.empty() ? QString::fromStdString(displayName) : ItemText(*item);
    return InsertItem(std::min(position, GetItemCount()), text, item);
}

QString CAddFileView::ItemText(const AddFileItem& item) const
{
    const QString name = QString::fromStdString(std::string(files::FileName(item.currentPath)));
    if (item.caption.empty())
        return name;
    const QString caption = QString::fromStdString(item.caption);
    return GetDisplayOptions().showFileName ? name + "\n" + caption : caption;
}

// ---- Removing ----

void CAddFileView::OnDeleteItem(int, void* param)
{
    auto* item = static_cast<AddFileItem*>(param);
    if (!item)
        return;
    if (item->IsModified())
        DeleteOwnedFile(item->currentPath);
    delete item;
}

void CAddFileView::RemoveSelected(int flag)
{
    const std::vector<int> selected = GetSelectedItems();
    if (selected.empty())
        return;
    int removedAt = 0;
    for (std::size_t k = 0; k < selected.size(); ++k) {
        removedAt = selected[k] - int(k); // the earlier ones are gone already
        const std::string path = GetItemPath(removedAt);
        DeleteItem(removedAt);
        cache_.Remove(path);
        if (notify_)
            SendMessage(notify_, WM_ADDFILE_REMOVED, reinterpret_cast<WPARAM>(path.c_str()), flag);
        entries_.RemoveAt(removedAt);
    }
    itemCounter_ = GetItemCount();
    if (GetItemCount() > 0)
        SelectItem(std::min(removedAt, GetItemCount() - 1));
    InvalidateAll();
}

void CAddFileView::DeleteAllItems()
{
    if (GetItemCount() > 0)
        DeleteAllItemsOfView();
}

int CAddFileView::ClearList()
{
    if (AnyModified()) {
        const int answer = Ask(this, IDS_ADDFILE_SAVE_MODIFIED, IDS_ADDFILE_SAVE_MODIFIED_CAPTION,
                               MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return 0;
        // Deleting an item deletes its copy: a copy whose save failed must stay.
        if (answer == IDYES && !SaveItems(0))
            return 0;
    }
    DeleteAllItems();
    cache_.Clear();
    itemCounter_ = 0;
    return 1;
}

// ---- Tags ----

bool CAddFileView::IsTagged(int index) const
{
    const AddFileItem* item = GetItemRecord(index);
    return item && (item->flags & kAddFileTagged);
}

int CAddFileView::SetTag(int index, bool on, bool redraw)
{
    AddFileItem* item = GetItemRecord(index);
    if (!item)
        return 0;
    if (on) {
        item->flags |= kAddFileTagged;
    } else {
        if (item->IsModified()) {
            const int answer = Ask(this, IDS_ADDFILE_SAVE_TAGGED, IDS_ADDFILE_SAVE_TAGGED_CAPTION,
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return 0;
            if (answer == IDNO)
                RestoreItem(index);
            else if (!SaveItem(index))
                return 0;
            item = GetItemRecord(index);
        }
        item->flags &= ~kAddFileTagged;
    }
    if (redraw)
        InvalidateTagBox(index);
    return 1;
}

void CAddFileView::InvalidateTagBox(int index)
{
    InvalidateRect(QRect(GetItemIconRect(index).topLeft(), QSize(GetSpacing() + 16, GetSpacing() + 16)));
}

void CAddFileView::SetTagOfSelected(bool on)
{
    int last = 0;
    for (int index : GetSelectedItems())
        last = SetTag(index, on, false);
    if (last)
        InvalidateAll();
}

void CAddFileView::UntagAll()
{
    for (int i = 0; i < GetItemCount(); ++i) {
        SetTag(i, false, false);
        InvalidateTagBox(i);
    }
}

void CAddFileView::TagAll()
{
    for (int i = 0; i < GetItemCount(); ++i) {
        SetTag(i, true, false);
        InvalidateTagBox(i);
    }
}

// ---- Selection ----

void CAddFileView::SelectItem(int index)
{
    if (index >= 0 && index < GetItemCount())
        SetItemSelected(index, true);
}

void CAddFileView::SelectAll()
{
    for (int i = 0; i < GetItemCount(); ++i)
        SetItemSelected(i, true);
}

std::vector<int> CAddFileView::ReadingOrder() const
{
    std::vector<int> order(GetItemCount());
    std::vector<QRect> bounds(order.size());
    for (int i = 0; i < int(order.size()); ++i) {
        order[i] = i;
        bounds[i] = GetItemBounds(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (bounds[a].top() != bounds[b].top())
            return bounds[a].top() < bounds[b].top();
        return bounds[a].left() < bounds[b].left();
    });
    return order;
}

int CAddFileView::NextItem(int index) const
{
    if (GetItemCount() <= 1)
        return -1;
    const std::vector<int> order = ReadingOrder();
    const auto at = std::find(order.begin(), order.end(), index);
    return at == order.end() || at + 1 == order.end() ? -1 : *(at + 1);
}

int CAddFileView::PreviousItem(int index) const
{
    if (GetItemCount() <= 1)
        return -1;
    const std::vector<int> order = ReadingOrder();
    const auto at = std::find(order.begin(), order.end(), index);
    return at == order.end() || at == order.begin() ? -1 : *(at - 1);
}

int CAddFileView::LastItem() const
{
    if (GetItemCount() <= 1)
        return GetItemCount() - 1;
    return ReadingOrder().back();
}

// ---- Paths and modified files ----

AddFileItem* CAddFileView::GetItemRecord(int index) const { return static_cast<AddFileItem*>(GetItemParam(index)); }

std::string CAddFileView::GetItemPath(int index) const
{
    const AddFileItem* item = GetItemRecord(index);
    return item ? item->currentPath : std::string();
}

void CAddFileView::SetItemFile(int index, const std::string& path, bool keepSource)
{
    AddFileItem* item = GetItemRecord(index);
    LPITEMIDLIST idList = shell::ItemIdListFromPath(path);
    if (!item || !idList) {
        shell::FreeItemIdList(idList);
        return;
    }
    shell::FreeItemIdList(item->idList);
    item->idList = idList;
    if (!keepSource) {
        item->sourcePath = path;
        SetItemText(index, QString::fromStdString(std::string(files::FileName(path))));
    }
    item->currentPath = shell::PathFromItemIdList(idList);
    // What was read belongs to the file the item showed before.
    item->flags &= ~(kAddFileSizeRead | kAddFileTypeRead | kAddFileTimeRead | kAddFileAttributesRead);
    cache_.Remove(item->currentPath);
    ThumbItemInfo info;
    info.index = index;
    const QRect icon = GetItemIconRect(index);
    info.cellWidth = icon.width();
    info.cellHeight = icon.height();
    info.colourDepth = 24;
    info.flags = -1;
    GetItemInfo(info);
    InvalidateAll();
}

bool CAddFileView::IsModified(int index) const
{
    const AddFileItem* item = GetItemRecord(index);
    return item && item->IsModified();
}

bool CAddFileView::AnyModified() const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (IsModified(i))
            return true;
    return false;
}

const std::string& CAddFileView::GetWorkFolder()
{
    if (workFolder_.empty())
        files::MakeTempFolder(files::TempFolder(), "lumvex-addfile-", &workFolder_);
    return workFolder_;
}

bool CAddFileView::OwnsFile(const std::string& path) const
{
    return !workFolder_.empty() && path.size() > workFolder_.size() + 1 &&
           path.compare(0, workFolder_.size() + 1, workFolder_ + "/") == 0;
}

void CAddFileView::DeleteOwnedFile(const std::string& path) const
{
    // A file set from elsewhere is the user's: only the list's own copies are deleted.
    if (OwnsFile(path))
        files::DeleteFile(path);
}

int CAddFileView::RestoreItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return 0;
    AddFileItem* item = GetItemRecord(index);
    if (!item || !item->IsModified())
        return 0;
    DeleteOwnedFile(item->currentPath);
    const std::string source = item->sourcePath;
    SetItemFile(index, source, false);
    return 1;
}

int CAddFileView::SaveItem(int index)
{
    const AddFileItem* item = GetItemRecord(index);
    if (!item)
        return 0;
    Image image(manager_, item->currentPath.c_str());
    DecodeOptions options;
    options.targetDepth = 64;
    image.Decode(options);
    if (image.IsPlayable() || image.GetPageCount() > 1) {
        Ask(this, IDS_ADDFILE_MULTIPAGE_SAVE, IDS_ADDFILE_SAVE_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    Dib made;
    Dib* dib = image.GetPageDib(-1);
    if (!dib || !dib->bits) {
        HBITMAP bitmap = image.GetPageBitmap(-1);
        dib = bitmap && made.FromBitmap(bitmap) ? &made : nullptr;
    }
    if (!dib || !dib->bits) {
        Ask(this, IDS_ADDFILE_MISSING_FILE, IDS_ADDFILE_MISSING_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    SaveAsRequest request;
    request.instance = AddFileInstance();
    request.owner = WindowHandle(window());
    request.dib = dib;
    request.metadata = image.GetPageMetadata(-1);
    request.embedded = image.GetPageEmbeddedData(-1);
    request.path = item->sourcePath;
    const ThumbLoadResult* cached = cache_.Lookup(item->sourcePath);
    request.format = cached && cached->image ? cached->image->GetFormatCode() : 0;
    const int saved = RunSaveAs(manager_, request);
    request.Free();
    made.Free();
    return saved;
}

int CAddFileView::SaveItems(int which)
{
    int all = 1;
    for (int i = 0; i < GetItemCount(); ++i)
        if (which == 0 ? IsModified(i) : IsTagged(i))
            all &= SaveItem(i) ? 1 : 0;
    return all;
}
