// The steps' catalogue over the catalogue service: an exclusive or optimised connection on the
// state's catalogue, and the long requests queued on it, each waited for until its final
// callback. The callbacks run on the service's threads: they only post to the page and record
// into the state, and they cancel the job once the wizard is closing. The conversion's rescan
// and albums go through the window's data-manager context (the state's), on ordinary
// connections.
#include "maintenance/database/DBWizardSteps.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "datamanager/BrowseAndScanManager.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "model/Category.h"
#include "model/FolderFactory.h"
#include "platform/files/Volumes.h"
#include "platform/shell/Shell.h"

#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

namespace {

// How a request's reports reach the page: as they come, as the stages of the optimise mode's
// own lines, or as one line's bar shared by the three stages (within an import).
enum class Reports { Plain, OptimiseLines, StagedBar };

struct Request {
    DBWizardState& state;
    const DBWizardPoster& post;
    std::vector<OrphanCandidate>* orphans = nullptr;
    Reports reports = Reports::Plain;
    char stage = 0;
};

int Answer(Request& request)
{
    return request.state.StopRequested() ? 1 : 0;
}

// The text after the report's last comma, which is what the page shows.
std::string MessageOf(const char* text)
{
    const std::string report = text ? text : "";
    const std::size_t comma = report.rfind(',');
    return comma == std::string::npos ? report : report.substr(comma + 1);
}

void PostTo(Request& request, UINT message, int wparam = 0)
{
    if (request.post)
        request.post({message, wparam, {}, 0});
}

// The optimisation's report begins with its stage digit: each new stage ends the line of the
// one before and makes its own line current.
void FollowStage(Request& request, char stage, int status)
{
    if (stage == request.stage)
        return;
    request.stage = stage;
    int line = 0;
    std::map<UINT, int> lines;
    for (UINT id : ProgressLines(request.state))
        lines[id] = line++;
    const auto mark = [&](UINT id, LineState state) {
        const auto found = lines.find(id);
        if (found != lines.end())
            PostTo(request, kLineCurrentByIndex + static_cast<UINT>(state), found->second);
    };
    const LineState ended = status == kDBWizardSuccess ? LineState::Done : LineState::Failed;
    switch (stage) {
    case '1':
        PostTo(request, kShowStatusText);
        mark(6150, LineState::Current);
        break;
    case '2':
        mark(6150, ended);
        mark(6151, LineState::Current);
        break;
    case '3':
        mark(6151, ended);
        mark(6321, LineState::Current);
        break;
    default:
        PostTo(request, kHideStatusText);
        mark(6321, ended);
        PostTo(request, kHideBar);
        return;
    }
    PostTo(request, kShowBar);
}

int StagedPosition(char stage, int percent)
{
    switch (stage) {
    case '1':
        return percent / 3;
    case '2':
        return percent / 3 + 33;
    case '3':
        return percent / 3 + 67;
    default:
        return 0;
    }
}

int TextCallback(void* user, const AsyncStatusRecord* status, const char* text, int done)
{
    auto& request = *static_cast<Request*>(user);
    const char stage = text && *text ? text[0] : 0;
    if (request.reports == Reports::OptimiseLines && stage)
        FollowStage(request, stage, status->status);
    if (status->status == kDBWizardSuccess) {
        const int position =
            request.reports == Reports::StagedBar ? StagedPosition(stage, status->progress) : status->progress;
        if (request.post)
            request.post({kProgressTextAndPosition, 0, MessageOf(text), position});
    } else {
        request.state.RecordStatus(status->status);
    }
    // The worker goes on once released, and the request on its stack goes with it: the final
    // call, which the service always makes, is the only one that releases, and the last use.
    const int answer = Answer(request);
    if (done)
        request.state.ReleaseRequest();
    return answer;
}

int OrphanCallback(void* user, const AsyncStatusRecord* status, ResultArray<CDBOrphanAssetCheckRec>* records, int count,
                   int done)
{
    auto& request = *static_cast<Request*>(user);
    if (status->status != kDBWizardSuccess)
        request.state.RecordStatus(status->status);
    if (records && request.orphans) {
        for (int i = 0; i < count && i < records->Count(); ++i) {
            const CDBOrphanAssetCheckRec& record = records->Data()[i];
            request.orphans->push_back({record.assetId, record.fullPath, record.folderFlag != 0});
        }
    }
    // The worker goes on once released, and the request on its stack goes with it: the final
    // call, which the service always makes, is the only one that releases, and the last use.
    const int answer = Answer(request);
    if (done)
        request.state.ReleaseRequest();
    return answer;
}

// The conversion's reports: album files with a count, texts for the page, otherwise positions.
struct ConversionRequest {
    DBWizardState& state;
    const DBWizardPoster& post;
    std::vector<std::string>* albums = nullptr;
};

int ConversionCallback(void* user, const AsyncStatusRecord* status, ResultArray<std::string>* texts, int count,
                       const char* text, int done)
{
    auto& request = *static_cast<ConversionRequest*>(user);
    if (status->status != kDBWizardSuccess)
        request.state.RecordStatus(status->status);
    if (texts && count > 0 && request.albums) {
        for (int i = 0; i < count && i < texts->Count(); ++i)
            request.albums->push_back(texts->Data()[i]);
    }
    if (status->status == kDBWizardSuccess && request.post) {
        if (text && *text)
            request.post({kProgressTextAndPosition, 0, MessageOf(text), status->progress});
        else
            request.post({kAdvanceBar, 0, {}, status->progress});
    }
    // The final call is the last use of the request on the worker's stack.
    const int answer = request.state.StopRequested() ? 1 : 0;
    if (done)
        request.state.ReleaseRequest();
    return answer;
}

class ServiceCatalogue : public DBWizardCatalogue {
public:
    ServiceCatalogue(DBWizardState& state, DBWizardPoster post, CDBCommunicationLayer& layer)
        : state_(state), post_(std::move(post)), layer_(layer), db_(state.catalogueFolder, &layer.GetProtocols())
    {
    }
    ~ServiceCatalogue() override
    {
        Close();
        DeleteTemporary();
    }

    int OpenExclusive() override { return Open(false); }
    int OpenOptimised() override { return Open(true); }
    void Close() override
    {
        if (ticket_ == 0)
            return;
        if (optimised_)
            layer_.CloseOptimizedConnection(&db_);
        else
            layer_.CloseExclusiveConnection(&db_);
        ticket_ = 0;
        db_.SetConnectionMode(0);
    }
    int Export(int format, int selectionKind, int parts, const std::string& target, const std::int64_t* ids,
               int count) override
    {
        const std::string partsText = std::to_string(parts);
        const std::string documents = shell::GetSpecialFolder(shell::SpecialFolder::Documents);
        const std::string desktop = shell::GetSpecialFolder(shell::SpecialFolder::Desktop);
        return Run([&](Request& request, CLocalDatabase* handle) {
            return layer_.AsyncExportCatalog(handle, &TextCallback, &request, target.c_str(), selectionKind, format,
                                             partsText.c_str(), ids, count, documents.c_str(), desktop.c_str());
        });
    }
    int Import(int format, const std::string& source, int argument) override
    {
        return Run([&](Request& request, CLocalDatabase* handle) {
            return layer_.AsyncImportCatalog(handle, &TextCallback, &request, source.c_str(), "", format, argument,
                                             "", "");
        });
    }
    int SetImageTypeMap(const ImageTypeMap* map) override { return layer_.SetImageTypeMap(&db_, map); }
    int Optimise(int stages) override
    {
        return Run([&](Request& request, CLocalDatabase* handle) {
            request.reports = state_.mode == kDBWizardOptimise ? Reports::OptimiseLines : Reports::StagedBar;
            return layer_.AsyncOptimizeDB(handle, &TextCallback, &request, stages);
        });
    }
    int CheckOrphans(std::vector<OrphanCandidate>* records) override
    {
        return Run([&](Request& request, CLocalDatabase* handle) {
            request.orphans = records;
            return layer_.AsyncGetOrphanAssetCheckRecMap(handle, &OrphanCallback, &request);
        });
    }
    int RemoveOrphans(const std::vector<std::int64_t>& folders, const std::vector<std::int64_t>& pictures) override
    {
        return layer_.RemoveOrphans(&db_, pictures.data(), static_cast<std::int32_t>(pictures.size()), folders.data(),
                                    static_cast<std::int32_t>(folders.size()));
    }
    std::uint64_t FreeBytes(const std::string& path) override
    {
        std::string probe = path;
        std::error_code ec;
        while (!probe.empty() && !std::filesystem::exists(probe, ec))
            probe = std::filesystem::path(probe).parent_path().string();
        std::uint64_t available = 0;
        std::uint64_t total = 0;
        return files::GetDiskSpace(probe.empty() ? "/" : probe, &available, &total) == 0 ? available : 0;
    }
    std::uint64_t CatalogueBytes() override
    {
        std::uint64_t bytes = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(state_.catalogueFolder, ec)) {
            std::error_code sizeError;
            if (entry.is_regular_file(sizeError))
                bytes += entry.file_size(sizeError);
        }
        return bytes;
    }

    int CreateTemporary(const std::string& folder) override
    {
        DeleteTemporary();
        temporary_ = std::make_unique<CLocalDatabase>(folder, &layer_.GetProtocols());
        temporaryFolder_ = folder;
        return layer_.CreateCatalog(temporary_.get());
    }
    int OpenTemporary() override
    {
        if (!temporary_)
            return 1059;
        int ticket = 0;
        const int status = layer_.OpenExclusiveConnection(temporary_.get(), &ticket);
        if (status == kDBWizardSuccess) {
            temporaryTicket_ = ticket;
            temporary_->SetConnectionMode(ticket);
        }
        return status;
    }
    int ConvertIntoTemporary(int kind, const std::string& source, const std::string& extended,
                             std::vector<std::string>* albums) override
    {
        if (!temporary_ || temporaryTicket_ == 0 || state_.StopRequested())
            return 1059;
        // The converters store the old values into the fields this record names; a zeroed
        // record (no window's catalogue to ask) lets them find the catalogue's own fields.
        ConversionRequest request{state_, post_, albums};
        state_.BeginRequest();
        // The service deletes the handle once it has taken the request; a refused one is ours.
        auto db = std::make_unique<CLocalDatabase>(temporaryFolder_, &layer_.GetProtocols());
        db->SetConnectionMode(temporaryTicket_);
        if (layer_.AsyncConvertDatabase(db.get(), &ConversionCallback, &request, kind, source.c_str(),
                                        &state_.conversionIds,
                                        extended.empty() ? nullptr : extended.c_str()) != kDBWizardSuccess)
            return 1059;
        db.release();
        return state_.WaitForRequest();
    }
    int ImportTemporary(int flags) override
    {
        if (temporaryFolder_.empty() || ticket_ == 0)
            return 1059;
        // The import reads the temporary catalogue through a connection of its own, which the
        // exclusive one would keep out; the deletion opens that one again.
        CloseTemporary();
        return Run([&](Request& request, CLocalDatabase* handle) {
            return layer_.AsyncImportCatalogFromConnection(handle, &TextCallback, &request, flags,
                                                           temporaryFolder_.c_str());
        });
    }
    int DeleteTemporary() override
    {
        if (!temporary_)
            return 1059;
        // Only an exclusive connection may delete a catalogue.
        int status = temporaryTicket_ != 0 ? kDBWizardSuccess : OpenTemporary();
        if (status == kDBWizardSuccess)
            status = layer_.DeleteCatalog(temporary_.get());
        CloseTemporary();
        temporary_.reset();
        temporaryFolder_.clear();
        return status;
    }

    int FolderRoots(Side side, std::vector<CDBFolderRootRec>* roots) override
    {
        CLocalDatabase* db = Handle(side);
        if (!db || !roots)
            return 1059;
        ResultArray<CDBFolderRootRec> found;
        const int status = layer_.GetFolderRootList(db, &found);
        roots->assign(found.begin(), found.end());
        return status;
    }
    int RootFolderId(Side side, std::int64_t rootId, std::int64_t* folderId) override
    {
        CLocalDatabase* db = Handle(side);
        if (!db || !folderId)
            return 1059;
        CDBFolderRec folder;
        int created = 0;
        const int status = layer_.GetFolderInfoByParent(db, rootId, 0, "\\", 0, 0, &created, &folder);
        *folderId = folder.folderId;
        return status;
    }
    int FolderIdOfPath(Side side, std::int64_t rootId, const std::string& path, std::int64_t* folderId) override
    {
        CLocalDatabase* db = Handle(side);
        if (!db || !folderId)
            return 1059;
        int created = 0;
        return layer_.GetFolderID(db, rootId, path.c_str(), 0, 0, &created, folderId);
    }
    int SetFolderExclusion(Side side, std::int64_t folderId, int excluded) override
    {
        CLocalDatabase* db = Handle(side);
        return db ? layer_.SetFolderExclusionState(db, folderId, excluded) : 1059;
    }
    int ExclusionPaths(Side side, std::int64_t rootId, std::vector<std::string>* paths) override
    {
        CLocalDatabase* db = Handle(side);
        return db && paths ? layer_.GetExclusionPaths(db, rootId, paths) : 1059;
    }
    std::int64_t RatingFieldId() override
    {
        constexpr int kRatingTag = 21;
        std::int64_t id = 0;
        if (DataManager::CMetadataManager* metadata = Context() ? Context()->GetMetadataManager() : nullptr)
            metadata->GetDatabaseFieldID(kRatingTag, &id);
        return id;
    }
    int AssetList(Side side, const std::vector<CDBQueryPhraseRec>& phrases, std::uint16_t flags,
                  std::vector<CDBAssetRec>* assets) override
    {
        CLocalDatabase* db = Handle(side);
        if (!db || !assets)
            return 1059;
        AssetListCriteria criteria;
        criteria.phrases = phrases.data();
        criteria.phraseCount = static_cast<std::int32_t>(phrases.size());
        criteria.queryFlags = flags;
        CollectionClass<CDBAssetRec> records(true);
        const int status = layer_.GetAssetList(db, &criteria, &records);
        for (std::int32_t i = 0; i < records.GetCount(); ++i)
            assets->push_back(*records.GetAt(i));
        return status;
    }
    int EditAsset(Side side, CDBAssetRec* record) override
    {
        CLocalDatabase* db = Handle(side);
        return db && record ? layer_.EditAsset(db, record) : 1059;
    }
    int RescanIds(std::vector<std::int64_t>* ids) override
    {
        if (ticket_ == 0 || !ids)
            return 1059;
        std::unique_ptr<Int64IdList> list;
        const int status = layer_.GetReScanVector(&db_, &list);
        if (list && list->Count() > 0)
            ids->assign(list->Data(), list->Data() + list->Count());
        return status;
    }
    int ScanAssets(const std::int64_t* ids, int count) override
    {
        DataManager::CDataManagerContext* context = Context();
        DataManager::CBrowseAndScanManager* scanner = context ? context->GetBrowseAndScanManager() : nullptr;
        if (!scanner)
            return 1059;
        const DataManager::CScanParam scan = RebuildScan(*context);
        // Closing the wizard stops the batch at its next picture, not after all of it.
        return scanner->ScanAssetIds(ids, count, &scan, nullptr, state_.StopObject()) ? kDBWizardSuccess : 1059;
    }
    PlugInManager* ScanPlugIns() override { return GetFolderModelPlugIns().GetManager(); }
    bool MakeAlbum(const std::string& listFile) override
    {
        if (!state_.context)
            return false;
        // The step runs on the wizard's worker: the album is made through a tree of its own,
        // never the one the windows show, which the restart after the conversion reads anew.
        std::unique_ptr<CCategoryTree> tree(state_.context->GetCategoryManager()->LoadCategoryTree(1));
        return tree && LoadFileListText(state_.context, listFile, tree.get()) != nullptr;
    }

private:
    DataManager::CDataManagerContext* Context() const
    {
        return dynamic_cast<DataManager::CDataManagerContext*>(state_.context);
    }
    // The rebuild makes thumbnails and reads the pictures' facts, embedded thumbnails and
    // catalogue dates as the file list's options say.
    static DataManager::CScanParam RebuildScan(DataManager::CDataManagerContext& context)
    {
        DataManager::CScanParam scan;
        scan.readMetadata = 1;
        scan.makeThumbnails = 1;
        auto* access = dynamic_cast<DataManager::CDBFSAccess*>(context.GetDBFSAccess());
        if (COptions* options = access ? access->GetOptions() : nullptr) {
            LockHolder<CFileListOptions> fileList(options->GetFileListOptions());
            if (CFileListOptions* area = fileList.Get()) {
                scan.useEmbeddedThumbnails = area->useEmbeddedThumbnails;
                scan.dateMode = area->dateCatMode;
                if (scan.dateMode == 3)
                    scan.fixedDate = area->catSpecificDateTime;
            }
        }
        return scan;
    }
    // The connection of that side, or null when it is not open.
    CLocalDatabase* Handle(Side side)
    {
        if (side == Side::Temporary)
            return temporary_ && temporaryTicket_ != 0 ? temporary_.get() : nullptr;
        return ticket_ != 0 ? &db_ : nullptr;
    }
    void CloseTemporary()
    {
        if (temporaryTicket_ == 0)
            return;
        layer_.CloseExclusiveConnection(temporary_.get());
        temporary_->SetConnectionMode(0);
        temporaryTicket_ = 0;
    }
    int Open(bool optimised)
    {
        Close();
        int ticket = 0;
        const int status = optimised ? layer_.OpenOptimizedConnection(&db_, 1, &ticket)
                                     : layer_.OpenExclusiveConnection(&db_, &ticket);
        if (status != kDBWizardSuccess)
            return status;
        ticket_ = ticket;
        optimised_ = optimised;
        db_.SetConnectionMode(ticket);
        return status;
    }
    template <class Queue> int Run(Queue queue)
    {
        if (state_.StopRequested())
            return 1059;
        Request request{state_, post_};
        state_.BeginRequest();
        // A handle on the connection's ticket: the service deletes it once it has taken the
        // request; a refused request leaves it with us.
        auto handle = std::make_unique<CLocalDatabase>(state_.catalogueFolder, &layer_.GetProtocols());
        handle->SetConnectionMode(ticket_);
        // A request that was not queued has no callback to wait for.
        if (queue(request, handle.get()) != kDBWizardSuccess)
            return 1059;
        handle.release();
        return state_.WaitForRequest();
    }
    DBWizardState& state_;
    DBWizardPoster post_;
    CDBCommunicationLayer& layer_;
    CLocalDatabase db_;
    int ticket_ = 0;
    bool optimised_ = false;
    std::unique_ptr<CLocalDatabase> temporary_;
    std::string temporaryFolder_;
    int temporaryTicket_ = 0;
};

} // namespace

std::unique_ptr<DBWizardCatalogue> MakeServiceCatalogue(DBWizardState& state, DBWizardPoster poster,
                                                        CDBCommunicationLayer& layer)
{
    return std::make_unique<ServiceCatalogue>(state, std::move(poster), layer);
}
