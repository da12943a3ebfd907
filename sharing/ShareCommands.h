#pragma once
// The browser's and the category pane's sharing commands: share or unshare the selected folder
// or category, edit its share, open its page and mail its address; and the tests behind their
// command states.
//
// Sharing runs the share wizard and editing runs the share properties dialog; both windows are
// reached through a settable runner that the program fills once they exist (until then a share
// ends as cancelled and changes nothing). Sharing, unsharing and editing do nothing while no
// server is installed; opening and mailing do not ask.
//
// Threads: the user-interface thread; the commands keep nothing between calls except the
// category's cached share state.

#include "core/DBRecords.h"
#include "sharing/PhotoServerSettings.h"

#include <cstdint>
#include <functional>
#include <string>

class CCategory;
class DirEntryRefCountPtr;
class QWidget;

namespace DataManager {
class CDataManagerContext;
} // namespace DataManager

enum : int { kShareFolderKind = 1, kShareCategoryKind = 2 };

// What the share wizard is given and what it hands back. The wizard adds the share (the record
// then carries its id) and edits its copy of the settings.
struct ShareWizardRequest {
    DataManager::CDataManagerContext* context = nullptr;
    PhotoServerSettings settings;
    QWidget* parent = nullptr;
    int kind = kShareFolderKind;
    CDBShareDefinitionRec* record = nullptr;
    std::string location; // the folder's path or the category's name
    // Set by the wizard.
    bool showedErrorPage = false;
    bool tellFriend = false;
};
// ID_WIZFINISH when the share was made.
using ShareWizardRunner = std::function<int(ShareWizardRequest&)>;
void SetShareWizardRunner(ShareWizardRunner runner);

// The fields of the share properties dialog; the location is shown read-only.
struct SharePropertiesRequest {
    QWidget* parent = nullptr;
    std::string name, pageTitle, password, location;
    bool recursive = true;
    bool fullResolution = true;
};
// IDOK when the user kept the changes.
using SharePropertiesRunner = std::function<int(SharePropertiesRequest&)>;
void SetSharePropertiesRunner(SharePropertiesRunner runner);
// Runs the properties dialog through the runner; IDCANCEL while there is none.
int RunShareProperties(SharePropertiesRequest& request);

void ShareFolderEntryWithServer(DataManager::CDataManagerContext* context, DirEntryRefCountPtr entry, QWidget* parent);
void UnshareFolderEntry(DataManager::CDataManagerContext* context, DirEntryRefCountPtr entry);
void ShareItemWithServer(DataManager::CDataManagerContext* context, CCategory* category, QWidget* parent);
void UnshareCategory(DataManager::CDataManagerContext* context, CCategory* category);
void MailFolderShare(DataManager::CDataManagerContext* context, DirEntryRefCountPtr entry);
void MailCategoryShare(DataManager::CDataManagerContext* context, CCategory* category);
void EditFolderShareProperties(DataManager::CDataManagerContext* context, DirEntryRefCountPtr entry, QWidget* parent);
void EditCategoryShareProperties(DataManager::CDataManagerContext* context, CCategory* category);
void OpenFolderSharePage(DataManager::CDataManagerContext* context, DirEntryRefCountPtr entry);
void OpenCategorySharePage(DataManager::CDataManagerContext* context, CCategory* category);

// The entry's folder has a share (its cached share id).
bool IsSharedFolderEntry(DataManager::CDataManagerContext* context, DirEntryRefCountPtr entry);
// The category's cached state, asked of the catalogue the first time.
bool IsSharedItem(DataManager::CDataManagerContext* context, CCategory* category);

namespace PhotoServer {
// Opens a share's page (share 0: the home page), offering first to start a server that does not
// run; nothing opens while it still does not.
void OpenSharePage(DataManager::CDataManagerContext* context, std::int64_t shareId);
} // namespace PhotoServer
