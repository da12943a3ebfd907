#include "model/AmbryxCatalogue.h"

#include "core/DBNotificationHandlers.h"
#include "core/PathUtils.h"
#include "core/ProgressDialog.h"
#include "model/AmbryxFolder.h"
#include "model/DataManagerContext.h"
#include "model/DiscSources.h"
#include "model/FileOperation.h"
#include "model/FolderFactory.h"
#include "model/ModelResources.h"
#include "model/VirtualFolder.h"
#include "platform/base/Time.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <QDialog> // the progress dialog's header holds a pointer to one

#include <cstdio>
#include <strings.h>

namespace {

constexpr const char* kAmbryxKind = "Ambryx";
constexpr std::size_t kSerialTextLength = 9;
// The metadata manager's standard field set whose file types have their metadata read when a
// disc is catalogued.
constexpr int kDiscMetadataFieldSet = 6;

std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string Formatted(UINT id, const std::string& text)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), ModelString(id), text.c_str());
    return buffer;
}

CDBFSAccess* CatalogueOf(CDataManagerContext* context)
{
    return context ? context->GetDBFSAccess() : nullptr;
}

HWND FrameOf(IBrowser* browser)
{
    return browser ? browser->GetFrameWndFromIBrowser() : nullptr;
}

void HideProgress(ProgressDialog* progress)
{
    if (progress)
        progress->Hide();
}

void EnsureCatalogueFolder(std::int64_t rootId, const std::string& folderPath, CDataManagerContext* context)
{
    std::int64_t folderId = 0;
    if (CDBFSAccess* catalogue = CatalogueOf(context); catalogue && catalogue->GetFolderID(rootId, folderPath, true, &folderId))
        catalogue->SetFolderSelected(folderId, true);
}

void SetLocalTime(CDirEntry& entry, void (CDirEntry::*setter)(const FILETIME&, int), const FILETIME& time)
{
    FILETIME local = time;
    if (time.dwLowDateTime != 0 || time.dwHighDateTime != 0)
        FileTimeToLocalFileTime(&time, &local);
    (entry.*setter)(local, 2);
}

// The fields of a picture read from the disc; false when its file is not there or is no
// picture.
// The picture's information, and its embedded metadata when its file type carries the
// metadata manager's standard field set; false when the file is no picture.
bool FillEntryFromDiscPicture(const DirEntryRefCountPtr& entry, const std::string& realPath,
                              CDataManagerContext* context)
{
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    if (!manager)
        return false;
    Image image(*manager, realPath.c_str());
    const DWORD code = image.GetFormatCode();
    if (code == 0)
        return false;
    entry->SetImageType(code, 2);
    entry->SetWidth(image.GetPageWidth(-1), 2);
    entry->SetHeight(image.GetPageHeight(-1), 2);
    entry->SetBitsPerPixel(image.GetPageBitsPerPixel(-1), 2);
    entry->SetPageCount(image.GetPageCount(), 2);
    entry->SetAttributes(static_cast<int>(image.GetInfoFlags()), 2);
    if (context->FileTypeHasStandardFieldSet(entry->GetFileTypeID(), kDiscMetadataFieldSet))
        context->ReadEntryMetadata(&image, entry);
    return true;
}

bool FillEntryFromDiscFile(const DirEntryRefCountPtr& entry, const std::string& realPath,
                           CDataManagerContext* context)
{
    files::FileFacts facts;
    if (realPath.empty() || files::GetFileFacts(realPath, &facts, true) != ERROR_SUCCESS)
        return false;
    entry->GetFileTypeID();
    entry->SetSize(static_cast<double>(facts.size), 2);
    SetLocalTime(*entry.Get(), &CDirEntry::SetCreatedTime, facts.created);
    SetLocalTime(*entry.Get(), &CDirEntry::SetAccessedTime, facts.lastAccess);
    SetLocalTime(*entry.Get(), &CDirEntry::SetModifiedTime, facts.lastWrite);
    entry->SetReadOnly(facts.readOnly ? 1 : 0, 2);
    entry->SetHidden(facts.hidden ? 1 : 0, 2);
    if (!FillEntryFromDiscPicture(entry, realPath, context))
        return false;
    entry->SetExifScanned(1);
    FILETIME exifDate{};
    if (entry->GetExifDate(&exifDate, 3))
        entry->SetDatabaseDate(exifDate, 2);
    entry->MarkScanned();
    entry->WriteToCatalogueLocked(true);
    return true;
}

void StoreDiscThumbnail(DiscIndex* index, PictItem* record, Ambryx* disc, const DirEntryRefCountPtr& entry,
                        const SIZE& size)
{
    std::unique_ptr<PhotoItem> item = CreateDiscItem(index, record, disc);
    std::unique_ptr<Image> image;
    if (item && disc->LoadImage(item.get(), size.cx, size.cy, &image) && image)
        entry->SaveImageThumbnail(entry, image.get(), false, 0, 0);
}

void FillEntryFromPictItem(const DirEntryRefCountPtr& entry, const PictItem& record)
{
    const PictItemBlock& block = record.block;
    entry->GetFileTypeID();
    entry->SetSize(static_cast<double>(block.FileSize()), 2);
    entry->SetImageType(block.formatCode, 2);
    entry->SetWidth(block.width, 2);
    entry->SetHeight(block.height, 2);
    entry->SetBitsPerPixel(block.bitsPerPixel, 2);
    entry->SetPageCount(block.pageCount, 2);
    entry->SetAttributes(static_cast<int>(block.infoFlags), 2);
    entry->SetCaption(CutOnCharacter(std::string(block.caption, strnlen(block.caption, sizeof(block.caption))), 80), 2);
    entry->SetNotes(record.notes ? record.notes.get() : "", 2);
    entry->SetAuthor(std::string(block.author, strnlen(block.author, sizeof(block.author))), 2);
    entry->SetDatabaseDate(block.fileTime, 2);
    entry->SetModifiedTime(block.fileTime, 2);
    entry->MarkScanned();
    entry->SetReadOnly(1, 2);
    entry->SetExifScanned(1);
    entry->WriteToCatalogueLocked(true);
}

// The record's thumbnail from the index's store; false when it has none.
bool StoreIndexThumbnail(DiscIndex* index, PictItem* record, const DirEntryRefCountPtr& entry, const SIZE& size)
{
    std::unique_ptr<Image> image = index->LoadThumbnail(record, false, 1.0, size.cx, size.cy);
    if (!image)
        image = index->LoadThumbnail(record, true, 1.0, size.cx, size.cy);
    if (!image)
        return false;
    entry->SaveImageThumbnail(entry, image.get(), false, 0, 0);
    return true;
}

} // namespace

// ---- Names, roots and serials

void MakeUniqueAmbryxName(std::string* name, const std::vector<std::string>& names)
{
    for (bool clash = true; clash;) {
        clash = false;
        for (const std::string& existing : names)
            if (*name == existing) {
                *name += "_2";
                clash = true;
            }
    }
}

UINT CheckAmbryxName(const std::string& name)
{
    const std::string trimmed = Trimmed(name);
    if (trimmed.empty() || trimmed.size() > kMaxAmbryxName)
        return IDS_AMBRYX_NAME_LENGTH;
    if (trimmed.find_first_of(kAmbryxNameForbidden) != std::string::npos)
        return IDS_AMBRYX_NAME_CHARACTERS;
    return 0;
}

bool AddAmbryxRoot(const std::string& serialText, const std::string& name, std::int64_t* rootId,
                   CDataManagerContext* context)
{
    CDBFSAccess* catalogue = CatalogueOf(context);
    return catalogue && catalogue->AddFolderRoot(kAmbryxKind + PrependChar('\\', name), name, serialText, kAmbryxKind,
                                                 rootId);
}

std::string NormaliseSerialText(const std::string& serialText)
{
    const std::size_t hyphen = serialText.find('-');
    const std::string left = hyphen == std::string::npos ? std::string() : serialText.substr(0, hyphen);
    const std::string right = hyphen == std::string::npos ? serialText : serialText.substr(hyphen + 1);
    const std::size_t length = serialText.size();
    const std::string digits =
        std::string(length < kSerialTextLength ? kSerialTextLength - length : 0, '0') + left + right;
    if (digits.size() < 8)
        return digits;
    return digits.substr(0, 4) + "-" + digits.substr(digits.size() - 4);
}

// ---- Cataloguing

RefCountPtr<CVirtualFolder> CreateFolderChain(RefCountPtr<CVirtualFolder> topFolder, const std::string& folderPath,
                                              CDataManagerContext* context)
{
    RefCountPtr<CVirtualFolder> folder = topFolder;
    std::string path = topFolder ? topFolder->GetPath() : std::string();
    std::size_t at = 0;
    while (at < folderPath.size()) {
        const std::size_t end = std::min(folderPath.find('\\', at), folderPath.size());
        if (end > at) {
            path += "/" + folderPath.substr(at, end - at);
            RefCountPtr<CVirtualFolder> next;
            context->CreateFolder(next, path, nullptr, folder);
            folder = next;
        }
        at = end + 1;
    }
    return folder;
}


bool SplitCataloguePath(const PictItem& record, const DiscIndexHeader& header, const std::string& discName,
                        DiscCataloguePlace* place)
{
    if (!record.path)
        return false;
    std::string below = record.path.get();
    if (header.kind == kDiscOther) {
        // Such paths begin with the root they were indexed from.
        const std::string root(header.rootPath, strnlen(header.rootPath, sizeof(header.rootPath)));
        below = RecordPathBelowRoot(record.path.get(), root);
        while (!below.empty() && (below.front() == '\\' || below.front() == '/'))
            below.erase(0, 1);
    }
    std::vector<std::string> components;
    std::size_t at = 0;
    while (at <= below.size()) {
        const std::size_t end = std::min(below.find_first_of("\\/", at), below.size());
        const std::string component = below.substr(at, end - at);
        if (component.empty() || component == "." || component == ".." || component.find(':') != std::string::npos)
            return false;
        components.push_back(component);
        at = end + 1;
    }
    place->fileName = components.back();
    place->entryPath = discName;
    place->folderPath.clear();
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        place->folderPath += "\\" + components[i];
        place->entryPath += "/" + components[i];
    }
    if (place->folderPath.empty())
        place->folderPath = "\\";
    place->entryPath += "/" + place->fileName;
    return true;
}

int CatalogueDiscPictures(const std::string& discName, std::int64_t rootId, DiscIndex* index, Ambryx* disc,
                          CDataManagerContext* context, RefCountPtr<CVirtualFolder> topFolder,
                          ProgressDialog* progress)
{
    int missing = 0;
    SIZE size{};
    context->GetThumbnailSize(&size);
    const std::int32_t count = index->pictures.GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        if (progress && !progress->PumpMessages())
            break;
        PictItem* record = index->pictures[i];
        if (progress) {
            progress->SetProgress(i, count);
            progress->SetDetail(Formatted(IDS_FILE_DETAIL, record->path ? record->path.get() : "").c_str());
        }
        DiscCataloguePlace place;
        if (!SplitCataloguePath(*record, index->header, discName, &place))
            continue;
        EnsureCatalogueFolder(rootId, place.folderPath, context);
        RefCountPtr<CVirtualFolder> folder = CreateFolderChain(topFolder, place.folderPath, context);
        DirEntryRefCountPtr entry = context->GetEntry(place.entryPath, nullptr, folder);
        if (!entry)
            continue;
        if (disc) {
            std::string realPath;
            ResolveDiscPath(disc->GetRoot(), record->path.get(), &realPath);
            FillEntryFromDiscFile(entry, realPath, context);
            StoreDiscThumbnail(index, record, disc, entry, size);
            continue;
        }
        FillEntryFromPictItem(entry, *record);
        if (!StoreIndexThumbnail(index, record, entry, size))
            missing = 1;
    }
    return missing;
}

// ---- Import, rename, delete

DirEntryRefCountPtr ImportAmbryxIndex(IBrowser* browser, const std::string& indexPath, ProgressDialog* progress,
                                      int* thumbnailsMissing)
{
    CDataManagerContext* context = browser ? browser->GetDataContext() : nullptr;
    CDBFSAccess* catalogue = CatalogueOf(context);
    auto refuse = [&](const std::string& text) {
        HideProgress(progress);
        MessageBox(FrameOf(browser), text.c_str(), ModelString(IDS_IMPORT_AMBRYX_CAPTION), MB_OK | MB_ICONERROR);
        return DirEntryRefCountPtr();
    };
    DiscIndex index;
    index.SetPath(indexPath.c_str());
    if (index.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures) != 0 || index.OpenThumbnailStore() != 0)
        return refuse(ModelString(IDS_DDF_READ_ERROR));
    if (!catalogue)
        return {};
    std::string serial(index.header.serialText, strnlen(index.header.serialText, sizeof(index.header.serialText)));
    if (serial.size() != kSerialTextLength)
        serial = NormaliseSerialText(serial);
    std::vector<std::string> names, serials;
    if (!catalogue->GetFolderRootsOfKind(kAmbryxKind, &names, &serials, nullptr))
        return {};
    for (const std::string& existing : serials)
        if (existing == serial)
            return refuse(Formatted(IDS_AMBRYX_ALREADY_CATALOGUED, std::string(files::FileName(indexPath))));
    std::string name(index.header.title, strnlen(index.header.title, sizeof(index.header.title)));
    MakeUniqueAmbryxName(&name, names);
    std::int64_t rootId = 0;
    if (!AddAmbryxRoot(serial, name, &rootId, context))
        return {};
    RefCountPtr<CVirtualFolder> offline, topFolder;
    context->CreateFolder(offline, kOfflineMediaPath);
    context->CreateFolder(topFolder, name, nullptr, offline);
    if (CatalogueDiscPictures(name, rootId, &index, nullptr, context, topFolder, progress) == 1 && thumbnailsMissing)
        *thumbnailsMissing = 1;
    return context->GetEntry(name, nullptr, offline);
}

int RenameAmbryx(const DirEntryRefCountPtr& entry, FileOperationRequest* request, CDataManagerContext* context)
{
    CDBFSAccess* catalogue = CatalogueOf(context);
    if (!entry || !request || !catalogue)
        return 0;
    const std::string oldName = entry->GetPath();
    const std::string& newName = request->text;
    // The dialog's own rules, and names compared as the roots are found: without case.
    if (const UINT refusal = CheckAmbryxName(newName)) {
        MessageBox(request->owner, ModelString(refusal), ModelString(IDS_AMBRYX_RENAME_FAILED), MB_OK | MB_ICONWARNING);
        return 0;
    }
    std::vector<std::string> names;
    if (!catalogue->GetFolderRootsOfKind(kAmbryxKind, &names, nullptr, nullptr))
        return 0;
    for (const std::string& existing : names)
        if (strcasecmp(existing.c_str(), newName.c_str()) == 0) {
            MessageBox(request->owner, ModelString(IDS_AMBRYX_NAME_NOT_UNIQUE), ModelString(IDS_AMBRYX_RENAME_FAILED),
                       MB_OK | MB_ICONWARNING);
            return 0;
        }
    if (!catalogue->RenameAmbryxRoot(oldName, newName))
        return 0;
    // The root's records keep their names: "\" and the disc's folders are named below it.
    context->RenameEntry(entry, oldName, newName, newName, nullptr, !(request->flags & FILEOP_NO_NOTIFY), true);
    return 1;
}

bool DeleteAmbryx(const std::string& name, CDataManagerContext* context)
{
    CDBFSAccess* catalogue = CatalogueOf(context);
    if (!catalogue)
        return false;
    RefCountPtr<CVirtualFolder> offline, topFolder;
    context->CreateFolder(offline, kOfflineMediaPath);
    context->CreateFolder(topFolder, name, nullptr, offline);
    DirEntryRefCountPtr entry = context->GetEntry(name, nullptr, offline);
    std::int64_t rootId = 0;
    if (!entry || !topFolder || !topFolder->GetFolderRootID(&rootId, context) || rootId == 0)
        return false;
    context->RemoveEntryFromCatalogue(entry, true, true);
    return catalogue->DeleteAmbryxRoot(rootId);
}
