#pragma once
// ShareModel: how the sharing commands, dialogs and wizard create, find, change and remove the
// shares of folders and categories. A share is a ShareDefinition record of the catalogue, which
// the photo-sharing server publishes, and a link on the shared item's side: the folder's or the
// category's record carries the share's id (0 when not shared), and the folder object caches it.
// The model writes the record and the link together: the record first, then the link (a link
// that cannot be written takes the new record away again); on removal the link is cleared first,
// and a link that cannot be cleared keeps the record.
//
// Folders are found in the catalogue as the folder model finds them: below the folder root of
// the mount point (or network server) that holds the path. A path whose root the catalogue does
// not hold has no share.
//
// A model is made on the stack for one command; it holds the window's context and its catalogue
// access, owns nothing, and reports every catalogue failure as false or an empty text.
//
// Threads: the user-interface thread; the catalogue service serialises the catalogue work.

#include "core/Collection.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <string>

namespace DataManager {
class CDataManagerContext;
class CDBFSAccess;
} // namespace DataManager

class ShareModel {
public:
    // A null context gives a model that finds nothing.
    explicit ShareModel(DataManager::CDataManagerContext* context);

    // The catalogue's folder root of the path's mount point (SYS_PATH compared exactly, as paths
    // are); 0 when none.
    std::int64_t FindRootID(const std::string& path);
    bool IsFolderShared(const std::string& path);
    // Outputs are written only when the folder is shared. Missing folder records along the path
    // are added to the catalogue.
    bool GetFolderShare(const std::string& path, std::int64_t* folderId, std::int64_t* shareId);
    // Adds the record as a folder share (it gets its id) and links the folder to it; false,
    // adding nothing, when the folder is shared already.
    bool AddFolderShare(CDBShareDefinitionRec& record, const std::string& path);

    bool IsCategoryShared(std::int64_t categoryId);
    bool GetCategoryShareID(std::int64_t categoryId, std::int64_t* shareId);
    // Adds the record as a category share and links the category to it. A category that is
    // shared already is not refused here (the callers do): it then points to the newer share.
    bool AddCategoryShare(CDBShareDefinitionRec& record, std::int64_t categoryId);

    // Unlinks the shared item, then deletes the share. A folder share whose folder record is
    // gone is deleted all the same.
    bool RemoveShare(std::int64_t shareId);
    bool GetShareList(CollectionClass<CDBShareDefinitionRec>* shares);
    // Fails when the record changed in the catalogue since it was read (its time stamp).
    bool UpdateShare(CDBShareDefinitionRec& record);
    bool GetSharedFolderID(std::int64_t shareId, std::int64_t* folderId);
    bool GetSharedCategoryID(std::int64_t shareId, std::int64_t* categoryId);
    // The shared folder's path (ending with '/'), empty when it cannot be found.
    std::string GetFolderShareLocation(const CDBShareDefinitionRec& record);
    // The shared category's name, empty when it cannot be found.
    std::string GetCategoryShareLocation(const CDBShareDefinitionRec& record);

private:
    // The folder's catalogue record; false for a path without catalogued root.
    bool LookUpFolder(const std::string& path, bool addMissing, CDBFolderRec* folder);
    // Puts the id into the cache of the folder object of the path.
    void CacheShareId(const std::string& path, std::int64_t shareId);
    // Adds the record, making sure that a failed add deletes only what it made.
    bool AddDefinition(CDBShareDefinitionRec& record, std::int32_t shareType);
    bool RemoveFolderShare(std::int64_t shareId, std::int64_t folderId);
    bool RemoveCategoryShare(std::int64_t shareId, std::int64_t categoryId);

    DataManager::CDataManagerContext* context_;
    DataManager::CDBFSAccess* access_;
};

// A new folder share: share type 1, name and page title the folder's own name (empty for the
// root folder of a mount point), no password, recursive, full-resolution downloads.
void InitFolderShare(CDBShareDefinitionRec& record, const std::string& path);
// A new category share: share type 2, name and page title the category's name.
void InitCategoryShare(CDBShareDefinitionRec& record, const std::string& name);

// The default name and page title of a share is the last name of its location (a folder path,
// or for a category share a category text whose levels are separated by backslashes), one
// trailing separator aside. Fill puts it into an empty name and title before a record is shown;
// Strip empties a name and title that equal it exactly (case counts) before the record is stored,
// so that a share shows its folder's new name after a rename. An empty location changes nothing.
void FillShareNameDefaults(CDBShareDefinitionRec& record, const std::string& location);
void StripShareNameDefaults(CDBShareDefinitionRec& record, const std::string& location);
