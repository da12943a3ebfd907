#pragma once
// CMPVBuilder: the MPV album of a disc - the manifest "album.pvm" in the MPV 1.0 format with its
// Dublin Core metadata, and one 160 x 120 JPEG thumbnail per picture or video in a work folder
// named "MPV" - plus the player page that reads the manifest (WritePlayerPage).
//
// The work folder is a fresh private folder of its own (made with mkdtemp under the user's
// runtime folder) whose last component is "MPV", so two builds, or another user, never share
// or empty each other's thumbnails.
//
// Threads: the wizard's build thread; the asset numbers come from one atomic counter for the
// whole run, so they go on rising from one album to the next.

#include "model/DirEntry.h"

#include <cstdint>
#include <string>
#include <vector>

class PlugInManager;

class CMPVBuilder {
public:
    struct CMPVFile {
        bool referenced = false;
        DirEntryRefCountPtr entry;
        std::string discPath; // backslash-separated, as the caller gave it
        std::int32_t assetNumber = 0;
        int kind = 0; // 0 other, 1 still picture, 2 audio, 3 video
    };

    // plugIns decodes and encodes the thumbnails (none are made without it).
    explicit CMPVBuilder(PlugInManager* plugIns);
    virtual ~CMPVBuilder();
    CMPVBuilder(const CMPVBuilder&) = delete;
    CMPVBuilder& operator=(const CMPVBuilder&) = delete;

    void SetCreator(const std::string& text) { creator_ = text; }
    void SetDescription(const std::string& text) { description_ = text; }
    void SetTitle(const std::string& text) { title_ = text; }
    // The work folder ("<private folder>/MPV"); empty when it could not be made.
    std::string GetFolder() const { return folder_; }
    // The private folder around the work folder, which the caller removes after the disc.
    void AddFolderTo(std::vector<std::string>& paths) const;
    int AddFile(const DirEntryRefCountPtr& entry, const std::string& discPath);
    // 1 when written, 0 when the file cannot be made.
    int WriteManifest(const std::string& path);

    const std::vector<CMPVFile>& Files() const { return files_; }

    static int ClassifyFile(CDirEntry& entry);
    static const char* KindElementName(int kind);
    static const char* KindRefElementName(int kind);
    // "YYYY-MM-DDTHH:MM:SSZ" of the current UTC time.
    static std::string CreatedTimeText();

private:
    void WriteAlbum(std::string& out);
    void WriteAssetList(std::string& out);
    void WriteAsset(std::string& out, const CMPVFile& file);
    void MakeThumbnail(const CMPVFile& file, const std::string& name);

    PlugInManager* plugIns_;
    std::vector<CMPVFile> files_;
    std::string creator_;
    std::string description_;
    std::string title_;
    std::string privateFolder_;
    std::string folder_;
};

// Writes the MPV player page (resource 3342) into the file; 1 when written.
int WritePlayerPage(const std::string& path);

// A fresh private folder (0700, made with mkdtemp under the user's runtime folder) holding an
// empty folder of the name; the private folder goes to *parent. Empty when either cannot be made.
std::string MakePrivateWorkFolder(const std::string& name, std::string* parent);

// The name of the user running the program (the MPV album's creator).
std::string CurrentUserName();
