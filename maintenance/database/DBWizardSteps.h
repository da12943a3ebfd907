#pragma once
// The database wizard's worker steps: export, import and optimise, each through the catalogue
// service's requests on one exclusive connection, reporting to the progress page by posted
// messages, and the rule by which the orphan check keeps or removes a record.
//
// Threads: the steps run on the wizard's worker thread; the catalogue's callbacks run on the
// service's threads, where they only post and record into the state.

#include "core/Collection.h"
#include "core/DBRecords.h"
#include "maintenance/database/DBWizard.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The messages the worker posts to the progress page.
enum : UINT {
    kLineOneCurrent = 1024, // 1024 + 3 (line - 1) current, + 1 done, + 2 failed, lines 1 to 6
    kLineSevenCurrent = 1052,
    kLineCurrentByIndex = 1044, // wparam: the 0-based line
    kLineDoneByIndex = 1045,
    kLineFailedByIndex = 1046,
    kSetStatusText = 1042,
    kAdvanceBar = 1043,
    kShowBar = 1047,
    kShowStatusText = 1048,
    kHideBar = 1049,
    kHideStatusText = 1050,
    kProgressTextAndPosition = 1051,
};
enum class LineState { Current = 0, Done = 1, Failed = 2 };
// The message of line (1-7) in that state.
UINT LineMessage(int line, LineState state);

struct DBWizardMessage {
    UINT message = 0;
    int wparam = 0;
    std::string text;
    int position = 0;
};
using DBWizardPoster = std::function<void(const DBWizardMessage&)>;

// One record of the orphan check.
struct OrphanCandidate {
    std::int64_t id = 0;
    std::string path;
    bool folder = false;
};

class PlugInManager;

// The catalogue as the steps use it. Each request answers its final status (513 for success)
// once it has ended.
class DBWizardCatalogue {
public:
    virtual ~DBWizardCatalogue() = default;
    virtual int OpenExclusive() = 0;
    virtual int OpenOptimised() = 0;
    virtual void Close() = 0;
    // format 1 a compressed copy into folder target, 0 an exchange document at target with
    // parts (1 categories, 2 keywords, 4 selected items).
    virtual int Export(int format, int selectionKind, int parts, const std::string& target, const std::int64_t* ids,
                       int count) = 0;
    virtual int Import(int format, const std::string& source, int argument) = 0;
    // The image-type map the next imports give new pictures their types by (none: no map). The
    // map stays the caller's and must outlive its use.
    virtual int SetImageTypeMap(const ImageTypeMap* map) = 0;
    virtual int Optimise(int stages) = 0;
    // The records of the orphan check.
    virtual int CheckOrphans(std::vector<OrphanCandidate>* records) = 0;
    virtual int RemoveOrphans(const std::vector<std::int64_t>& folders, const std::vector<std::int64_t>& pictures) = 0;
    // Free bytes on the volume of path, and the bytes of the catalogue's files.
    virtual std::uint64_t FreeBytes(const std::string& path) = 0;
    virtual std::uint64_t CatalogueBytes() = 0;

    // The conversion's temporary catalogue: made in folder, opened on a connection of its own,
    // filled from the earlier catalogue of kind (extended: the 5.x ExtendedDB folder, or empty),
    // imported into this catalogue's open connection (flags 2, or 6 with rebuilt thumbnails),
    // then deleted with its connection closed. The album files the conversion names are added
    // to albums. A catalogue that cannot convert answers 1059.
    virtual int CreateTemporary(const std::string& /*folder*/) { return 1059; }
    virtual int OpenTemporary() { return 1059; }
    virtual int ConvertIntoTemporary(int /*kind*/, const std::string& /*source*/, const std::string& /*extended*/,
                                     std::vector<std::string>* /*albums*/)
    {
        return 1059;
    }
    virtual int ImportTemporary(int /*flags*/) { return 1059; }
    virtual int DeleteTemporary() { return 1059; }

    // The conversion's tidying, on the temporary catalogue's connection or this catalogue's.
    // Statuses as above; a catalogue that cannot tidy answers 1059.
    enum class Side { Temporary, Current };
    virtual int FolderRoots(Side /*side*/, std::vector<CDBFolderRootRec>* /*roots*/) { return 1059; }
    // The root's own folder ("\" under it).
    virtual int RootFolderId(Side /*side*/, std::int64_t /*rootId*/, std::int64_t* /*folderId*/) { return 1059; }
    // The folder at path, relative to the root's system path.
    virtual int FolderIdOfPath(Side /*side*/, std::int64_t /*rootId*/, const std::string& /*path*/,
                               std::int64_t* /*folderId*/)
    {
        return 1059;
    }
    // Setting 0 and then 1 makes the catalogue drop what it holds below the folder.
    virtual int SetFolderExclusion(Side /*side*/, std::int64_t /*folderId*/, int /*excluded*/) { return 1059; }
    // The full paths of the root's topmost excluded folders.
    virtual int ExclusionPaths(Side /*side*/, std::int64_t /*rootId*/, std::vector<std::string>* /*paths*/)
    {
        return 1059;
    }
    // The catalogue's field id of the rating (0 when it has none).
    virtual std::int64_t RatingFieldId() { return 0; }
    virtual int AssetList(Side /*side*/, const std::vector<CDBQueryPhraseRec>& /*phrases*/, std::uint16_t /*flags*/,
                          std::vector<CDBAssetRec>* /*assets*/)
    {
        return 1059;
    }
    // Writes the fields of the record's modified mask.
    virtual int EditAsset(Side /*side*/, CDBAssetRec* /*record*/) { return 1059; }

    // The rebuild after a conversion: this catalogue's list of assets to scan again, and the scan
    // of some of them (thumbnails and picture facts, as the file list's options ask) through
    // ordinary connections, waited for. The plug-ins whose fault dialogs a long unattended scan
    // keeps quiet; none when there are none.
    virtual int RescanIds(std::vector<std::int64_t>* /*ids*/) { return 1059; }
    virtual int ScanAssets(const std::int64_t* /*ids*/, int /*count*/) { return 1059; }
    virtual PlugInManager* ScanPlugIns() { return nullptr; }
    // An album file of the earlier program becomes an album of this catalogue; false when it
    // could not be read or made.
    virtual bool MakeAlbum(const std::string& /*listFile*/) { return false; }
};

class CDBCommunicationLayer;
// The catalogue service's requests for the state's catalogue through layer, posting progress with
// poster. Each request queues, waits for its final callback and answers its status.
std::unique_ptr<DBWizardCatalogue> MakeServiceCatalogue(DBWizardState& state, DBWizardPoster poster,
                                                        CDBCommunicationLayer& layer);

// The orphan rule: a record whose path exists is no orphan; neither is one inside an archive
// (isArchiveMember) nor one on a volume that is not mounted now (a card or share that is
// absent is no reason to forget what the catalogue knows of it). mountBases are the folders
// under which media are mounted.
struct OrphanRule {
    std::vector<std::string> mountBases{"/media/", "/run/media/", "/mnt/"};
    std::function<bool(const std::string&)> isArchiveMember;
    bool IsOrphan(const OrphanCandidate& record) const;
};

// Every extension of every format of the decoder plug-ins, upper case, with the format's code;
// an extension that two formats list keeps the first. Empty without a manager.
void BuildImageTypeMap(PlugInManager* plugIns, ImageTypeMap& map);

// 1, or 0 when the destination lacks space (the page then offers Back).
int ExportCatalogueStep(DBWizardState& state, DBWizardCatalogue& catalogue, const DBWizardPoster& post);
void ImportCatalogueStep(DBWizardState& state, DBWizardCatalogue& catalogue, const DBWizardPoster& post);
void OptimizeCatalogueStep(DBWizardState& state, DBWizardCatalogue& catalogue, const DBWizardPoster& post,
                           const OrphanRule& rule);

// Mode 4: converts state.foundPaths[state.conversionKind] into a temporary catalogue in a folder
// made for this run, tidies it (removable media's contents and folder ratings dropped), imports
// it into the catalogue (the contents of excluded folders dropped again) and deletes it; then,
// as asked, rescans what the import marked, optimises, and makes albums of the album files the
// conversion named. The temporary folder is gone when the step returns, whatever failed. Sets
// state.result and state.errorText.
void ConvertCatalogueStep(DBWizardState& state, DBWizardCatalogue& catalogue, const DBWizardPoster& post);
// Makes the temporary catalogue in folder and settles the source: a 5.x source without its
// "ExtendedDB" folder converts as kind 1. Fills state.conversionIds from the window's catalogue
// (state.context; zeroed without one), for a 5.x source with the "Other" top category of the
// temporary catalogue (made there when missing), and for kinds 1 and 2 puts the decoders'
// image types into the temporary catalogue. False when the catalogue could not be made.
bool PrepareTemporaryCatalogue(DBWizardState& state, DBWizardCatalogue& catalogue, const std::string& folder);

// How many ids of a rescan list of count go to the scan at a time: a hundredth, 1 to 500.
int RescanBatchSize(std::size_t count);

// The step lines of the progress page by mode: their string ids, top down.
std::vector<UINT> ProgressLines(const DBWizardState& state);
