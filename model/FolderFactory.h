#pragma once
// The folder factory: the one maker of folder objects. From a path (and the shell item ID
// list of the path, when there is one) it decides which kind of folder stands behind it and
// keeps every folder it made in a process-wide cache, so that all windows, entries and
// threads share one folder object per path and ID list. It also starts and ends the folder
// model and keeps its cache in step when folders are deleted, renamed or excluded.
//
// Cache keys are the folders' paths with exact case (two folders may differ only in case).
// A path that no kind claims gets a fresh placeholder folder, never cached; an empty handle
// comes back only before the model starts, after it ends, and for a path longer than the
// system takes.
//
// Threads: any. The factory lock (re-entrant) is held for the whole of every factory call
// and of every cache maintenance call, so maintenance never overlaps a worker's factory
// call. Folder locks may be held when a folder calls the factory, never the reverse.

#include "core/Handles.h"
#include "model/ItemIDListHolder.h"
#include "platform/base/Types.h"
#include "platform/sync/Sync.h"

#include <functional>
#include <string>

class CDataManagerContext;
class CVirtualFolder;
class PlugInManager;
class AM_PlugIn;
struct AmpOpenRecord;

// What folders and entries ask of the plug-ins: whether an archive plug-in claims a file
// and which decoder format lists its extension. The default answers come from the plug-in
// manager (decoders) and the archive claims the program gives; without them nothing is
// claimed. Any thread.
class FolderModelPlugIns {
public:
    using ArchiveClaims = std::function<bool(const std::string& extension)>;

    explicit FolderModelPlugIns(PlugInManager* manager = nullptr, ArchiveClaims archiveClaims = {});
    virtual ~FolderModelPlugIns() = default;

    // An archive plug-in claims the extension of the path's file name (the program's claims,
    // else the manager's archive plug-ins).
    virtual bool IsArchiveFile(const std::string& path);
    // The archive plug-in that reads the record's archive (the manager's choice); null.
    virtual AM_PlugIn* FindArchivePlugIn(const AmpOpenRecord& record);
    // The flag word of the first decoder format that lists the extension of the name (4 still
    // picture, 8 audio or video); 0 when none does or the name has no extension.
    virtual DWORD GetDecoderFormatFlags(const std::string& name);
    // Whether a decoder format lists the extension of the name, whatever its flags; false
    // when the name has no extension.
    virtual bool ListsDecoderExtension(const std::string& name);
    // The colour of the decoder format that lists the extension of the name; 0xFFFFFFFF when
    // none does or the format has no colour.
    virtual COLORREF GetFormatColour(const std::string& name);
    // Replaces the audio embedded in the picture with the sound file, or removes it when
    // sound is null, through the decoder of the picture's format: 0 done; -7 no path, -3 no
    // decoder for the format, -5 the format stores no audio, -1 the sound file is missing, -2
    // the picture cannot be written, -9 not supported. The picture is rewritten whole or not
    // at all.
    virtual int ReplaceImageAudio(const std::string& path, const char* sound);
    // Whether the encoder of the picture's format stores audio and the picture opens for
    // writing now (no answer from the model alone: false).
    virtual bool CanEmbedAudio(const std::string& path);
    // ReplaceImageAudio with the encoder's progress told to progress (which may be null; an
    // answer of 0 asks the encoder to stop).
    using AudioProgress = int (*)(void* context, int done, int total);
    virtual int EmbedAudio(const std::string& path, const char* sound, AudioProgress progress, void* context);
    PlugInManager* GetManager() const { return manager_; }

private:
    PlugInManager* manager_;
    ArchiveClaims archiveClaims_;
};

// Archive folders come from the archive kind's maker; without one no file is opened as an
// archive folder. The maker answers a new folder or null.
using ArchiveFolderMaker = CVirtualFolder* (*)(RefCountPtr<CVirtualFolder> parent, const std::string& path);
void SetArchiveFolderMaker(ArchiveFolderMaker maker);

// Starts the folder model (once; later calls do nothing). plugIns, which may be null, must
// outlive the model.
void InitializeFolderModel(FolderModelPlugIns* plugIns);
// Drops every cached folder and ends the model. Folders that others still hold live on.
void ShutdownFolderModel();
// The model's plug-in answers; the default answers (nothing claimed) before it starts.
FolderModelPlugIns& GetFolderModelPlugIns();
// The lock of the folder-root map, made and ended with the model.
CriticalSection& FolderRootMapLock();

// The folder for a path. idList may be null or an empty holder, which is then filled when
// the factory builds a list for the path; context may be null; parent, when given, is the
// folder that holds the path; with verifyDisc a disc below "Offline Media" must be listed.
void GetFolderForPath(RefCountPtr<CVirtualFolder>& out, const std::string& path, ItemIDListHolder* idList,
                      CDataManagerContext* context, RefCountPtr<CVirtualFolder> parent, int verifyDisc);
// The folder that holds the item of the list.
void GetParentFolderForPath(RefCountPtr<CVirtualFolder>& out, ItemIDListHolder* idList);

// ---- Cache maintenance, called by the contexts after deletions, renames and exclusions.
// A folder's path covers itself and every path below it ("/x/a" covers "/x/a/b", not
// "/x/ab" nor "/y/x/a/b").

// Drops every cache key whose folders lie at or below the folder's path.
void RemoveFolderFromCache(RefCountPtr<CVirtualFolder> folder);
// Gives the folder and the cached folders below it their paths under newPath, with new ID
// lists and names, and moves them to their new keys.
void RenameCachedFolders(RefCountPtr<CVirtualFolder> folder, const std::string& newPath);
// Marks every cached folder below the folder excluded or not.
void SetExcludedOnCachedSubfolders(RefCountPtr<CVirtualFolder> folder, int excluded);
