// Every options area against the tables of its values: the defaults of an empty store, the
// values and types that saving writes, and values that load back as they were saved.

#include "core/OptionsBrowser.h"
#include "core/OptionsFeatures.h"
#include "core/OptionsPanes.h"
#include "core/OptionsViewer.h"
#include "core/tests/OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace optionstest;

enum : unsigned {
    kRead = 1,    // Load reads it
    kWritten = 2,  // Save writes it
    kStored = kRead | kWritten,
    kNotRoundTripped = 4,  // a count that decides what else is read: tested on its own
};

template <class Area>
struct IntCase {
    const char* name;
    int Area::*member;
    int expected;
    unsigned flags = kStored;
    COLORREF Area::*colour = nullptr;  // for colours, in place of member

    DWORD Get(const Area& area) const { return colour ? area.*colour : static_cast<DWORD>(area.*member); }
    void Set(Area& area, DWORD value) const
    {
        if (colour)
            area.*colour = value;
        else
            area.*member = static_cast<int>(value);
    }
};

template <class Area>
struct TextCase {
    const char* name;
    std::string Area::*member;
    std::string expected;
};

std::string ConfigHome()
{
    return std::getenv("XDG_CONFIG_HOME");
}

// ---- The tables -------------------------------------------------------------------------

struct FileListArea {
    using Area = CFileListOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetFileListOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"HighlightSortColumn", &Area::highlightSortColumn, 1},
            {"SortReverse", &Area::sortReverse, 0},
            {"ShowInfoTips", &Area::showInfoTips, 1},
            {"ShowGrid", &Area::showGrid, 0},
            {"FullRowSelect", &Area::fullRowSelect, 1},
            {"FilmStripMode", &Area::filmstripMode, 0},
            {"PreviewVisible", &Area::previewVisible, 1},
            {"GroupArchives", &Area::groupArchives, 0},
            {"AutoSelectNewFiles", &Area::autoSelectNewFiles, 1},
            {"AutoRefresh", &Area::autoRefresh, 1},
            {"FLStyle", &Area::flStyle, 0},
            {"ClickToRename", &Area::clickToRename, 1},
            {"UseEmbeddedThumbnails", &Area::useEmbeddedThumbnails, 1},
            {"HighlightStyle", &Area::highlightStyle, 2},
            {"ColumnAutoWidth", &Area::columnAutoWidth, 0},
            {"TilesModeItemCount", &Area::tilesModeItemCount, -1, kStored | kNotRoundTripped},
            {"ThumbsModeItemCount", &Area::thumbsModeItemCount, -1, kStored | kNotRoundTripped},
            {"ShowAllFiles", &Area::showAllFiles, 1},
            {"ShowImageFiles", &Area::showImageFiles, 1},
            {"ShowMediaFiles", &Area::showMediaFiles, 1},
            {"ShowArchiveFiles", &Area::showArchiveFiles, 1},
            {"ShowFolders", &Area::showFolders, 1},
            {"ShowHiddenFiles", &Area::showHiddenFiles, 1},
            {"ImportExifMetadata", &Area::importExifMetadata, 1},
            {"DateMode", &Area::dateMode, 0},
            {"DateCatMode", &Area::dateCatMode, 0},
        };
    }
    static std::vector<TextCase<Area>> Texts() { return {}; }
};

struct ThumbnailArea {
    using Area = CThumbnailOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetThumbnailOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"ThumbColorScheme", &Area::thumbColorScheme, 0},
            {"ThumbSpacingX", &Area::thumbSpacingX, 10},
            {"ThumbSpacingY", &Area::thumbSpacingY, 10},
            {"ThumbBorderSize", &Area::thumbBorderSize, 3},
            {"ThumbWidth", &Area::thumbWidth, 100},
            {"ShowLabels", &Area::showLabels, 1},
            {"ShowThumbOnFolder", &Area::showThumbOnFolder, 1},
            {"ShowDropShadow", &Area::showDropShadow, 1},
            {"ShowThumbBorder", &Area::showThumbBorder, 1},
            {"ShowOuterBorder", &Area::showOuterBorder, 1},
            {"ThumbHighQualityScaling", &Area::thumbHighQualityScaling, 0},
            {"MaxDisplayThumbSize", &Area::maxDisplayThumbSize, 240, kRead},
        };
    }
    static std::vector<TextCase<Area>> Texts() { return {}; }
};

struct BrowserArea {
    using Area = CBrowserOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetBrowserOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"PreviewMode", &Area::previewMode, 4},
            {"PreviewDelay", &Area::previewDelay, 10},
            {"GetOpenDialogDefaultFilter", &Area::getOpenDialogDefaultFilter, 0},
            {"StatusbarDateType", &Area::statusbarDateType, 0},
            {"PreviewMCI", &Area::previewMCI, 1},
            {"ClearHistoryOnExit", &Area::clearHistoryOnExit, 0},
            {"ShowArchivesInTree", &Area::showArchivesInTree, 0},
            {"StartInLastDir", &Area::startInLastDir, 0},
            {"ShowFullPathInTitle", &Area::showFullPathInTitle, 0},
            {"ShowOpenDialogPreview", &Area::showOpenDialogPreview, 1},
            {"ShowPreviewPlaceHolder", &Area::showPreviewPlaceHolder, 0},
            {"HotTracking", &Area::hotTracking, 1},
            {"InformAboutAmbryxs", &Area::informAboutAmbryxs, 1},
            {"InformAboutFolderExclusion", &Area::informAboutFolderExclusion, 1},
            {"ImageBasketDeleteFromFileSystem", &Area::imageBasketDeleteFromFileSystem, 0},
            {"OutputCustomFormatSelected", &Area::outputCustomFormatSelected, 0},
            {"AutoOpenPX", &Area::autoOpenPX, 0, kRead},
        };
    }
    static std::vector<TextCase<Area>> Texts()
    {
        return {
            {"OutputCustomDateFormat", &Area::outputCustomDateFormat, "yyyy/MM/dd"},
            {"OutputCustomTimeFormat", &Area::outputCustomTimeFormat, "HH:mm:ss"},
        };
    }
};

struct ViewerArea {
    using Area = CViewerOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetViewerOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"ViewerAlwaysOnTop", &Area::alwaysOnTop, 0},
            {"ViewerAutoShrink", &Area::autoShrink, 1},
            {"ViewerAutoZoom", &Area::autoZoom, 0},
            {"ViewerStickyZoom", &Area::stickyZoom, 0},
            {"ViewerAutoSizeWindow", &Area::autoSizeWindow, 0},
            {"ViewerAutoCenterWindow", &Area::autoCenterWindow, 1},
            {"ViewerAutoSaveWindowPosition", &Area::autoSaveWindowPosition, 1},
            {"ViewerFullScreenMode", &Area::fullScreenMode, 0},
            {"ViewerBlankCursor", &Area::blankCursor, 1},
            {"ViewerExitAfterDelete", &Area::exitAfterDelete, 0},
            {"ViewerShowFullPath", &Area::showFullPath, 0},
            {"ViewerViewAll", &Area::viewAll, 1},
            {"ViewerBackgroundStyle", &Area::backgroundStyle, 0},
            {"ViewerBackgroundColour", nullptr, 0, kStored, &Area::backgroundColour},
            {"ViewerZoomMode", &Area::zoomMode, 3},
            {"ViewerStartupMode", &Area::startupMode, 1},
            {"ViewerDropTargetMode", &Area::dropTargetMode, 2},
            {"ViewerPanLock", &Area::panLock, 0, kWritten},
            {"ViewerSyncShowNewImmed", &Area::syncShowNewImmed, 1},
            {"ViewerSyncIgnoreOpen", &Area::syncIgnoreOpen, 1},
            {"ViewerSyncSort", &Area::syncSort, 1},
            {"ViewerShowPlaceHolder", &Area::showPlaceHolder, 0},
            {"ViewerSSFlipDelay", &Area::ssFlipDelay, 2000},
            {"ViewerSSWrap", &Area::ssWrap, 1},
            {"ViewerSSReadAhead", &Area::ssReadAhead, 1},
            {"ViewerSSCacheBehind", &Area::ssCacheBehind, 1},
            {"ViewerSSPlayAudio", &Area::ssPlayAudio, 1},
            {"ViewerAutoFlipReady", &Area::autoFlipReady, 1},
            {"ViewerSSAuto", &Area::ssAuto, 1},
            {"ViewerSSSequenceMode", &Area::ssSequenceMode, 0},
            {"ViewerShowMenu", &Area::showMenu, 1},
            {"ViewerShowToolbar", &Area::showToolbar, 1},
            {"ViewerShowStatusbar", &Area::showStatusbar, 1},
            {"ViewerShowPageView", &Area::showPageView, 1},
            {"MagnifyingGlassPower", &Area::magnifyingGlassPower, 4},
            {"MagnifyingGlassSmoothing", &Area::magnifyingGlassSmoothing, 1},
            {"HistRed", &Area::histRed, 1},
            {"HistGreen", &Area::histGreen, 1},
            {"HistBlue", &Area::histBlue, 1},
            {"HistGrey", &Area::histGrey, 1},
            {"DecodeThreadInitialQuanta", &Area::decodeThreadInitialQuanta, 20},
            {"DecodeThreadPaintQuanta", &Area::decodeThreadPaintQuanta, 10},
            {"DecodeThreadStepQuanta", &Area::decodeThreadStepQuanta, 10},
            {"ViewTool", &Area::viewTool, 0},
        };
    }
    static std::vector<TextCase<Area>> Texts() { return {{"ViewerBackgroundImage", &Area::backgroundImage, ""}}; }
};

struct DisplayArea {
    using Area = CDisplayOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetDisplayOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"Dither8", &Area::dither8, 1},
            {"Dither16", &Area::dither16, 1},
            {"Dither8PV", &Area::dither8PV, 1},
            {"Dither16PV", &Area::dither16PV, 1},
            {"Dither8TN", &Area::dither8TN, 1},
            {"Dither16TN", &Area::dither16TN, 1},
            {"UseGamma", &Area::useGamma, 0},
            {"ViewingResampleLevel", &Area::viewingResampleLevel, 0},
            {"ShowTipOfDay", &Area::showTipOfDay, 1},
            {"UseImageAnimation", &Area::useImageAnimation, 1},
            {"ShowBackupReminder", &Area::showBackupReminder, 1},
            {"BackupTimeInterval", &Area::backupTimeInterval, 3},
        };
    }
    static std::vector<TextCase<Area>> Texts() { return {}; }
};

struct CategoryTreeArea {
    using Area = CCategoryTreeOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetCategoryTreeOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"ShowCategoryTreeEasySelect", &Area::showEasySelect, 1},
            {"EnableCategoryTreeEasySelectTooltip", &Area::enableEasySelectTooltip, 1},
            {"CategoryTreeMatchAll", &Area::matchAll, 0},
            {"CategoryTreeIncludeSubCategories", &Area::includeSubCategories, 1},
            {"CategoryConfirmDelWithAssigned", &Area::confirmDelWithAssigned, 1},
            {"CategoryConfirmDelWithSubDirs", &Area::confirmDelWithSubDirs, 1},
            {"CategoryConfirmFileRemoval", &Area::confirmFileRemoval, 1},
            {"CategoryExpandedStates", &Area::expandedStates, 15},
            {"ShowImageWellDlg", &Area::showImageWellDlg, 1},
            {"ShowUncategorizedDlg", &Area::showUncategorizedDlg, 1},
            {"ShowUnratedDlg", &Area::showUnratedDlg, 1},
        };
    }
    static std::vector<TextCase<Area>> Texts()
    {
        return {{"CategoryBurnImageLocation", &Area::burnImageLocation, ConfigHome() + "/Qor Systems/Lumvex"}};
    }
};

struct FolderTreeArea {
    using Area = CFolderTreeOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetFolderTreeOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"ShowFolderTreeEasySelect", &Area::showEasySelect, 1},
            {"EnableFolderTreeEasySelectTooltip", &Area::enableEasySelectTooltip, 1},
            {"FolderTreeMode", &Area::mode, 0},
            {"FolderTreeConfirmMove", &Area::confirmMove, 0},
            {"FolderTreeShowExcludedOverlay", &Area::showExcludedOverlay, 1},
        };
    }
    static std::vector<TextCase<Area>> Texts() { return {}; }
};

struct CalendarViewArea {
    using Area = CCalendarViewOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetCalendarViewOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"CalendarViewMode", &Area::viewMode, 0},
            {"CalendarGroupName", &Area::groupName, 1},
            {"CalendarTagName", &Area::tagName, 11},
            {"CalendarUse24HourClock", &Area::use24HourClock, 0},
            {"CalendarStartOfWeek", &Area::startOfWeek, 0},
            {"CalendarUseFileListFilters", &Area::useFileListFilters, 0},
        };
    }
    static std::vector<TextCase<Area>> Texts()
    {
        return {
            {"CalendarYearTime", &Area::yearTime, ""},
            {"CalendarMonthTime", &Area::monthTime, ""},
            {"CalendarDayTime", &Area::dayTime, ""},
        };
    }
};

struct FileOperationArea {
    using Area = CFileOperationOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetFileOperationOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"ShowOpenPreview", &Area::showOpenPreview, 1},
            {"OpenDefFilter", &Area::openDefFilter, 1},
            {"ConfirmDelete", &Area::confirmDelete, 1},
            {"UseRecycleBin", &Area::useRecycleBin, 1},
            {"ConfirmDirectoryDelete", &Area::confirmDirectoryDelete, 1},
            {"ConfirmReadOnly", &Area::confirmReadOnly, 1},
            {"RenameSeparator", &Area::renameSeparator, 95},
            {"SaveClipFormatID", &Area::saveClipFormatID, 1},
            {"SASEmbedColorProfile", &Area::sasEmbedColorProfile, 1},
        };
    }
    static std::vector<TextCase<Area>> Texts() { return {{"OpenFolder", &Area::openFolder, ""}}; }
};

struct MoveCopyArea {
    using Area = CMoveCopyOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetMoveCopyOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"MoveCopyCollideAction", &Area::collideAction, 0},
            {"MoveCopyTab", &Area::tab, 0},
            {"MoveCopyShowImages", &Area::showImages, 1},
            {"MoveCopyScrollUnison", &Area::scrollUnison, 1},
        };
    }
    static std::vector<TextCase<Area>> Texts() { return {}; }
};

struct GenericArea {
    using Area = CGenericOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetGenericOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"LockContext", &Area::lockContext, 1},
            {"StretchWallpaper", &Area::stretchWallpaper, 1},
            {"ShowShellContextAsDefault", &Area::showShellContextAsDefault, 0},
        };
    }
    static std::vector<TextCase<Area>> Texts() { return {}; }
};

struct PropertiesArea {
    using Area = CPropertiesOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetPropertiesOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"DefaultPropertyTab", &Area::defaultPropertyTab, 0},
            {"ExifLabelWidth", &Area::exifLabelWidth, 0},
            {"ExifSummaryLabelWidth", &Area::exifSummaryLabelWidth, 0},
        };
    }
    static std::vector<TextCase<Area>> Texts() { return {}; }
};

struct AcquireArea {
    using Area = CAcquireOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetAcquireOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"AcquireShowWelcome", &Area::showWelcome, 1},
            {"AcquireDeviceType", &Area::deviceType, 0},
            {"AcquireMSDDrive", &Area::msdDrive, -1},
            {"AcquireRenameFiles", &Area::renameFiles, 0},
            {"AcquireAutoRotate", &Area::autoRotate, 1},
            {"AcquireDeleteFiles", &Area::deleteFiles, 0},
            {"AcquireImageEncodeFormatID", &Area::imageEncodeFormatID, 0},
            {"AcquireBrowseImages", &Area::browseImages, 1},
            {"AcquireThumbSizeWidth", &Area::thumbSizeWidth, 80},
            {"AcquireThumbSizeHeight", &Area::thumbSizeHeight, 60},
        };
    }
    static std::vector<TextCase<Area>> Texts()
    {
        return {
            {"AcquireWIADeviceID", &Area::wiaDeviceID, ""},
            {"AcquireTWAINSource", &Area::twainSource, ""},
            {"AcquireDCName", &Area::dcName, ""},
            {"AcquireNameTemplate", &Area::nameTemplate, ""},
        };
    }
};

struct ScannerArea {
    using Area = CScannerOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetScannerOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"scanner-scanmypics", &Area::scanMyPics, 1},
            {"scanner-buildthumb", &Area::buildThumb, 1},
            {"scanner-includearchives", &Area::includeArchives, 0},
            {"scanner-imagesonly", &Area::imagesOnly, 1},
        };
    }
    static std::vector<TextCase<Area>> Texts() { return {}; }
};

const char kFieldList[] = "<Image:Exposure bias value><Image:Exposure time><Image:F-number><Image:ISO speed ratings>";

struct CompareArea {
    using Area = CCompareOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetCompareOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"CompareUEWarning", &Area::ueWarning, 0},
            {"CompareOEWarning", &Area::oeWarning, 0},
            {"CompareUEThreshold", &Area::ueThreshold, 5},
            {"CompareOEThreshold", &Area::oeThreshold, 250},
            {"CompareHistogram", &Area::histogram, 0},
            {"CompareHistRed", &Area::histRed, 0},
            {"CompareHistGreen", &Area::histGreen, 0},
            {"CompareHistBlue", &Area::histBlue, 0},
            {"CompareHistGrey", &Area::histGrey, 1},
            {"CompareZoomMode", &Area::zoomMode, 3},
            {"CompareZoomLock", &Area::zoomLock, 1},
            {"ComparePanLock", &Area::panLock, 0},
            {"CompareMaximized", &Area::maximized, 1},
            {"CompareText", &Area::text, 0},
            {"ImageShowFileName", &Area::imageShowFileName, 1},
            {"ImageShowFileSize", &Area::imageShowFileSize, 1},
            {"ImageShowDims", &Area::imageShowDims, 1},
            {"ImageShowType", &Area::imageShowType, 1},
            {"ImageShowDate", &Area::imageShowDate, 1},
            {"ImageFieldNames", &Area::imageFieldNames, 1},
            {"ImageShowMetaData", &Area::imageShowMetaData, 1},
            {"ThumbShowFileName", &Area::thumbShowFileName, 1},
            {"ThumbShowFileSize", &Area::thumbShowFileSize, 0},
            {"ThumbShowDims", &Area::thumbShowDims, 0},
            {"ThumbShowType", &Area::thumbShowType, 0},
            {"ThumbShowDate", &Area::thumbShowDate, 0},
            {"ThumbFieldNames", &Area::thumbFieldNames, 0},
            {"ThumbShowMetaData", &Area::thumbShowMetaData, 1},
            {"IC_WindowLeft", &Area::windowLeft, 0},
            {"IC_WindowTop", &Area::windowTop, 0},
            {"IC_WindowRight", &Area::windowRight, 0},
            {"IC_WindowBottom", &Area::windowBottom, 0},
        };
    }
    static std::vector<TextCase<Area>> Texts()
    {
        return {
            {"ImageMetaDataFields", &Area::imageMetaDataFields, kFieldList},
            {"ThumbMetaDataFields", &Area::thumbMetaDataFields, kFieldList},
        };
    }
};

struct ColorMgtArea {
    using Area = CColorMgtOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetColorMgtOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"ColorMgt-BasicIntent", &Area::basicIntent, 0},
            {"ColorMgt-ProofIntent", &Area::proofIntent, 1},
            {"ColorMgt-Enabled", &Area::enabled, 0},
            {"ColorMgt-Proof", &Area::proof, 0},
            {"ColorMgt-UseEmbedded", &Area::useEmbedded, 0},
            {"ColorMgt-EnabledPreview", &Area::enabledPreview, 0},
            {"ColorMgt-EnabledEditor", &Area::enabledEditor, 1},
            {"ColorMgt-EnabledViewer", &Area::enabledViewer, 1},
        };
    }
    static std::vector<TextCase<Area>> Texts()
    {
        return {
            {"ColorMgt-InputProfile", &Area::inputProfile, ""},
            {"ColorMgt-MonitorProfile", &Area::monitorProfile, ""},
            {"ColorMgt-PrinterProfile", &Area::printerProfile, ""},
            {"ColorMgt-ProofProfile", &Area::proofProfile, ""},
        };
    }
};

struct SearchArea {
    using Area = CSearchOptions;
    static LockedSharedPtr<Area> Get(COptions& set) { return set.GetSearchOptions(); }
    static std::vector<IntCase<Area>> Ints()
    {
        return {
            {"SearchQuickFlags", &Area::quickFlags, 93},
            {"SearchBasicFlags", &Area::basicFlags, 3},
            {"SearchPaneFlags", &Area::paneFlags, 7},
            {"SearchType", &Area::type, 0},
            {"SearchUseBrowserSettings", &Area::useBrowserSettings, 1},
            {"SearchFastDBSearch", &Area::fastDBSearch, 1},
        };
    }
    static std::vector<TextCase<Area>> Texts() { return {}; }
};

// ---- The same three tests for every area ------------------------------------------------

template <class Traits>
class AreaTable : public OptionsStore {
};

using Areas = ::testing::Types<FileListArea, ThumbnailArea, BrowserArea, ViewerArea, DisplayArea, CategoryTreeArea,
                               FolderTreeArea, CalendarViewArea, FileOperationArea, MoveCopyArea, GenericArea,
                               PropertiesArea, AcquireArea, ScannerArea, CompareArea, ColorMgtArea, SearchArea>;
TYPED_TEST_SUITE(AreaTable, Areas);

TYPED_TEST(AreaTable, AnEmptyStoreGivesTheDefaults)
{
    COptions set(kOptionsKeyPath);
    auto handle = TypeParam::Get(set);
    auto holder = MakeLockHolder(handle);
    const auto& area = *holder.Get();
    for (const auto& c : TypeParam::Ints())
        EXPECT_EQ(c.Get(area), static_cast<DWORD>(c.expected)) << c.name;
    for (const auto& c : TypeParam::Texts())
        EXPECT_EQ(area.*c.member, c.expected) << c.name;
}

TYPED_TEST(AreaTable, SavingWritesEveryValueWithItsTypeAndDefault)
{
    {
        COptions set(kOptionsKeyPath);
        TypeParam::Get(set);
    }
    auto stored = ReadKey();
    for (const auto& c : TypeParam::Ints()) {
        auto found = stored.find(Lower(c.name));
        if (!(c.flags & kWritten)) {
            EXPECT_EQ(found, stored.end()) << c.name << " is read, never written";
            continue;
        }
        ASSERT_NE(found, stored.end()) << c.name;
        EXPECT_EQ(found->second.type, static_cast<DWORD>(REG_DWORD)) << c.name;
        EXPECT_EQ(found->second.bytes, DwordBytes(static_cast<DWORD>(c.expected))) << c.name;
    }
    for (const auto& c : TypeParam::Texts()) {
        auto found = stored.find(Lower(c.name));
        ASSERT_NE(found, stored.end()) << c.name;
        EXPECT_EQ(found->second.type, static_cast<DWORD>(REG_SZ)) << c.name;
        EXPECT_EQ(found->second.bytes, TextBytes(c.expected)) << c.name;
    }
}

TYPED_TEST(AreaTable, SavedValuesLoadBack)
{
    {
        COptions set(kOptionsKeyPath);
        auto handle = TypeParam::Get(set);
        auto holder = MakeLockHolder(handle);
        DWORD value = 1000;
        for (const auto& c : TypeParam::Ints()) {
            DWORD next = value++;
            if (!(c.flags & kNotRoundTripped))
                c.Set(*holder.Get(), next);
        }
        for (const auto& c : TypeParam::Texts())
            holder.Get()->*c.member = std::string("text of ") + c.name;
    }
    COptions set(kOptionsKeyPath);
    auto handle = TypeParam::Get(set);
    auto holder = MakeLockHolder(handle);
    DWORD value = 1000;
    for (const auto& c : TypeParam::Ints()) {
        DWORD saved = value++;
        if (c.flags & kNotRoundTripped)
            continue;
        if ((c.flags & kStored) == kStored) {
            EXPECT_EQ(c.Get(*holder.Get()), saved) << c.name;
        } else if (c.flags & kWritten) {
            EXPECT_EQ(c.Get(*holder.Get()), static_cast<DWORD>(c.expected)) << c.name << " is never read back";
        }
    }
    for (const auto& c : TypeParam::Texts())
        EXPECT_EQ(holder.Get()->*c.member, std::string("text of ") + c.name);
}

}  // namespace

namespace {

// ---- Everything saved at once, against the fixture --------------------------------------

std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(LUMVEX_TEST_DATA_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(OptionsStore, SavingEveryAreaIntoAnEmptyStoreWritesTheFixture)
{
    {
        COptions set(kOptionsKeyPath);
        set.GetFileListOptions();
        set.GetViewerOptions();
        set.GetGenericOptions();
        set.GetDisplayOptions();
        set.GetFolderTreeOptions();
        set.GetCategoryTreeOptions();
        set.GetCalendarViewOptions();
        set.GetMoveCopyOptions();
        set.GetFileOperationOptions();
        set.GetBrowserOptions();
        set.GetThumbnailOptions();
        set.GetScannerOptions();
        set.GetSearchOptions();
        set.GetAcquireOptions();
        set.GetColorMgtOptions();
        set.GetPropertiesOptions();
        set.GetCompareOptions();
        // The date filters start at "now": fixed here so that the dump is the same each run.
        auto holder = MakeLockHolder(set.GetFileListOptions());
        holder->specificDateTime = FILETIME{0x11223344, 0x01D9AABB};
        holder->catSpecificDateTime = FILETIME{0x55667788, 0x01D9CCDD};
        CGlobalOptions global(kOptionsKeyPath);
        CSlideShowOptions show(kOptionsKeyPath, "SlideShow");
    }
    std::string dump = "[" + std::string(kOptionsKeyPath) + "]\n" +
                       DumpKey(kOptionsKeyPath, ConfigHome(), "$XDG_CONFIG_HOME") + "[" + kOptionsKeyPath +
                       "\\Columns]\n" + DumpKey((std::string(kOptionsKeyPath) + "\\Columns").c_str());
    if (std::getenv("LUMVEX_UPDATE_FIXTURES"))
        std::ofstream(std::string(LUMVEX_TEST_DATA_DIR) + "/options-saved.txt") << dump;
    EXPECT_EQ(dump, ReadFixture("options-saved.txt"));
}

}  // namespace
