#pragma once
// CAmbryx: a folder of a catalogued disc (an "Ambryx"), browsed from the catalogue while the
// disc is in no drive. Every catalogued disc appears below "Offline Media" under its name;
// the folder of a path "Name/DCIM/100" lists the catalogue folder "\DCIM\100" below the
// disc's folder root (type "Ambryx", root path "Ambryx\" + name, the disc's serial text in
// DISC_ID). Only the bytes of a picture need the disc: then the drives are searched for a
// volume of the disc's serial text, and the user is asked to insert the disc when none holds
// it.
//
// The drives are the mounted removable and optical volumes (DiscVolumes::ListDriveRoots), in
// place of the drive letters C to Z.
//
// Threads: as every folder; the insert-disc dialog needs the user-interface thread.

#include "model/DiscSources.h"
#include "model/VirtualFolder.h"

#include <QIcon>

#include <memory>
#include <string>
#include <vector>

class CDataManagerContext;

enum : UINT {
    IDD_INSERT_DISC = 217,
    IDC_DISC_TITLE = 3824,
    IDC_DISC_SERIAL = 3773,
};

// While one lives on a thread, the user is asked for each absent disc at most once: a refusal
// holds until the scope ends (the properties pane reads each field of a selection on its own,
// and each read would otherwise ask again).
class DiscQuestionScope {
public:
    DiscQuestionScope();
    ~DiscQuestionScope();
    DiscQuestionScope(const DiscQuestionScope&) = delete;
    DiscQuestionScope& operator=(const DiscQuestionScope&) = delete;

    static bool WasRefused(const std::string& serialText);
    static void NoteRefusal(const std::string& serialText);

private:
    DiscQuestionScope* outer_;
    std::vector<std::string> refused_;
};

class CAmbryx : public CVirtualFolder {
public:
    // The path's first component is the disc's name; its serial text is that of the Ambryx
    // root of exactly that name, "" when there is none.
    CAmbryx(RefCountPtr<CVirtualFolder> parent, const std::string& path, CDataManagerContext* context);
    ~CAmbryx() override;

    // A renamed disc keeps its root and ids; its name follows the path.
    void SetPath(const std::string& path) override;
    // The catalogue folder's assets, each with the path below this folder.
    int EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                          int flag) override;
    // The catalogue has a folder at that path of this disc.
    int IsContainer(const std::string& path, LPCITEMIDLIST idList, CDataManagerContext* context) override;
    // A disc's top folder shows the disc icon; its members the icons of their types.
    int GetIconIndex(int open, int isFolder, LPCITEMIDLIST idList, const std::string& path) override;
    QIcon GetIcon(int large, int isFolder, LPCITEMIDLIST idList, const std::string& path) override;
    int CanCopy(const std::string& path, LPCITEMIDLIST idList) override { return 1; }
    // The stored thumbnail of the member's entry.
    SharedDib* CreateThumbnail(const std::string& path, CDataManagerContext* context, int isFolder,
                               int folderPicture, int, int quality) override;
    Image* CreateImageSourceForEntry(DirEntryRefCountPtr entry, int flag) override;
    // A picture of the member read from the disc: none with flag bit 2; flag bit 1 asks
    // quietly (no dialog when the disc is missing).
    Image* CreateImageSourceForPath(const std::string& path, int flag) override;
    int GetDatabaseIDs(std::int64_t* folderId, std::int64_t* assetId, CDataManagerContext* context,
                       int create) override;
    void ResolveFolderRootID(CDataManagerContext* context) override;
    int HasItems(CDataManagerContext* context, int any) override;
    int HasSubfolders(CDataManagerContext* context, bool countArchives, int skipHidden) override;
    int IsRealFolder() override { return 1; }
    // The member's file on the disc: flags bit 0 quiet, bit 2 do not look for the disc.
    int GetDisplayPath(const std::string& path, std::string& out, int flags, int, int) override;
    int IsOfflineMedia() override { return 1; }
    // Every member lies on the disc, whether or not a drive holds it now.
    int IsOfflineItem(const std::string&) override { return 1; }

    // The disc is in a drive (asking for it unless quiet).
    bool EnsureDiscAvailable(bool quiet);
    bool WaitForDisc(bool quiet);

    std::string GetDiscName();
    const std::string& GetSerialText() const { return serialText_; }
    bool IsDiscRoot() const { return isDiscRoot_; }

private:
    bool IsTopFolder();
    // The drive root that holds this disc; "" when none does.
    std::string FindDiscDrive();

    std::unique_ptr<Ambryx> disc_; // under the folder lock
    std::string discName_;
    std::string serialText_;
    CDataManagerContext* context_;
    int iconIndex_ = -1;
    QIcon largeIcon_, smallIcon_;
    bool isDiscRoot_ = false;
};

// The folder of a catalogued disc's path, made by the folder factory.
CVirtualFolder* CreateAmbryxFolder(RefCountPtr<CVirtualFolder> parent, const std::string& path,
                                   CDataManagerContext* context);

// For a removable or optical drive root: the disc object (the first kind that fits, unless
// one is given) opened; false when none fits or it does not open. A disc object that does not
// open stays in disc.
bool OpenDiscAtRoot(const std::string& root, std::unique_ptr<Ambryx>* disc);

// The first component of the path names a disc below "Offline Media" (without regard to
// case).
bool IsAmbryxPath(const std::string& path, CDataManagerContext* context);

// The name of the Ambryx whose serial text is that of the volume at root; false (and "")
// when none is.
bool FindAmbryxNameForDrive(const std::string& root, std::string* name, CDataManagerContext* context);

// The root of the drive holding a volume whose formatted serial is the serial text; "" when
// none does, and for an empty serial text.
std::string FindDriveBySerialText(const std::string& serialText);

// The character followed by the text.
std::string PrependChar(char character, const std::string& text);

// The disc's name and the rest of a disc path, split at its first separator.
void SplitDiscPath(const std::string& path, std::string* discName, std::string* rest);

// The catalogue path ("\a\b", "\" for the disc root) of the part of a disc path after its
// first component.
std::string DiscCataloguePath(const std::string& path);

// The disc icon, as registered for the disc-catalogue files (".kzt").
QIcon AmbryxDiscIcon();
