#pragma once
// Options areas that serve single features: the acquire wizard, the folders the catalogue's
// folder scanner covers, the image comparator, colour management, and search. Values lie
// directly under the set's key path; the scanner stores its folders as numbered triples.
//
// Threads: see core/Options.h; members are read and written under the area's lock.

#include "core/Options.h"
#include "core/Table.h"
#include "platform/base/Types.h"
#include "platform/shell/ItemIdList.h"

#include <string>

class CAcquireOptions final : public COptionsTemplate {
public:
    explicit CAcquireOptions(const char* keyPath);
    ~CAcquireOptions() override;

    void ReadValues() override;
    void WriteValues() override;

    int showWelcome = 1;
    int deviceType = 0;
    int msdDrive = -1;  // none
    std::string wiaDeviceID;
    std::string twainSource;
    std::string dcName;
    int renameFiles = 0;
    std::string nameTemplate;
    int autoRotate = 1;
    int deleteFiles = 0;
    int imageEncodeFormatID = 0;
    int browseImages = 1;
    int thumbSizeWidth = 80;
    int thumbSizeHeight = 60;
};

class CScannerOptions final : public COptionsTemplate {
public:
    // One watched folder. The record owns its id list (from the shell's allocator); the
    // table frees both.
    struct ScannerFolder {
        LPITEMIDLIST idList = nullptr;
        int rescan = 0;
        int includeSubfolders = 1;
    };

    explicit CScannerOptions(const char* keyPath);
    ~CScannerOptions() override;

    void ReadValues() override;
    void WriteValues() override;

    int GetFolderCount() const { return folders_.GetCount(); }
    // Null for an index out of range.
    ScannerFolder* GetFolder(int index) const { return folders_.GetAtOrNull(index); }
    // Keeps a copy of the list; a null list adds nothing.
    void AddFolder(LPCITEMIDLIST idList, int includeSubfolders, int rescan);
    void RemoveAllFolders();

    int scanMyPics = 1;
    int buildThumb = 1;
    int includeArchives = 0;
    int imagesOnly = 1;

private:
    Table<ScannerFolder> folders_;
};

class CCompareOptions final : public COptionsTemplate {
public:
    // The default list of metadata fields: tokens "<group:field>" one after the other.
    static constexpr char kDefaultMetaDataFields[] =
        "<Image:Exposure bias value><Image:Exposure time><Image:F-number><Image:ISO speed ratings>";

    explicit CCompareOptions(const char* keyPath);
    ~CCompareOptions() override;

    void ReadValues() override;
    void WriteValues() override;

    void SetWindowRect(int left, int top, int right, int bottom);
    // Four ints: left, top, right, bottom.
    void GetWindowRect(int* rectangle) const;

    int ueWarning = 0;
    int oeWarning = 0;
    int ueThreshold = 5;
    int oeThreshold = 250;
    int histogram = 0;
    int histRed = 0;
    int histGreen = 0;
    int histBlue = 0;
    int histGrey = 1;
    int text = 0;
    int zoomMode = 3;
    int zoomLock = 1;
    int panLock = 0;
    int maximized = 1;
    std::string imageMetaDataFields;
    int imageShowFileName = 1;
    int imageShowFileSize = 1;
    int imageShowDims = 1;
    int imageShowType = 1;
    int imageShowDate = 1;
    int imageFieldNames = 1;
    int imageShowMetaData = 1;
    std::string thumbMetaDataFields;
    int thumbShowFileName = 1;
    int thumbShowFileSize = 0;
    int thumbShowDims = 0;
    int thumbShowType = 0;
    int thumbShowDate = 0;
    int thumbFieldNames = 0;
    int thumbShowMetaData = 1;
    int windowLeft = 0;
    int windowTop = 0;
    int windowRight = 0;
    int windowBottom = 0;
};

class CColorMgtOptions final : public COptionsTemplate {
public:
    explicit CColorMgtOptions(const char* keyPath);
    ~CColorMgtOptions() override;

    void ReadValues() override;
    void WriteValues() override;
    // Puts the reset values and saves them at once.
    void SetDefaults() override;

    std::string inputProfile;
    std::string monitorProfile;
    std::string printerProfile;
    std::string proofProfile;
    int basicIntent = 0;
    int proofIntent = 1;
    int enabled = 0;
    int proof = 0;
    int useEmbedded = 0;
    int enabledPreview = 0;
    int enabledEditor = 1;
    int enabledViewer = 1;
};

class CSearchOptions final : public COptionsTemplate {
public:
    explicit CSearchOptions(const char* keyPath);
    ~CSearchOptions() override;

    void ReadValues() override;
    void WriteValues() override;

    int quickFlags = 93;
    int basicFlags = 3;
    int paneFlags = 7;
    int type = 0;
    int useBrowserSettings = 1;
    int fastDBSearch = 1;
};
