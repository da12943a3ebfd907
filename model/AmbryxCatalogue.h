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

#include <cstdint>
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
    IDS_UPDATE_AMBRYX = 835,
    IDS_FILE_DETAIL = 838, // path
    IDS_AMBRYX_NAME_CHARACTERS = 55,
    IDS_ERROR_CAPTION = 1100,
    IDS_DDF_READ_ERROR = 1195,
    IDS_AMBRYX_NAME_LENGTH = 1200,
    IDS_NEW_AMBRYX = 1203,
    IDS_AMBRYX_NAME_NOT_UNIQUE = 1387,
    IDS_AMBRYX_RENAME_FAILED = 1388,
    IDS_AMBRYX_FILE_TYPE = 1523,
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
