#include "maintenance/database/DBWizardSteps.h"

#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "maintenance/database/DBWizardResources.h"
#include "maintenance/database/EarlierCatalogues.h"
#include "maintenance/database/ExchangePaths.h"
#include "model/Category.h"
#include "model/FolderFactory.h"
#include "platform/settings/Registry.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PlugInManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

constexpr int kOk = kDBWizardSuccess;
constexpr int kAllStages = 7;

void Post(const DBWizardPoster& post, UINT message, int wparam = 0, std::string text = {}, int position = 0)
{
    if (post)
        post({message, wparam, std::move(text), position});
}

void PostLine(const DBWizardPoster& post, int line, LineState state)
{
    Post(post, LineMessage(line, state));
}

void PostLineIndex(const DBWizardPoster& post, int index, LineState state)
{
    Post(post, kLineCurrentByIndex + static_cast<UINT>(state), index);
}

void ShowProgress(const DBWizardPoster& post, bool show)
{
    Post(post, show ? kShowBar : kHideBar);
    Post(post, show ? kShowStatusText : kHideStatusText);
}

void WriteExportPath(const DBWizardState& state, const std::string& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, state.registryKey.c_str(), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    RegSetValueEx(key, "ExportPath", REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                  static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string Parent(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? std::string() : trimmed.substr(0, slash == 0 ? 1 : slash);
}

bool IsMountPoint(const std::string& folder)
{
    struct stat self {};
    struct stat parent {};
    if (stat(folder.c_str(), &self) != 0 || stat((WithSeparator(folder) + "..").c_str(), &parent) != 0)
        return false;
    return self.st_dev != parent.st_dev;
}

// The line of each step string of the optimise mode.
std::map<UINT, int> OptimiseLineMap(const DBWizardState& state)
{
    std::map<UINT, int> lines;
    int index = 0;
    for (UINT id : ProgressLines(state))
        lines[id] = index++;
    return lines;
}

void PostLineOf(const DBWizardPoster& post, const std::map<UINT, int>& lines, UINT id, LineState state)
{
    const auto found = lines.find(id);
    if (found != lines.end())
        PostLineIndex(post, found->second, state);
}

} // namespace

UINT LineMessage(int line, LineState state)
{
    if (line == 7)
        return kLineSevenCurrent + static_cast<UINT>(state);
    return kLineOneCurrent + 3 * static_cast<UINT>(line - 1) + static_cast<UINT>(state);
}

std::vector<UINT> ProgressLines(const DBWizardState& state)
{
    switch (state.mode) {
    case kDBWizardExport:
        return {IDS_STEP_CHECK_SPACE, IDS_STEP_EXPORT};
    case kDBWizardImport:
        if (state.optimise)
            return {IDS_STEP_IMPORT, IDS_STEP_OPTIMISE_FILES};
        return {IDS_STEP_IMPORT};
    case kDBWizardOptimise: {
        std::vector<UINT> lines;
        if (state.removeOrphans)
            lines = {IDS_STEP_FILE_LIST, IDS_STEP_CHECK_ORPHANS, IDS_STEP_DELETE_ORPHANS};
        if (state.optimise)
            lines.insert(lines.end(), {IDS_STEP_COMPACT_TABLES, IDS_STEP_COMPACT_MEMOS, IDS_STEP_THUMBNAILS});
        return lines;
    }
    case kDBWizardConvert: {
        std::vector<UINT> lines{IDS_STEP_CREATE_TEMPORARY, IDS_STEP_CONVERT, IDS_STEP_IMPORT_TEMPORARY,
                                IDS_STEP_DELETE_TEMPORARY};
        if (state.rebuildThumbnails)
            lines.push_back(IDS_STEP_REBUILD);
        if (state.optimise)
            lines.push_back(IDS_STEP_OPTIMISE_FILES);
        if (state.conversionKind != 3)
            lines.push_back(IDS_STEP_CONVERT_ALBUMS);
        return lines;
    }
    default:
        return {};
    }
}

bool OrphanRule::IsOrphan(const OrphanCandidate& record) const
{
    if (record.path.empty() || Exists(record.path))
        return false;
    if (isArchiveMember && isArchiveMember(record.path))
        return false;
    // The nearest folder that exists: when it is a folder under which media are mounted, the
    // record lies on a medium that is not there now, and nothing says that its file is gone.
    std::string folder = Parent(record.path);
    while (!folder.empty() && folder != "/" && !Exists(folder))
        folder = Parent(folder);
    const std::string nearest = WithSeparator(folder);
    for (const std::string& base : mountBases) {
        const std::string root = WithSeparator(base);
        if (nearest == root)
            return false;
        // "/media/<user>/" holds the media of one user; a medium mounted there is a deeper
        // folder, a mount point of its own.
        const bool childOfRoot = nearest.size() > root.size() && nearest.compare(0, root.size(), root) == 0 &&
                                 nearest.find('/', root.size()) == nearest.size() - 1;
        if (childOfRoot && !IsMountPoint(nearest))
            return false;
    }
    return true;
}

int ExportCatalogueStep(DBWizardState& state, DBWizardCatalogue& catalogue, const DBWizardPoster& post)
{
    WriteExportPath(state, state.path);
    const std::string folder = WithSeparator(state.path);
    std::string target = folder;
    int parts = 0;
    if (state.textFormat) {
        target = folder + state.textFileName;
        parts =
            (state.includeCategories ? 1 : 0) | (state.includeKeywords ? 2 : 0) | (state.includeSelectedItems ? 4 : 0);
    }
    if (!state.selectionOnly && !state.includeSelectedItems)
        state.selectionKind = 0;
    else if (state.selectionKind == 0)
        state.selectionKind = 1;

    PostLine(post, 1, LineState::Current);
    const std::uint64_t needed = catalogue.CatalogueBytes() / 1024;
    const std::uint64_t available = catalogue.FreeBytes(folder) / 1024;
    if (!(available > needed)) {
        state.errorText = DBWizardText(IDS_NOT_ENOUGH_SPACE);
        PostLine(post, 1, LineState::Failed);
        return 0;
    }
    PostLine(post, 1, LineState::Done);
    PostLine(post, 2, LineState::Current);
    ShowProgress(post, true);
    int status = catalogue.OpenExclusive();
    if (status == kOk) {
        const bool withIds = state.selectionKind != 0;
        status = catalogue.Export(state.textFormat ? 0 : 1, state.selectionKind, parts, target,
                                  withIds ? state.selectionIds : nullptr, withIds ? state.selectionCount : 0);
        catalogue.Close();
    }
    ShowProgress(post, false);
    PostLine(post, 2, status == kOk ? LineState::Done : LineState::Failed);
    if (status != kOk)
        state.result = 1;
    return 1;
}

void BuildImageTypeMap(PlugInManager* plugIns, ImageTypeMap& map)
{
    map.clear();
    if (!plugIns)
        return;
    Table<ID_PlugIn> decoders;
    plugIns->GetDecoders(decoders);
    for (std::int32_t i = 0; i < decoders.GetCount(); ++i) {
        int count = 0;
        const IDP_FormatInfoS* formats = decoders[i]->GetFormats(&count);
        for (int f = 0; formats && f < count; ++f) {
            for (const char* extension = formats[f].extensions; extension && *extension;
                 extension += std::strlen(extension) + 1) {
                std::string upper(extension);
                std::transform(upper.begin(), upper.end(), upper.begin(),
                               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
                map.emplace(upper, static_cast<int>(formats[f].formatCode));
            }
        }
    }
}

void ImportCatalogueStep(DBWizardState& state, DBWizardCatalogue& catalogue, const DBWizardPoster& post)
{
    WriteExportPath(state, state.textFormat ? Parent(state.path) : state.path);
    const std::string source = state.textFormat ? state.path : WithSeparator(state.path);
    int status = catalogue.OpenExclusive();
    if (status == kOk) {
        PostLine(post, 1, LineState::Current);
        ShowProgress(post, true);
        // The pictures the import adds get their image types from the decoders' formats.
        ImageTypeMap imageTypes;
        BuildImageTypeMap(GetFolderModelPlugIns().GetManager(), imageTypes);
        catalogue.SetImageTypeMap(&imageTypes);
        status = catalogue.Import(state.textFormat ? 0 : 1, source, state.importArgument);
        catalogue.SetImageTypeMap(nullptr);
        ShowProgress(post, false);
        if (status == kOk) {
            PostLine(post, 1, LineState::Done);
            if (state.optimise && !state.StopRequested()) {
                PostLine(post, 2, LineState::Current);
                ShowProgress(post, true);
                const int optimised = catalogue.Optimise(kAllStages);
                ShowProgress(post, false);
                PostLine(post, 2, optimised == kOk ? LineState::Done : LineState::Failed);
            }
        } else {
            PostLine(post, 1, LineState::Failed);
        }
        catalogue.Close();
    }
    switch (status) {
    case kOk:
        return;
    case 1022:
    case 1023:
        state.errorText = DBWizardText(IDS_IMPORT_OTHER_VERSION);
        break;
    case 1052:
        state.errorText = DBWizardText(IDS_IMPORT_BAD_TEXT_FILE);
        break;
    case 1063:
        state.errorText = DBWizardText(IDS_IMPORT_DISC_CATALOGUE);
        break;
    default:
        break;
    }
    state.result = 1;
}

void OptimizeCatalogueStep(DBWizardState& state, DBWizardCatalogue& catalogue, const DBWizardPoster& post,
                           const OrphanRule& rule)
{
    const std::map<UINT, int> lines = OptimiseLineMap(state);
    int status = state.removeOrphans ? catalogue.OpenOptimised() : catalogue.OpenExclusive();
    if (status != kOk) {
        PostLineIndex(post, 0, LineState::Failed);
        state.result = 1;
        return;
    }
    if (state.removeOrphans) {
        ShowProgress(post, true);
        PostLineOf(post, lines, IDS_STEP_FILE_LIST, LineState::Current);
        std::vector<OrphanCandidate> records;
        status = catalogue.CheckOrphans(&records);
        catalogue.Close();
        ShowProgress(post, false);
        const int opened = catalogue.OpenExclusive();
        if (opened != kOk) {
            PostLineOf(post, lines, IDS_STEP_FILE_LIST, LineState::Failed);
            state.result = 1;
            return;
        }
        if (status == kOk) {
            PostLineOf(post, lines, IDS_STEP_FILE_LIST, LineState::Done);
            PostLineOf(post, lines, IDS_STEP_CHECK_ORPHANS, LineState::Current);
            std::vector<std::int64_t> folders, pictures;
            for (const OrphanCandidate& record : records) {
                if (state.StopRequested())
                    break;
                Post(post, kSetStatusText, 0, record.path);
                if (rule.IsOrphan(record))
                    (record.folder ? folders : pictures).push_back(record.id);
            }
            PostLineOf(post, lines, IDS_STEP_CHECK_ORPHANS, LineState::Done);
            PostLineOf(post, lines, IDS_STEP_DELETE_ORPHANS, LineState::Current);
            if (state.StopRequested())
                status = 1059;
            else if (!folders.empty() || !pictures.empty())
                status = catalogue.RemoveOrphans(folders, pictures);
            if (status == kOk) {
                PostLineOf(post, lines, IDS_STEP_DELETE_ORPHANS, LineState::Done);
                if (!folders.empty() || !pictures.empty())
                    state.restartNeeded = true;
            } else {
                PostLineOf(post, lines, IDS_STEP_DELETE_ORPHANS, LineState::Failed);
            }
        } else {
            PostLineOf(post, lines, IDS_STEP_FILE_LIST, LineState::Failed);
        }
    }
    if (status == kOk && state.optimise && !state.StopRequested()) {
        PostLineOf(post, lines, IDS_STEP_COMPACT_TABLES, LineState::Current);
        ShowProgress(post, true);
        status = catalogue.Optimise(kAllStages);
        ShowProgress(post, false);
        for (UINT id : {IDS_STEP_COMPACT_TABLES, IDS_STEP_COMPACT_MEMOS, IDS_STEP_THUMBNAILS})
            PostLineOf(post, lines, id, status == kOk ? LineState::Done : LineState::Failed);
    }
    catalogue.Close();
    if (status != kOk)
        state.result = 1;
}

namespace {

DataManager::CDBFSAccess* WindowAccess(const DBWizardState& state)
{
    return state.context ? dynamic_cast<DataManager::CDBFSAccess*>(state.context->GetDBFSAccess()) : nullptr;
}

// The decoders' image types, in the temporary catalogue's image-type list, give the converted
// pictures their types.
void RegisterImageTypes(const DBWizardState& state, const std::string& folder)
{
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(state.context);
    DataManager::CMetadataManager* metadata = context ? context->GetMetadataManager() : nullptr;
    DataManager::CDBFSAccess* access = WindowAccess(state);
    const std::int64_t list = state.conversionIds.Get(CDBCatalogInfoRec::kImageTypeSecondSlot);
    if (metadata && access && list != 0)
        access->FillImageTypeLookupList(list, folder, metadata->GetPlugIns());
}

} // namespace

bool PrepareTemporaryCatalogue(DBWizardState& state, DBWizardCatalogue& catalogue, const std::string& folder)
{
    const int kind = state.conversionKind;
    state.conversionSource = kind >= 1 && kind <= 3 ? state.foundPaths[kind] : std::string();
    state.extendedFolder.clear();
    // Without a window's catalogue the record stays zeroed and the converters use the
    // temporary catalogue's own fields.
    state.conversionIds = CDBCatalogInfoRec();
    if (DataManager::CDBFSAccess* access = WindowAccess(state))
        access->FillConversionRecord(&state.conversionIds);
    if (catalogue.CreateTemporary(folder) != kOk)
        return false;
    if (kind == kConvertExtendedDB) {
        const std::string extended = WithSeparator(Parent(state.conversionSource)) + "ExtendedDB/";
        std::error_code ec;
        // Without its extended tables a 5.x image database is an ordinary earlier one.
        if (std::filesystem::is_directory(extended, ec))
            state.extendedFolder = extended;
        else
            state.conversionKind = kConvertImageDB;
    }
    CCategoryManager* categories = state.context ? state.context->GetCategoryManager() : nullptr;
    std::int64_t other = 0;
    // A category that cannot be had here is made by the conversion itself.
    if (state.conversionKind == kConvertExtendedDB && categories &&
        categories->GetOtherCategoryID(folder, &other) == kOk)
        state.conversionIds.Put(CDBCatalogInfoRec::kOtherCategorySlot, other);
    if (state.conversionKind != kConvertCatalog6)
        RegisterImageTypes(state, folder);
    return true;
}

namespace {

using Side = DBWizardCatalogue::Side;

bool SameTextIgnoringCase(const std::string& a, const char* b)
{
    const std::size_t length = std::strlen(b);
    if (a.size() != length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Setting a folder included and then excluded again makes the catalogue forget what it held
// below it, while the folder stays marked. False when the folder could not be excluded again:
// the user's exclusion is lost then, which must not pass unseen.
bool ForgetContents(DBWizardCatalogue& catalogue, Side side, std::int64_t folderId)
{
    if (catalogue.SetFolderExclusion(side, folderId, 0) != kOk)
        return true; // still excluded as it was
    return catalogue.SetFolderExclusion(side, folderId, 1) == kOk;
}

// What the earlier catalogue knew of removable media describes discs and cards that are not
// here; it is dropped rather than carried into this catalogue.
void ForgetRemovableContents(DBWizardCatalogue& catalogue, const DBWizardPoster& post)
{
    Post(post, kSetStatusText, 0, DBWizardText(IDS_TIDY_REMOVABLE));
    std::vector<CDBFolderRootRec> roots;
    if (catalogue.FolderRoots(Side::Temporary, &roots) != kOk)
        return;
    for (const CDBFolderRootRec& root : roots) {
        std::int64_t folderId = 0;
        if (SameTextIgnoringCase(root.rootType, "Removable") &&
            catalogue.RootFolderId(Side::Temporary, root.folderRootId, &folderId) == kOk)
            ForgetContents(catalogue, Side::Temporary, folderId);
    }
}

// Ratings that the earlier program kept on folders mean nothing here.
void ForgetFolderRatings(DBWizardCatalogue& catalogue, const DBWizardPoster& post)
{
    Post(post, kSetStatusText, 0, DBWizardText(IDS_TIDY_RATINGS));
    const std::int64_t rating = catalogue.RatingFieldId();
    if (rating == 0)
        return;
    std::vector<CDBQueryPhraseRec> phrases(2);
    phrases[0].Set("2", 1, "1");
    phrases[1].Set(std::to_string(rating).c_str(), 2, "0");
    std::vector<CDBAssetRec> assets;
    if (catalogue.AssetList(Side::Temporary, phrases, 512, &assets) != kOk)
        return;
    for (CDBAssetRec& asset : assets) {
        asset.rating = 0;
        asset.modifiedMask = ASSET_FIELD_RATING;
        catalogue.EditAsset(Side::Temporary, &asset);
    }
}

// The import may have brought records below folders that this catalogue excludes. False when
// one of those folders is no longer excluded.
bool ForgetExcludedContents(DBWizardCatalogue& catalogue, const DBWizardPoster& post)
{
    Post(post, kSetStatusText, 0, DBWizardText(IDS_TIDY_EXCLUDED));
    std::vector<CDBFolderRootRec> roots;
    if (catalogue.FolderRoots(Side::Current, &roots) != kOk)
        return true;
    bool kept = true;
    for (const CDBFolderRootRec& root : roots) {
        std::vector<std::string> paths;
        if (catalogue.ExclusionPaths(Side::Current, root.folderRootId, &paths) != kOk)
            continue;
        std::string base = root.systemPath;
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        for (const std::string& path : paths) {
            // The paths are full ones; the folder is looked up inside its root.
            if (path.compare(0, base.size(), base) != 0)
                continue;
            const std::string inside = path.substr(base.size());
            std::int64_t folderId = 0;
            if (catalogue.FolderIdOfPath(Side::Current, root.folderRootId, inside.empty() ? "/" : inside, &folderId) ==
                kOk)
                kept = ForgetContents(catalogue, Side::Current, folderId) && kept;
        }
    }
    return kept;
}

// Converts into the temporary catalogue and tidies it; the status, and the line marked.
int ConvertIntoTemporary(DBWizardState& state, DBWizardCatalogue& catalogue, const DBWizardPoster& post,
                         const std::map<UINT, int>& lines, bool prepared)
{
    int status = prepared ? catalogue.OpenTemporary() : 1059;
    if (status == kOk) {
        PostLineOf(post, lines, IDS_STEP_CONVERT, LineState::Current);
        ShowProgress(post, true);
        status = catalogue.ConvertIntoTemporary(state.conversionKind, state.conversionSource, state.extendedFolder,
                                                &state.albums);
        Post(post, kSetStatusText);
        if (status == kOk) {
            ForgetRemovableContents(catalogue, post);
            ForgetFolderRatings(catalogue, post);
        }
    }
    ShowProgress(post, false);
    PostLineOf(post, lines, IDS_STEP_CONVERT, status == kOk ? LineState::Done : LineState::Failed);
    if (status != kOk)
        state.errorText = DBWizardText(status == 1023 ? IDS_NOT_EARLIER_CATALOGUE : IDS_CANNOT_CONVERT);
    return status;
}

int ImportTemporary(DBWizardState& state, DBWizardCatalogue& catalogue, const DBWizardPoster& post,
                    const std::map<UINT, int>& lines)
{
    int status = catalogue.OpenExclusive();
    bool exclusionsKept = true;
    PostLineOf(post, lines, IDS_STEP_IMPORT_TEMPORARY, LineState::Current);
    ShowProgress(post, true);
    if (status == kOk) {
        ImageTypeMap imageTypes;
        BuildImageTypeMap(GetFolderModelPlugIns().GetManager(), imageTypes);
        catalogue.SetImageTypeMap(&imageTypes);
        status = catalogue.ImportTemporary(state.rebuildThumbnails ? 6 : 2);
        catalogue.SetImageTypeMap(nullptr);
        Post(post, kSetStatusText);
        if (status == kOk)
            exclusionsKept = ForgetExcludedContents(catalogue, post);
    }
    ShowProgress(post, false);
    PostLineOf(post, lines, IDS_STEP_IMPORT_TEMPORARY,
               status == kOk && exclusionsKept ? LineState::Done : LineState::Failed);
    return status;
}

// Plug-in faults of an unattended scan go to the log, not to dialogs nobody waits for; the
// dialogs come back however the scan ends.
class QuietPlugIns {
public:
    explicit QuietPlugIns(PlugInManager* plugIns) : plugIns_(plugIns)
    {
        if (plugIns_)
            plugIns_->SuppressFaultDialogs();
    }
    ~QuietPlugIns()
    {
        if (plugIns_)
            plugIns_->AllowFaultDialogs();
    }
    QuietPlugIns(const QuietPlugIns&) = delete;
    QuietPlugIns& operator=(const QuietPlugIns&) = delete;

private:
    PlugInManager* plugIns_;
};

// Scans the ids in batches, the bar following the ids sent; false when a batch failed or the
// user stopped before the last.
bool ScanInBatches(DBWizardState& state, DBWizardCatalogue& catalogue, const DBWizardPoster& post,
                   const std::vector<std::int64_t>& ids)
{
    const std::size_t batch = static_cast<std::size_t>(RescanBatchSize(ids.size()));
    bool scanned = true;
    QuietPlugIns quiet(catalogue.ScanPlugIns());
    for (std::size_t sent = 0; sent < ids.size() && !state.StopRequested();) {
        const std::size_t count = std::min(batch, ids.size() - sent);
        if (catalogue.ScanAssets(ids.data() + sent, static_cast<int>(count)) != kOk)
            scanned = false;
        sent += count;
        Post(post, kAdvanceBar, 0, {}, static_cast<int>(sent * 100 / ids.size()));
    }
    return scanned && !state.StopRequested();
}

// Rebuilds the thumbnails and picture facts of what the import marked for a new scan; the
// scan uses ordinary connections, so this catalogue's own is closed meanwhile. False when it
// could not be opened again.
bool RebuildScanned(DBWizardState& state, DBWizardCatalogue& catalogue, const DBWizardPoster& post,
                    const std::map<UINT, int>& lines)
{
    PostLineOf(post, lines, IDS_STEP_REBUILD, LineState::Current);
    Post(post, kShowBar);
    Post(post, kHideStatusText);
    std::vector<std::int64_t> ids;
    bool scanned = catalogue.RescanIds(&ids) == kOk;
    if (scanned && !ids.empty()) {
        catalogue.Close();
        scanned = ScanInBatches(state, catalogue, post, ids);
        if (catalogue.OpenExclusive() != kOk) {
            Post(post, kHideBar);
            PostLineOf(post, lines, IDS_STEP_REBUILD, LineState::Failed);
            return false;
        }
    }
    Post(post, kHideBar);
    PostLineOf(post, lines, IDS_STEP_REBUILD, scanned ? LineState::Done : LineState::Failed);
    return true;
}

// The earlier program's album files that still exist become albums; false when one of them
// could not be made, or the user stopped before the last.
bool ConvertAlbums(DBWizardState& state, DBWizardCatalogue& catalogue, const DBWizardPoster& post)
{
    Post(post, kShowBar);
    bool made = true;
    const std::size_t count = state.albums.size();
    for (std::size_t i = 0; i < count && !state.StopRequested(); ++i) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(state.albums[i], ec) && !catalogue.MakeAlbum(state.albums[i]))
            made = false;
        Post(post, kAdvanceBar, 0, {}, static_cast<int>((i + 1) * 100 / count));
    }
    Post(post, kHideBar);
    return made && !state.StopRequested();
}

} // namespace

int RescanBatchSize(std::size_t count)
{
    return static_cast<int>(std::clamp<std::size_t>(count / 100, 1, 500));
}

void ConvertCatalogueStep(DBWizardState& state, DBWizardCatalogue& catalogue, const DBWizardPoster& post)
{
    state.albums.clear();
    state.errorText.clear();
    state.result = 0;
    const std::map<UINT, int> lines = OptimiseLineMap(state);
    // A folder of this run's own: nothing that another run or user left is ever touched, and
    // the folder goes with everything in it when the step ends, whatever failed.
    ConversionFolder folder;
    PostLineOf(post, lines, IDS_STEP_CREATE_TEMPORARY, LineState::Current);
    const bool prepared = folder.Valid() && PrepareTemporaryCatalogue(state, catalogue, folder.Path());
    PostLineOf(post, lines, IDS_STEP_CREATE_TEMPORARY, prepared ? LineState::Done : LineState::Failed);

    int status = ConvertIntoTemporary(state, catalogue, post, lines, prepared);
    if (status == kOk && !state.StopRequested())
        status = ImportTemporary(state, catalogue, post, lines);

    PostLineOf(post, lines, IDS_STEP_DELETE_TEMPORARY, LineState::Current);
    const bool deleted = catalogue.DeleteTemporary() == kOk;
    PostLineOf(post, lines, IDS_STEP_DELETE_TEMPORARY, deleted || !prepared ? LineState::Done : LineState::Failed);

    if (status == kOk && state.rebuildThumbnails && !state.StopRequested() &&
        !RebuildScanned(state, catalogue, post, lines)) {
        // The records are in, but without a connection nothing more can be done with them.
        state.restartNeeded = true;
        state.result = 1;
        return;
    }
    if (status == kOk && state.optimise && !state.StopRequested()) {
        PostLineOf(post, lines, IDS_STEP_OPTIMISE_FILES, LineState::Current);
        ShowProgress(post, true);
        const int optimised = catalogue.Optimise(kAllStages);
        ShowProgress(post, false);
        PostLineOf(post, lines, IDS_STEP_OPTIMISE_FILES, optimised == kOk ? LineState::Done : LineState::Failed);
    }
    catalogue.Close();

    if (status == kOk) {
        PostLineOf(post, lines, IDS_STEP_CONVERT_ALBUMS, LineState::Current);
        const bool made = ConvertAlbums(state, catalogue, post);
        PostLineOf(post, lines, IDS_STEP_CONVERT_ALBUMS, made ? LineState::Done : LineState::Failed);
        // The program starts anew on the catalogue that now holds the earlier one's records.
        state.restartNeeded = true;
        return;
    }
    PostLineOf(post, lines, IDS_STEP_CONVERT_ALBUMS, LineState::Failed);
    if (status == 1063)
        state.errorText = DBWizardText(IDS_IMPORT_DISC_CATALOGUE);
    state.result = status == 1019 ? 2 : 1;
}
