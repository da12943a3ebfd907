#pragma once
// CArchiveFolder shows the contents of an archive file (a file whose extension an archive
// plug-in lists) as a read-only folder: members are listed level by level (folders that only
// deeper members imply included), give thumbnails, open in the viewer and are copied out.
// Nothing is ever written into an archive. A folder path is the archive's path followed by
// the path inside it ("/p/trip.zip/2004/a.jpg"); an archive inside an archive opens from its
// extracted copy.
//
// Each open archive (ArchiveContents) is read once through its plug-in and shared by every
// folder object of its path; members are extracted on demand into a folder of its own (mode
// 0700, removed when the archive closes). Member paths are reduced to clean relative paths,
// and members whose paths leave the archive ("../x", "/x") are refused.
//
// Passwords: one remembered per archive for the run, asked for by a dialog on the
// user-interface thread; a cancelled member dialog (or a "no" to the retry question while
// decoding) stops every further question for that archive until it is listed again.
//
// Threads: folders are used from every thread. The open-archive cache lock guards the map of
// open archives and is never held while an archive is opened or a question is asked; each
// archive's contents lock is held for every pass over its members, for extraction and for
// closing; the password cache's lock is innermost and released while its dialog is shown.
// Contents are counted: closing ends the plug-in's handle, but a thread still holding the
// contents keeps their memory and sees them closed.

#include "model/VirtualFolder.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AM_PlugIn;

// One open archive.
class ArchiveContents {
public:
    // The member with its path made clean ('/'-separated, relative, no trailing '/').
    struct Member {
        AMP_FileInfoS info;  // as the plug-in gave it (its path untouched)
        std::string path;    // clean
        std::string key;     // path in lower case, the sort and look-up key
        bool IsFolder() const { return (info.flags & LVX_AMP_MEMBER_FOLDER) != 0; }
    };
    struct PasswordContext;

    ~ArchiveContents();

    std::recursive_mutex lock; // the contents lock
    std::string archivePath;
    AM_PlugIn* plugIn = nullptr;
    LvxArchiveHandle handle = nullptr; // null once closed
    std::vector<Member> members;       // sorted by key
    std::vector<std::uint8_t> marks;   // 0 not extracted, 1 temporary, 255 kept after closing
    std::string tempFolder;            // this archive's own extraction folder
    std::vector<std::string> folders;  // made below it, in the order they were made
    bool nested = false;
    std::unique_ptr<PasswordContext> password;

    // The index of the member whose path equals the clean path without regard to case; -1.
    int Find(const std::string& path) const;
    // Whether some member lies below the clean path (a folder only deeper members imply).
    bool HasMembersBelow(const std::string& path) const;
};
using ArchiveContentsPtr = std::shared_ptr<ArchiveContents>;

// Reduces a member path to a clean relative path: '\' and '/' separate, "." and empty parts
// go; "" for a path that is absolute or climbs with "..". *folder tells a trailing separator.
std::string CleanMemberPath(const char* path, bool* folder);

// Extraction flags.
enum : int {
    kExtractPathOnly = 0x4, // only computes the output path ...
    kExtractAnyway = 0x2,   // ... unless this is set too
    kExtractKeep = 0x8,     // the file and its folders stay after the archive closes
};

class CArchiveFolder : public CVirtualFolder {
public:
    CArchiveFolder(RefCountPtr<CVirtualFolder> parent, const std::string& path);
    ~CArchiveFolder() override;

    // The archive's paths follow a renamed archive file (or a renamed folder above it).
    void SetPath(const std::string& path) override;
    // Closes the archive (root folders only).
    void Invalidate() override;
    // This level's members as records: files with their size and time (read-only), and one
    // folder per first component below it, named once whatever its case.
    int EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                          int flag) override;
    int IsContainer(const std::string& path, LPCITEMIDLIST idList, CDataManagerContext* context) override;
    // By name, from the MIME database; no file is touched.
    int GetIconIndex(int open, int isFolder, LPCITEMIDLIST idList, const std::string& path) override;
    QIcon GetIcon(int large, int isFolder, LPCITEMIDLIST idList, const std::string& path) override;
    SharedDib* CreateThumbnail(const std::string& path, CDataManagerContext* context, int isFolder,
                               int folderPicture, int, int quality) override;
    Image* CreateImageSourceForEntry(DirEntryRefCountPtr entry, int flag) override;
    // flag 0x2: no password question.
    Image* CreateImageSourceForPath(const std::string& path, int flag) override;
    // The folder root of the nearest ancestor that is neither offline media nor an archive.
    void ResolveFolderRootID(CDataManagerContext* context) override;
    int HasItems(CDataManagerContext* context, int includeHidden) override;
    // A folder below this level; with countArchives an archive member counts as one.
    int HasSubfolders(CDataManagerContext* context, bool countArchives, int includeHidden) override;
    // Extracts the member into the archive's folder and gives the file's path; 0 when there
    // is no such member or it cannot be extracted.
    int GetDisplayPath(const std::string& path, std::string& out, int flags, int, int) override;
    int IsArchiveFolder() override { return 1; }
    int CanCopy(const std::string& path, LPCITEMIDLIST idList) override { return 1; }

    // The path inside the archive of a path of this archive's folders: the archive root's
    // path must be an exact prefix ending at a separator; "" for the root and for paths
    // elsewhere.
    std::string GetMemberSubPath(const std::string& path);
    // The open contents (opened on first use; prompting as allowed); null when the archive
    // cannot be read.
    ArchiveContentsPtr Contents(bool prompt, bool resetDeclined);
    // Writes the member to its place in the archive's folder; false when it cannot.
    bool ExtractMember(ArchiveContents& contents, int index, std::string* out, int flags);
    // An image over the member decoded into memory; null when there is none or its password
    // is not to be had.
    Image* FindMemberImage(const std::string& path, bool prompt);

    std::string GetArchivePath() const;
    bool IsRoot() const { return root_; }

private:
    // A file of the archive (a folder named like an archive is no nested archive).
    bool IsFileMember(const std::string& path);
    std::string RootPath() const;

    // The two paths change when the archive is renamed (SetPath, under the factory's lock)
    // while other threads use the folder: read them through their accessors.
    mutable std::mutex pathsLock_;
    std::string archivePath_;
    std::string rootPath_;   // the path of the archive's root folder
    std::string subPath_;    // the path inside the archive this folder shows
    AM_PlugIn* plugIn_ = nullptr;
    bool root_ = true;
    bool nested_ = false;
};

// The archive kind's maker for the folder factory (SetArchiveFolderMaker).
CVirtualFolder* MakeArchiveFolder(RefCountPtr<CVirtualFolder> parent, const std::string& path);

// The password dialog: (text shown, out password) -> true with a password, false when
// cancelled. The default shows a password box on the user-interface thread, owned by the
// program's first frame; tests set their own (null puts the default back).
using ArchivePasswordPrompt = std::function<bool(const std::string& text, std::string* password)>;
void SetArchivePasswordPrompt(ArchivePasswordPrompt prompt);

// Forgets every remembered password and declined mark (tests).
void ResetArchivePasswords();
