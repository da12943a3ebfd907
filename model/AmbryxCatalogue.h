#pragma once
// Cataloguing discs: the pictures of a DiscIndex become catalogue entries below a disc's
// folder root, so that the disc can be browsed offline (AmbryxFolder.h). The index comes from
// a disc in a drive or from an index file written elsewhere (ImportAmbryxIndex); an Ambryx can
// be renamed and deleted with all its catalogue information.
//
// Record paths come from index files: a record whose path, below the disc root, holds an empty,
// "." or ".." component, or that is rooted where no root belongs, is left out rather than made
// a catalogue path.
//
// Threads: the user-interface thread (message boxes and the progress dialog).

#include "core/Handles.h"
#include "model/DirEntry.h"
#include "model/DiscIndex.h"
#include "model/DiscSources.h"
#include "platform/ui/Dialogs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Ambryx;
class CDataManagerContext;
class CVirtualFolder;
class IBrowser;
class ProgressDialog;
struct FileOperationRequest;

enum : UINT {
    IDS_AMBRYX_ALREADY_CATALOGUED = 809, // file name
    IDS_IMPORT_AMBRYX_CAPTION = 824,
    IDS_READING_FILE_INFO = 831,
    IDS_ADDING_FILE_INFO = 834,
    IDS_UPDATE_AMBRYX = 835,
    IDS_UPDATING_FILE_INFO = 836,
    IDS_AMBRYX_NOT_ADDED = 837,
    IDS_FILE_DETAIL = 838, // path
    IDS_AMBRYX_NAME_CHARACTERS = 55,
    IDS_ERROR_CAPTION = 1100,
    IDS_DDF_READ_ERROR = 1195,
    IDS_AMBRYX_NAME_LENGTH = 1200,
    IDS_NEW_AMBRYX = 1203,
    IDS_SEARCHING_AMBRYX = 1204,
    IDS_ADDING_AMBRYX = 1205,
    IDS_DISC_READ_ERROR = 1208,
    IDS_NO_PICTURES_SELECTED = 1209,
    IDS_DISC_NOT_READY = 1210,
    IDS_DISC_ALREADY_CATALOGUED = 1525,
    IDS_AMBRYX_NAME_NOT_UNIQUE = 1387,
    IDS_AMBRYX_RENAME_FAILED = 1388,
    IDS_AMBRYX_FILE_TYPE = 1523,
};

// The naming dialog of a new disc and the chooser among several discs.
enum : UINT {
    IDD_NEW_DISC = 234,
    IDC_NEW_DISC_TITLE = 3821,
    IDC_NEW_DISC_SERIAL = 3773,
    IDD_AMBRYX_CHOOSER = 10416,
    IDC_AMBRYX_DRIVES = 10389,
};

// The longest Ambryx name, in bytes, and the characters a name may not hold.
constexpr std::size_t kMaxAmbryxName = 78;
inline constexpr const char* kAmbryxNameForbidden = "\\/:*?\"<>|";

// Appends "_2" to the name while it equals any of the names (exact compare), looking again
// after each suffix, so that the result equals none of them.
void MakeUniqueAmbryxName(std::string* name, const std::vector<std::string>& names);

// 0 for a name the naming dialog accepts (1 to 78 bytes once trimmed of white space, none of
// the forbidden characters), else the string id of the message that refuses it.
UINT CheckAmbryxName(const std::string& name);

// Adds the folder root of a disc: root path "Ambryx\" + name, the name as NAME and SYS_PATH,
// the serial text as DISC_ID and type "Ambryx".
bool AddAmbryxRoot(const std::string& serialText, const std::string& name, std::int64_t* rootId,
                   CDataManagerContext* context);

// A serial text in the form FormatVolumeSerial writes: "A1B2-C3D" becomes "0A1B-2C3D".
std::string NormaliseSerialText(const std::string& serialText);

// Where a record lies in the catalogue: the entry path ("Disc/DCIM/a.jpg"), the catalogue
// folder path ("\DCIM", "\" for the disc root) and the file name. False for a record path
// that is not a plain relative path below the disc root.
struct DiscCataloguePlace {
    std::string entryPath;
    std::string folderPath;
    std::string fileName;
};
bool SplitCataloguePath(const PictItem& record, const DiscIndexHeader& header, const std::string& discName,
                        DiscCataloguePlace* place);

// Makes an entry of every record of the index (in order) below the disc's top folder, with
// its fields and thumbnail: from the disc when one is given, else from the record and the
// index's thumbnail store. Stops when the progress dialog is cancelled. 1 when, without a
// disc, some record had no thumbnail; else 0.
int CatalogueDiscPictures(const std::string& discName, std::int64_t rootId, DiscIndex* index, Ambryx* disc,
                          CDataManagerContext* context, RefCountPtr<CVirtualFolder> topFolder,
                          ProgressDialog* progress);

// Imports the pictures an index file lists as a new Ambryx; the entry of its top folder, or
// an empty handle after telling the user why. thumbnailsMissing, when given, is set to 1 when
// some picture got no thumbnail.
DirEntryRefCountPtr ImportAmbryxIndex(IBrowser* browser, const std::string& indexPath, ProgressDialog* progress,
                                      int* thumbnailsMissing);

// Renames the Ambryx of the top-folder entry to request->text: 1, or 0 when refused (an
// unacceptable or existing name, compared without case; the user is told) or the catalogue
// failed. The disc's folders and pictures keep their ids.
int RenameAmbryx(const DirEntryRefCountPtr& entry, FileOperationRequest* request, CDataManagerContext* context);

// Deletes the Ambryx of that name with all its catalogue information.
bool DeleteAmbryx(const std::string& name, CDataManagerContext* context);

// ---- New Ambryx and Update Ambryx: a disc in a drive is located, described, named, its
// folders chosen and its pictures catalogued below its folder root.

// What cataloguing a disc asks of the browser's panes and dialogs, which give theirs with
// SetAmbryxServices. Without them no folder of a disc is found or chosen, and no description
// is read.
class AmbryxServices {
public:
    virtual ~AmbryxServices() = default;
    // Appends every sub-folder below the path (the path as their parent path, parentIndex as
    // their parent), recursively; true when a picture lies in the path or below it, and each
    // sub-folder that holds one gets has-pictures.
    virtual bool EnumerateImageFolders(const std::string& path, Table<ImageFolder>* folders, std::int32_t parentIndex)
    {
        return false;
    }
    // Lists the selected folders, and marks them, their ancestors and the disc root as
    // in-catalogue (clearing the flag of the others); the number listed.
    virtual int CountSelectedFolders(std::vector<std::int32_t>* selected, DiscIndex* index) { return 0; }
    // The folder chooser: the user sets and clears the folders' selected flags; true for OK.
    virtual bool SpecifyFolders(HWND owner, DiscIndex* index) { return false; }
    // Reads the description files of the folders (the drive root itself, or paths below it)
    // into the entries under the disc's name; honours the progress dialog's cancel.
    virtual void ImportDescriptions(CDataManagerContext* context, HWND owner, const std::vector<std::string>& folders,
                                    const std::string& discName, const std::string& driveRoot, ProgressDialog* progress)
    {
    }
};
// The services in force; SetAmbryxServices(nullptr) goes back to none.
AmbryxServices& GetAmbryxServices();
void SetAmbryxServices(AmbryxServices* services);

// New Ambryx on the disc at the drive root (any drive when empty): the entry of the disc's
// top folder, or an empty handle on failure or cancel (nothing of the disc is left then).
// catalogueImported, when given, tells whether the disc's own catalogue was imported.
DirEntryRefCountPtr NewAmbryx(IBrowser* browser, const std::string& driveRoot, int* catalogueImported);
// Update Ambryx on the disc in a drive: new pictures are added, the pictures of the folders
// the user deselected are removed.
DirEntryRefCountPtr UpdateAmbryx(IBrowser* browser);

// Finds a ready disc: at the drive root when given, else in the drives (asking which when
// several hold one); asks to retry while none is ready. True when *disc holds an open disc.
bool LocateDisc(std::unique_ptr<Ambryx>* disc, std::string* driveRoot, ProgressDialog* progress, HWND owner,
                UINT caption);

// Fill the index of a new (or a catalogued) disc; true when cataloguing can go on. The new
// disc's root is added (rootId) once its pictures are listed, unless its own catalogue was
// imported; the catalogued disc's root is found by its serial, its title becomes the root's
// name, and the folders the user deselected go to the removal list.
bool BuildNewDiscIndex(Ambryx* disc, DiscProgressCallback callback, ProgressDialog* progress, int* catalogueImported,
                       std::int64_t* rootId, const std::string& driveRoot, IBrowser* browser, DiscIndex* index);
bool BuildUpdateDiscIndex(Ambryx* disc, DiscProgressCallback callback, ProgressDialog* progress, std::int64_t* rootId,
                          const std::string& driveRoot, IBrowser* browser, std::vector<std::int32_t>* removals,
                          DiscIndex* index);

// Lists the highest folder from i up whose parent is not in the catalogue any more (once).
void AddTopDeselectedFolder(std::int32_t i, const DiscIndex& index, std::vector<std::int32_t>* removals);
// Takes the listed folders out of the catalogue: a folder that stays in the catalogue (a
// selected folder lies below it) loses its own pictures, any other is removed whole.
void RemoveDeselectedFolders(const std::vector<std::int32_t>& removals, std::int64_t rootId, DiscIndex* index,
                             CDataManagerContext* context, RefCountPtr<CVirtualFolder> topFolder, IBrowser* browser);
// Reads the descriptions of the selected folders that hold pictures into the disc's entries.
void ImportDiscDescriptions(IBrowser* browser, DiscIndex* index, const std::string& discName,
                            ProgressDialog* progress);

// The folder objects from the top folder down to the catalogue folder path ("\a\b"); the deepest.
RefCountPtr<CVirtualFolder> CreateFolderChain(RefCountPtr<CVirtualFolder> topFolder, const std::string& folderPath,
                                              CDataManagerContext* context);

// The naming dialog (template 234); its parameter is a NewDiscRequest. OK stores the title
// in the index's header once the naming rules accept it.
struct NewDiscRequest {
    DiscIndex* index;
    std::string label;
};
std::intptr_t NewDiscDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The chooser among the drives that hold a disc (template 10416). It lists the roots whose
// volume can be read, as "label (root)", and answers the chosen one from its own list, so
// that a root it left out never shifts the choice.
class CMultipleCDAmbryxChooserDialog : public DialogBase {
public:
    CMultipleCDAmbryxChooserDialog(const std::vector<std::string>& roots, QWidget* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The index in the combo box (-1 before OK), and the root it stands for ("" for none).
    int GetChosenIndex() const { return chosen_; }
    std::string GetChosenRoot() const;

private:
    void DoDataExchange(bool save);

    std::vector<std::string> roots_;
    std::vector<std::string> listed_;
    int chosen_ = -1;
};
