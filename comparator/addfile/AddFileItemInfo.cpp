// What the add-file list shows of its items: the report columns, the thumbnail cells' record,
// captions from catalogue metadata, the column sort and the thumbnails coming back.

#include "comparator/addfile/AddFileView.h"

#include "comparator/addfile/ThumbLoader.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataUtility.h"
#include "imaging/Dib.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "plugins/host/Image.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The local-time "%c" text of a time, empty when it cannot be formatted.
std::string TimeText(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[128] = {};
    if (!localtime_r(&t, &local) || !std::strftime(text, sizeof text, "%c", &local))
        return {};
    return text;
}

std::string CaptionText(CDataManagerContext* context, const DirEntryRefCountPtr& entry,
                        const ThumbDisplayOptions& options)
{
    auto* full = dynamic_cast<DataManager::CDataManagerContext*>(context);
    DataManager::CMetadataManager* metadata = full ? full->GetMetadataManager() : nullptr;
    if (!metadata)
        return context->GetFieldText(entry, options.metadataTemplate);
    DataManager::FieldTextStyle style;
    style.separator = " ";
    style.withLabels = options.includeFieldNames != 0;
    style.customDateTime = full->IsCustomDateFormatSelected() != 0;
    full->GetCustomDateFormat(style.dateFormat);
    full->GetCustomTimeFormat(style.timeFormat);
    std::string out;
    DataManager::CMetadataUtility::GetFieldText(*metadata, options.metadataTemplate, &out, entry, style);
    return out;
}

} // namespace

std::size_t Utf8Prefix(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

void CopyUtf8Field(char* field, std::size_t size, const std::string& text)
{
    if (size == 0)
        return;
    const std::size_t n = Utf8Prefix(text, size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// ---- Values read from the file system once ----

void CAddFileView::ReadSize(AddFileItem& item) const
{
    if (item.flags & kAddFileSizeRead)
        return;
    files::FileFacts facts;
    item.size = files::GetFileFacts(item.currentPath, &facts) == 0 ? DWORD(facts.size) : 0;
    item.flags |= kAddFileSizeRead;
}

void CAddFileView::ReadAttributes(AddFileItem& item) const
{
    if (item.flags & kAddFileAttributesRead)
        return;
    files::FileFacts facts;
    item.attributes = 0;
    if (files::GetFileFacts(item.currentPath, &facts) == 0)
        item.attributes = WORD((facts.readOnly ? kAddFileReadOnly : 0) | (facts.hidden ? kAddFileHidden : 0));
    item.flags |= kAddFileAttributesRead;
}

void CAddFileView::ReadTypeName(AddFileItem& item) const
{
    if (item.flags & kAddFileTypeRead)
        return;
    item.typeName = shell::FileTypeName(item.currentPath);
    item.flags |= kAddFileTypeRead;
}

void CAddFileView::ReadModifiedTime(AddFileItem& item) const
{
    if (item.flags & kAddFileTimeRead)
        return;
    files::FileFacts facts;
    item.modifiedTime = 0;
    if (files::GetFileFacts(item.currentPath, &facts) == 0) {
        const std::uint64_t ticks = (std::uint64_t(facts.lastWrite.dwHighDateTime) << 32) | facts.lastWrite.dwLowDateTime;
        item.modifiedTime = std::int64_t(ticks / 10000000ull) - 11644473600ll;
    }
    item.flags |= kAddFileTimeRead;
}

// ---- Report columns ----

QString CAddFileView::GetColumnText(int index, int column)
{
    AddFileItem* item = GetItemRecord(index);
    if (!item)
        return {};
    const bool file = item->flags & kAddFileIsFile;
    const bool folder = item->flags & kAddFileIsFolder;
    switch (column) {
    case kSize:
        if (!file)
            return {};
        ReadSize(*item);
        return QString("%1KB").arg(item->size / 1024);
    case kType:
        ReadTypeName(*item);
        return QString::fromStdString(item->typeName);
    case kModified:
        if (!file && !folder)
            return {};
        ReadModifiedTime(*item);
        return QString::fromStdString(TimeText(item->modifiedTime));
    case kAttributes: {
        if (!file)
            return {};
        ReadAttributes(*item);
        QString text;
        for (auto [bit, letter] : {std::pair{kAddFileReadOnly, "R"}, {kAddFileHidden, "H"}, {kAddFileSystem, "S"},
                                   {kAddFileArchive, "A"}})
            if (item->attributes & bit)
                text += letter;
        return text;
    }
    default:
        return {};
    }
}

QIcon CAddFileView::GetItemIcon(int index)
{
    const AddFileItem* item = GetItemRecord(index);
    return item ? shell::FileTypeIcon(item->currentPath) : QIcon();
}

// ---- Sorting ----

int CAddFileView::Compare(AddFileItem* a, AddFileItem* b)
{
    // Other items, then folders, then files, in either direction.
    const auto kind = [](const AddFileItem* item) {
        return (item->flags & kAddFileIsFile) ? 2 : (item->flags & kAddFileIsFolder) ? 1 : 0;
    };
    if (kind(a) != kind(b))
        return kind(a) - kind(b);
    const bool files = kind(a) == 2;
    int result = 0;
    switch (std::abs(sortState_) - 1) {
    case kSize:
        if (files) {
            ReadSize(*a);
            ReadSize(*b);
        }
        result = a->size < b->size ? -1 : a->size > b->size ? 1 : 0;
        break;
    case kType:
        if (files) {
            ReadTypeName(*a);
            ReadTypeName(*b);
        }
        result = QString::fromStdString(a->typeName).compare(QString::fromStdString(b->typeName), Qt::CaseInsensitive);
        break;
    case kModified:
        if (files) {
            ReadModifiedTime(*a);
            ReadModifiedTime(*b);
        }
        result = a->modifiedTime < b->modifiedTime ? -1 : a->modifiedTime > b->modifiedTime ? 1 : 0;
        break;
    case kAttributes:
        if (files) {
            ReadAttributes(*a);
            ReadAttributes(*b);
        }
        result = int(a->attributes) - int(b->attributes);
        break;
    default:
        break;
    }
    return sortState_ < 0 ? -result : result;
}

void CAddFileView::OnColumnClick(int column)
{
    sortState_ = std::abs(sortState_) - 1 == column ? -sortState_ : column + 1;
    SortItems([this](void* a, void* b) { return Compare(static_cast<AddFileItem*>(a), static_cast<AddFileItem*>(b)); });
    SetSortArrow(column, sortState_ > 0);
}

// ---- Captions ----

void CAddFileView::ComputeCaption(AddFileItem& item)
{
    if (item.flags & kAddFileCaptionComputed)
        return;
    const ThumbDisplayOptions& options = GetDisplayOptions();
    if (!options.ShowsCaption() || !context_)
        return;
    const DirEntryRefCountPtr entry = context_->GetEntry(item.currentPath, item.idList);
    const std::string text = entry ? Trimmed(CaptionText(context_, entry, options)) : std::string();
    item.caption = text.substr(0, Utf8Prefix(text, 254));
    item.flags |= kAddFileCaptionComputed;
}

int CAddFileView::SetDisplayOptions(const ThumbDisplayOptions& options)
{
    const ThumbDisplayOptions old = GetDisplayOptions();
    if (options == old)
        return 0;
    CThumbListView::SetDisplayOptions(options);
    const bool captionsChange = options.metadataTemplate != old.metadataTemplate ||
                                options.includeFieldNames != old.includeFieldNames ||
                                options.showFileName != old.showFileName;
    if (options.showMetadata && context_ && captionsChange) {
        for (int i = 0; i < GetItemCount(); ++i) {
            AddFileItem* item = GetItemRecord(i);
            if (!item)
                continue;
            item->caption.clear();
            item->flags &= ~kAddFileCaptionComputed;
            ComputeCaption(*item);
            SetItemText(i, ItemText(*item));
        }
    }
    SetThumbSize(GetThumbWidth(), GetThumbHeight(), GetSpacing(), true);
    InvalidateAll();
    return 1;
}

// ---- Thumbnail cells ----

int CAddFileView::GetItemInfo(ThumbItemInfo& info)
{
    AddFileItem* item = GetItemRecord(info.index);
    if (!item)
        return 0;
    if (!(item->flags & kAddFileIsFile)) {
        info.flags = 0;
        return 1;
    }
    info.flags &= ~kThumbInfoTextColour;
    if (info.flags & kThumbInfoTagState)
        info.tagState = (item->flags & kAddFileTagged) ? (item->IsModified() ? 2 : 1) : 0;
    if (info.flags & kThumbInfoFileSize) {
        ReadSize(*item);
        info.fileSize = int(item->size);
    }
    if (info.flags & kThumbInfoDate) {
        ReadModifiedTime(*item);
        CopyUtf8Field(info.dateText, sizeof info.dateText, TimeText(item->modifiedTime));
    }
    if (info.flags & kThumbInfoType) {
        ReadTypeName(*item);
        CopyUtf8Field(info.typeText, sizeof info.typeText, item->typeName);
    }
    if (info.flags & kThumbInfoCaption)
        CopyUtf8Field(info.captionText, sizeof info.captionText, item->caption);
    if (info.flags & (kThumbInfoPicture | kThumbInfoDimensions))
        FillPictureInfo(*item, info);
    return 1;
}

void CAddFileView::FillPictureInfo(const AddFileItem& item, ThumbItemInfo& info)
{
    const ThumbLoadResult* entry = cache_.Lookup(item.currentPath);
    if (!entry) {
        RequestThumbnail(item, info.index, info);
        info.flags &= ~(kThumbInfoPicture | kThumbInfoDimensions);
        return;
    }
    info.picture = entry->picture;
    if (!entry->picture)
        info.flags &= ~kThumbInfoPicture;
    if ((info.flags & kThumbInfoDimensions) && entry->image) {
        info.bitDepth = entry->image->GetPageBitsPerPixel(-1);
        info.width = entry->image->GetPageWidth(-1);
        info.height = entry->image->GetPageHeight(-1);
    } else {
        info.flags &= ~kThumbInfoDimensions;
    }
}

void CAddFileView::RequestThumbnail(const AddFileItem& item, int index, const ThumbItemInfo& info)
{
    if (!loader_)
        return;
    ThumbLoadRequest request;
    request.image = std::make_unique<Image>(manager_, item.currentPath.c_str());
    request.width = info.cellWidth;
    request.height = info.cellHeight;
    request.colourDepth = info.colourDepth ? info.colourDepth : 24;
    request.gamma = GetDisplayGamma();
    request.window = WindowHandle(this);
    request.tag = std::make_unique<ThumbRequestTag>(ThumbRequestTag{index, item.currentPath});
    loader_->Post(std::move(request));
}

LRESULT CAddFileView::WindowProc(Message& message)
{
    if (message.message != WM_THUMB_LOADED)
        return CThumbListView::WindowProc(message);
    if (dynamic_cast<ThumbLoadResult*>(message.payload.get()))
        OnThumbLoaded(std::unique_ptr<ThumbLoadResult>(static_cast<ThumbLoadResult*>(message.payload.release())));
    return 0;
}

void CAddFileView::OnThumbLoaded(std::unique_ptr<ThumbLoadResult> result)
{
    if (!result->tag)
        return;
    const std::string path = result->tag->path;
    // The item is found by its path: items may have moved or gone since the request.
    std::vector<int> items;
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemPath(i) == path)
            items.push_back(i);
    if (result->picture) {
        cache_.Insert(path, std::move(result));
        for (int i : items)
            InvalidateRect(GetItemBounds(i).intersected(Viewport()->rect()));
        return;
    }
    if (!removeFailedItems_)
        return;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        DeleteItem(*it);
        entries_.RemoveAt(*it);
    }
}
