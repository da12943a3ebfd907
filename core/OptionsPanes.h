#pragma once
// Seven smaller options areas of a window's COptions: the category tree and folder tree
// panes, the calendar view, file operations, the move/copy dialog, generic switches and the
// properties pane. Values lie directly under the set's key path.
//
// Threads: see core/Options.h; members are read and written under the area's lock.

#include "core/Options.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <string>

class CCategoryTreeOptions final : public COptionsTemplate {
public:
    explicit CCategoryTreeOptions(const char* keyPath);
    ~CCategoryTreeOptions() override;

    void ReadValues() override;
    void WriteValues() override;
    void SetDefaults() override;

    // The application-data folder (made when missing) followed by "/Qor Systems/Lumvex".
    static std::string DefaultBurnImageLocation();

    int showEasySelect = 1;
    int enableEasySelectTooltip = 1;
    int matchAll = 0;
    int includeSubCategories = 1;
    int confirmDelWithAssigned = 1;
    int confirmDelWithSubDirs = 1;
    int confirmFileRemoval = 1;
    std::string burnImageLocation;
    int expandedStates = 15;
    int showImageWellDlg = 1;
    int showUncategorizedDlg = 1;
    int showUnratedDlg = 1;
};

class CFolderTreeOptions final : public COptionsTemplate {
public:
    explicit CFolderTreeOptions(const char* keyPath);
    ~CFolderTreeOptions() override;

    void ReadValues() override;
    void WriteValues() override;
    void SetDefaults() override;

    int showEasySelect = 1;
    int enableEasySelectTooltip = 1;
    int mode = 0;
    int confirmMove = 0;
    int showExcludedOverlay = 1;
};

class CCalendarViewOptions final : public COptionsTemplate {
public:
    explicit CCalendarViewOptions(const char* keyPath);
    ~CCalendarViewOptions() override;

    void ReadValues() override;
    void WriteValues() override;
    void SetDefaults() override;

    int viewMode = 0;
    int groupName = 1;
    int tagName = 11;
    int use24HourClock = 0;
    int startOfWeek = 0;
    int useFileListFilters = 0;
    std::string yearTime;
    std::string monthTime;
    std::string dayTime;
};

class CFileOperationOptions final : public COptionsTemplate {
public:
    explicit CFileOperationOptions(const char* keyPath);
    ~CFileOperationOptions() override;

    void ReadValues() override;
    void WriteValues() override;
    void SetDefaults() override;

    int showOpenPreview = 1;
    int openDefFilter = 1;
    std::string openFolder;
    int confirmDelete = 1;
    int useRecycleBin = 1;
    int confirmDirectoryDelete = 1;
    int confirmReadOnly = 1;
    int renameSeparator = 95;  // '_'
    int saveClipFormatID = 1;
    int sasEmbedColorProfile = 1;
};

class CMoveCopyOptions final : public COptionsTemplate {
public:
    explicit CMoveCopyOptions(const char* keyPath);
    ~CMoveCopyOptions() override;

    void ReadValues() override;
    void WriteValues() override;

    int collideAction = 0;
    int tab = 0;
    int showImages = 1;
    int scrollUnison = 1;
};

class CGenericOptions final : public COptionsTemplate {
public:
    explicit CGenericOptions(const char* keyPath);
    ~CGenericOptions() override;

    void ReadValues() override;
    void WriteValues() override;
    void SetDefaults() override;

    int lockContext = 1;
    int stretchWallpaper = 1;
    int showShellContextAsDefault = 0;
};

class CPropertiesOptions final : public COptionsTemplate {
public:
    static constexpr int kGroupCount = 12;
    static constexpr int kGroupStatesSize = 96;

    // One entry of "ExifGroupPropertyStates": a group number and the state the properties
    // list reports for it, both little-endian int32.
    struct GroupState {
        std::int32_t group;
        std::int32_t state;
    };
    static_assert(sizeof(GroupState) * kGroupCount == kGroupStatesSize, "the stored record");

    explicit CPropertiesOptions(const char* keyPath);
    ~CPropertiesOptions() override;

    void ReadValues() override;
    void WriteValues() override;
    void SetDefaults() override;

    // A new 96-byte copy of the record in *buffer (the caller frees it with delete[]);
    // nothing for a null buffer argument.
    void GetGroupStates(BYTE** buffer) const;
    // Copies 96 bytes from the record; nothing for null.
    void SetGroupStates(const BYTE* record);

    int defaultPropertyTab = 0;
    int groupStatesLength = kGroupStatesSize;
    GroupState groupStates[kGroupCount] = {};
    int exifLabelWidth = 0;
    int exifSummaryLabelWidth = 0;
};
