// The catalogue's asset and file types kept in step with the installed plug-ins, and the
// plug-in manager's tables as the registration reads them.

#include "datamanager/metadata/FileTypeRegistration.h"

#include "catalogue/service/CommunicationLayer.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/metadata/MetadataManager.h"
#include "plugins/host/PlugInManager.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <strings.h>

namespace DataManager {

namespace {

CDBCommunicationLayer& RegistrationCatalogueLayer()
{
    return CDBCommunicationLayer::Instance();
}

bool RegistrationSucceeded(int status)
{
    return status == kCatalogueCallSuccess;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool Contains(const std::vector<std::int64_t>& ids, std::int64_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// ---- The plug-in manager's tables

template <class Wrapper> std::vector<PlugInFormats> FormatsOf(Table<Wrapper>& table)
{
    std::vector<PlugInFormats> out;
    for (std::int32_t i = 0; i < table.GetCount(); ++i) {
        Wrapper* plugIn = table.GetItems()[i];
        PlugInFormats entry;
        entry.fileName = plugIn->GetFileName();
        entry.enabled = plugIn->IsEnabled();
        CriticalSectionScope hold(plugIn->GetLock());
        int count = 0;
        const IDP_FormatInfoS* formats = plugIn->GetFormats(&count);
        for (int f = 0; f < count; ++f) {
            PlugInFormat format;
            format.code = formats[f].formatCode;
            format.name.assign(formats[f].longName, strnlen(formats[f].longName, sizeof formats[f].longName));
            for (const char* name = formats[f].extensions; name && *name; name += std::strlen(name) + 1)
                format.extensions.append(name).push_back('\0');
            entry.formats.push_back(std::move(format));
        }
        out.push_back(std::move(entry));
    }
    return out;
}

class ManagerPlugIns : public MetadataPlugIns {
public:
    explicit ManagerPlugIns(PlugInManager* manager) : manager_(manager) {}

    std::vector<PlugInFormats> GetDecoders() override
    {
        Table<ID_PlugIn> decoders;
        if (manager_)
            manager_->GetDecoders(decoders);
        return FormatsOf(decoders);
    }
    std::vector<PlugInFormats> GetArchiveManagers() override
    {
        Table<AM_PlugIn> archives;
        if (manager_)
            manager_->GetArchivePlugIns(archives);
        return FormatsOf(archives);
    }
    std::string FindDecoderFileByFormat(DWORD code) override
    {
        ID_PlugIn* decoder = manager_ ? manager_->FindDecoderByFormat(code, nullptr) : nullptr;
        return decoder ? decoder->GetFileName() : std::string();
    }

private:
    PlugInManager* manager_;
};

} // namespace

std::unique_ptr<MetadataPlugIns> MakeMetadataPlugIns(PlugInManager* manager)
{
    return std::make_unique<ManagerPlugIns>(manager);
}

bool IsMotionPlugIn(const std::string& fileName)
{
    return EqualNoCase(fileName, kMotionPlugInName);
}

namespace {

// The enabled decoders' formats in registration order: the media decoder's come after all
// others.
void ForEachDecoderFormat(const std::vector<PlugInFormats>& decoders,
                          const std::function<void(const PlugInFormat& format, bool media)>& visit)
{
    const PlugInFormats* motion = nullptr;
    for (const PlugInFormats& decoder : decoders) {
        if (!decoder.enabled)
            continue;
        if (IsMotionPlugIn(decoder.fileName)) {
            motion = &decoder;
            continue;
        }
        for (const PlugInFormat& format : decoder.formats)
            visit(format, false);
    }
    if (motion)
        for (const PlugInFormat& format : motion->formats)
            visit(format, true);
}

} // namespace

void JoinExtensionList(const std::string& list, std::string* text)
{
    std::string joined;
    for (std::size_t start = 0; start < list.size() && list[start] != '\0';) {
        const std::size_t end = std::min(list.find('\0', start), list.size());
        if (!joined.empty())
            joined += ',';
        joined.append(list, start, end - start);
        start = end + 1;
    }
    if (!joined.empty())
        *text = joined;
}

// ---- Asset types

bool CDBFSAccess::LoadAssetTypes(std::vector<CDBAssetTypeRec>* types)
{
    ResultArray<CDBAssetTypeRec> found;
    if (!RegistrationSucceeded(RegistrationCatalogueLayer().GetAssetTypeList(db_.get(), &found)))
        return false;
    types->assign(found.begin(), found.end());
    std::int64_t folder = 0;
    if (FindAssetType(*types, "Folder", &folder))
        SetAssetTypeID(AssetKind::Folder, folder);
    return true;
}

bool CDBFSAccess::FindAssetType(const std::vector<CDBAssetTypeRec>& types, const std::string& name, std::int64_t* id)
{
    for (const CDBAssetTypeRec& type : types) {
        if (EqualNoCase(type.name, name)) {
            *id = type.assetTypeId;
            return true;
        }
    }
    return false;
}

std::int64_t CDBFSAccess::AddAssetType(const std::string& name, const std::string& description)
{
    CDBAssetTypeRec type;
    type.name = name;
    type.description = description;
    return RegistrationSucceeded(RegistrationCatalogueLayer().AddAssetType(db_.get(), &type)) ? type.assetTypeId : 0;
}

// ---- Provisional file types

int CDBFSAccess::ReviseFileType(const std::string& formatName, const std::string& extensionList, RevisionState* state)
{
    if (!state->loaded) {
        ResultArray<CDBFileTypeRec> found;
        if (!RegistrationSucceeded(RegistrationCatalogueLayer().GetFileTypeList(db_.get(), "", &found)))
            return 0;
        state->types.assign(found.begin(), found.end());
        state->loaded = true;
    }
    state->revised.clear();
    for (const CDBFileTypeRec& type : state->types)
        if (EqualNoCase(type.name, formatName))
            return 1;
    int result = 0;
    for (CDBFileTypeRec& type : state->types) {
        // The extension list of a provisional type is one extension; it must be one of the
        // format's whole extensions ("PE" is not one of "JPG,JPEG,JPE"). A type already folded
        // into another is on its way out and is not taken again.
        if (type.extensionList.empty() || !ExtensionListHas(extensionList, type.extensionList) ||
            type.name != type.extensionList + " Files" || Contains(state->superseded, type.fileTypeId))
            continue;
        if (result == 0) {
            type.name = formatName;
            type.extensionList = extensionList;
            RegistrationCatalogueLayer().EditFileType(db_.get(), &type);
            result = 2;
        } else {
            state->superseded.push_back(type.fileTypeId);
        }
        state->revised.push_back(type.fileTypeId);
    }
    return result;
}

void CDBFSAccess::EnsureBaseFieldSets(const std::vector<std::int64_t>& fieldSetIds)
{
    for (std::int64_t fileTypeId : {1, 2}) {
        std::vector<std::int64_t> present;
        GetFieldSetDefnListForFileType(fileTypeId, &present);
        for (std::int64_t id : fieldSetIds) {
            if (Contains(present, id))
                continue;
            std::int64_t joinId = 0;
            RegistrationCatalogueLayer().AddFieldSetDefnToFileType(db_.get(), id, fileTypeId, &joinId);
        }
    }
}

// ---- Registration

// How the formats of one kind of plug-in register.
struct CDBFSAccess::FormatKind {
    std::vector<std::int64_t> groups;        // the field sets of a new file type
    std::vector<std::int64_t> revisedGroups; // added to a taken-over provisional type
    std::int64_t assetType = 0;
    std::int64_t imageTypeList = 0;
    bool imageTypes = false; // an image-type item and the move of the provisional types' assets
};

namespace {

std::vector<std::int64_t> GroupIds(const MetadataGroupInfo* groups, std::initializer_list<int> numbers, bool skipZero)
{
    std::vector<std::int64_t> ids;
    for (int number : numbers)
        if (!skipZero || groups[number].databaseId != 0)
            ids.push_back(groups[number].databaseId);
    return ids;
}

std::int64_t AddImageTypeItem(CLocalDatabase* db, std::int64_t listId, DWORD code, const std::string& name)
{
    CDBLookupListItemRec item;
    item.listId = listId;
    item.key = std::to_string(static_cast<std::int32_t>(code));
    item.value = name;
    RegistrationCatalogueLayer().AddLookupListItem(db, &item);
    return item.itemId;
}

} // namespace

void CDBFSAccess::RegisterFormat(const PlugInFormat& format, const FormatKind& kind, RevisionState* state,
                                 CollectionClass<CDBUpdateFileAndImageTypeRec>* updates)
{
    std::string extensions;
    JoinExtensionList(format.extensions, &extensions);
    const int revision = ReviseFileType(format.name, extensions, state);
    if (revision == 1)
        return;
    std::int64_t fileTypeId = 0;
    if (revision == 0) {
        fileTypeId = AddFileTypeWithFieldSets(format.name, extensions, kind.groups);
    } else {
        fileTypeId = state->revised.front();
        for (std::int64_t group : kind.revisedGroups) {
            std::int64_t joinId = 0;
            RegistrationCatalogueLayer().AddFieldSetDefnToFileType(db_.get(), group, fileTypeId, &joinId);
        }
    }
    RegistrationCatalogueLayer().AddFileTypeToAssetType(db_.get(), fileTypeId, kind.assetType);
    if (!kind.imageTypes)
        return;
    const std::int64_t itemId = AddImageTypeItem(db_.get(), kind.imageTypeList, format.code, format.name);
    for (std::int64_t oldId : state->revised) {
        if (updates->Find(oldId))
            continue;
        auto* record = new CDBUpdateFileAndImageTypeRec;
        record->oldFileTypeId = oldId;
        record->newFileTypeId = state->revised.front();
        record->imageType = itemId;
        updates->Add(oldId, record);
    }
}

void CDBFSAccess::RegisterFileTypes(const MetadataGroupInfo* groups, const MetadataFieldEntry* entries,
                                    CMetadataManager* manager)
{
    std::vector<CDBAssetTypeRec> assetTypes;
    LoadAssetTypes(&assetTypes);
    const struct {
        const char* name;
        const char* description;
        AssetKind kind;
    } kAssetTypes[] = {{"Image", "Image Assets", AssetKind::Image},
                       {"Media", "Media Assets", AssetKind::Media},
                       {"Archive", "Archive Assets", AssetKind::Archive}};
    for (const auto& assetType : kAssetTypes) {
        std::int64_t id = 0;
        if (!FindAssetType(assetTypes, assetType.name, &id))
            id = AddAssetType(assetType.name, assetType.description);
        SetAssetTypeID(assetType.kind, id);
    }
    const std::int64_t imageTypeList = entries[28].field ? entries[28].field->lookupListId : 0;

    FormatKind exif{GroupIds(groups, {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, true),
                    GroupIds(groups, {3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, true),
                    GetAssetTypeID(AssetKind::Image), imageTypeList, true};
    FormatKind still{GroupIds(groups, {1, 2, 3}, true), GroupIds(groups, {3}, true), GetAssetTypeID(AssetKind::Image),
                     imageTypeList, true};
    FormatKind media{GroupIds(groups, {1, 2, 5, 3}, false), GroupIds(groups, {5, 3}, false),
                     GetAssetTypeID(AssetKind::Media), imageTypeList, true};
    FormatKind archive{GroupIds(groups, {1, 2}, false), {}, GetAssetTypeID(AssetKind::Archive), 0, false};

    MetadataPlugIns* plugIns = manager ? manager->GetPlugIns() : nullptr;
    const std::vector<PlugInFormats> decoders = plugIns ? plugIns->GetDecoders() : std::vector<PlugInFormats>{};
    RevisionState state;
    CollectionClass<CDBUpdateFileAndImageTypeRec> updates(true);
    ForEachDecoderFormat(decoders, [&](const PlugInFormat& format, bool isMedia) {
        const FormatKind& kind = isMedia ? media : CMetadataManager::IsExifFormat(format.code) ? exif : still;
        RegisterFormat(format, kind, &state, &updates);
    });
    if (updates.GetCount() > 0)
        RegistrationCatalogueLayer().UpdateFileAndImageTypes(db_.get(), &updates);
    const std::vector<PlugInFormats> archives = plugIns ? plugIns->GetArchiveManagers() : std::vector<PlugInFormats>{};
    for (const PlugInFormats& archiveManager : archives) {
        if (!archiveManager.enabled)
            continue;
        for (const PlugInFormat& format : archiveManager.formats)
            RegisterFormat(format, archive, &state, &updates);
    }
    for (std::int64_t id : state.superseded) {
        RegistrationCatalogueLayer().RemoveAllFieldSetDefnForFileType(db_.get(), id);
        RegistrationCatalogueLayer().DeleteFileType(db_.get(), id);
    }
    EnsureBaseFieldSets({groups[1].databaseId, groups[2].databaseId});
}

void CDBFSAccess::FillImageTypeLookupList(std::int64_t listId, const std::string& databaseFolder,
                                          MetadataPlugIns* plugIns)
{
    if (!plugIns)
        return;
    std::unique_ptr<CLocalDatabase> other = MakeCatalogueHandle(databaseFolder, db_->GetProtocols());
    ForEachDecoderFormat(plugIns->GetDecoders(), [&](const PlugInFormat& format, bool) {
        AddImageTypeItem(other.get(), listId, format.code, format.name);
    });
}

} // namespace DataManager
