// The values of single areas whose storage is more than one value per member: layouts,
// thumbnail sizes and colour schemes, id lists, slide-show transitions and fonts, the gamma
// text, the properties record and the scanner's numbered folders; and stored values that are
// out of range where they are used.

#include "core/OptionsBrowser.h"
#include "core/OptionsFeatures.h"
#include "core/OptionsPanes.h"
#include "core/OptionsViewer.h"
#include "core/tests/OptionsTestSupport.h"
#include "platform/base/Time.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace options_values_test {

namespace {

using namespace optionstest;

template <class Area>
std::unique_ptr<Area> Make()
{
    return std::make_unique<Area>(kOptionsKeyPath);
}

const char* const kColumnsPath = "Software\\Qor Systems\\Lumvex\\70\\Columns";

struct FreeList {
    void operator()(ITEMIDLIST* list) const { shell::FreeItemIdList(list); }
};
using List = std::unique_ptr<ITEMIDLIST, FreeList>;

List ListOf(const std::string& path)
{
    return List(shell::ItemIdListFromPath(path));
}

IdListBytes BytesOf(const std::string& path)
{
    return shell::ItemIdListToBytes(ListOf(path).get());
}

// ---- Thumbnails -------------------------------------------------------------------------

using Thumbnails = OptionsStore;

TEST_F(Thumbnails, SizeFollowsWidthAndAspect)
{
    const struct {
        DWORD storedAspect;  // 0: none stored
        bool small;
        LONG width, height;
    } cases[] = {
        {0, false, 100, 75},     // the default aspect 0.75
        {1000, false, 100, 100},  // square
        {1250, false, 75, 100},  // taller than wide
        {1250, true, 60, 80},    {500, true, 80, 40},
    };
    for (const auto& c : cases) {
        ClearStore();
        if (c.storedAspect)
            Put("ThumbAspect", c.storedAspect);
        SIZE size{};
        Make<CThumbnailOptions>()->GetThumbnailSize(&size, c.small);
        EXPECT_EQ(size.cx, c.width) << c.storedAspect << (c.small ? " small" : "");
        EXPECT_EQ(size.cy, c.height) << c.storedAspect << (c.small ? " small" : "");
    }
}

TEST_F(Thumbnails, ResetAndSaveStoresASquareAspect)
{
    {
        auto thumbnails = Make<CThumbnailOptions>();
        thumbnails->overlays[3] = 0;
        thumbnails->thumbColorScheme = 2;
        thumbnails->SetDefaults();
        EXPECT_EQ(thumbnails->overlays[3], 0) << "the ratings overlay keeps its value";
        EXPECT_EQ(thumbnails->thumbColorScheme, 0);
    }
    EXPECT_EQ(ReadKey()["thumbaspect"].bytes, DwordBytes(1000));
    SIZE size{};
    Make<CThumbnailOptions>()->GetThumbnailSize(&size, false);
    EXPECT_EQ(size.cx, 100);
    EXPECT_EQ(size.cy, 100);
}

TEST_F(Thumbnails, OutOfRangeStoredSizesStillGiveAPositiveThumbnail)
{
    const struct {
        DWORD aspect;
        DWORD width;
    } cases[] = {
        {2001, 100}, {5000, 100}, {0xFFFFFFFF, 100}, {0, 100}, {750, 0}, {750, 0x80000000}, {1000, 0x7FFFFFFF},
    };
    for (const auto& c : cases) {
        ClearStore();
        Put("ThumbAspect", c.aspect);
        Put("ThumbWidth", c.width);
        SIZE size{};
        Make<CThumbnailOptions>()->GetThumbnailSize(&size, false);
        EXPECT_GE(size.cx, 1) << c.aspect << " " << c.width;
        EXPECT_GE(size.cy, 1) << c.aspect << " " << c.width;
    }
}

TEST_F(Thumbnails, CompanyIdChoosesTheDefaultScheme)
{
    const struct {
        const char* companyId;  // null: no value
        DWORD type;
        int scheme;
    } cases[] = {
        {nullptr, REG_SZ, 0},     {"7", REG_SZ, 2}, {"3", REG_SZ, 2},   {"11", REG_SZ, 2}, {"12", REG_SZ, 2},
        {"12", REG_EXPAND_SZ, 2}, {"1", REG_SZ, 0}, {"711", REG_SZ, 0}, {"", REG_SZ, 0},   {"12", REG_BINARY, 0},
    };
    for (const auto& c : cases) {
        ClearStore();
        if (c.companyId) {
            RegKey machine;
            machine.Open(HKEY_LOCAL_MACHINE, kOptionsKeyPath);
            machine.WriteValue("CompanyID", c.companyId, static_cast<DWORD>(std::strlen(c.companyId) + 1), c.type);
        }
        EXPECT_EQ(Make<CThumbnailOptions>()->thumbColorScheme, c.scheme) << (c.companyId ? c.companyId : "none");
        Put("ThumbColorScheme", 1);
        EXPECT_EQ(Make<CThumbnailOptions>()->thumbColorScheme, 1) << "a stored scheme wins";
    }
}

TEST_F(Thumbnails, SchemesAndOverlays)
{
    auto thumbnails = Make<CThumbnailOptions>();
    thumbnails->thumbColorScheme = 2;
    EXPECT_EQ(thumbnails->GetSchemeBackColor(), 0u);
    EXPECT_EQ(thumbnails->GetSchemeTextColor(), 0xFFFFFFu);
    EXPECT_EQ(thumbnails->GetSchemeColor4(), 0xFFFFFFu);
    thumbnails->thumbColorScheme = 0;
    EXPECT_EQ(thumbnails->GetSchemeBackColor(), GetSysColor(COLOR_WINDOW));
    for (int outOfRange : {3, -1, 1000000}) {
        thumbnails->thumbColorScheme = outOfRange;
        EXPECT_EQ(thumbnails->GetSchemeColor3(), thumbnails->colorSchemes[0][3]) << outOfRange;
    }

    EXPECT_TRUE(thumbnails->AnyOverlayOn());
    EXPECT_EQ(thumbnails->CountIconOverlays(), 6);
    EXPECT_EQ(thumbnails->GetOverlayFlag(8), 0);
    thumbnails->SetOverlayFlag(-1, 1);
    thumbnails->SetOverlayFlag(8, 1);
    for (int i = 0; i < CThumbnailOptions::kOverlayCount; ++i)
        thumbnails->SetOverlayFlag(i, i == 7);
    EXPECT_TRUE(thumbnails->AnyOverlayOn());
    EXPECT_EQ(thumbnails->CountIconOverlays(), 0) << "the shortcut overlay is not an icon overlay";
    thumbnails->SetOverlayFlag(7, 0);
    EXPECT_FALSE(thumbnails->AnyOverlayOn());
}

// ---- File list layouts ------------------------------------------------------------------

using FileList = OptionsStore;

TEST_F(FileList, MissingTilesItemsTakeTheirDefaults)
{
    Put("TilesModeItemCount", 2);
    Put("Tiles00Count", 3);
    Put("Tiles00Tag", 40);
    Put("Tiles00Group", 5);
    Put("ThumbsModeItemCount", 2);
    Put("Thumbs00Count", 2);
    auto list = Make<CFileListOptions>();
    EXPECT_EQ(list->tilesModeItemCount, 2);
    EXPECT_EQ(list->GetTilesItemCount(0), 3);
    EXPECT_EQ(list->GetTilesItemTag(0), 40);
    EXPECT_EQ(list->GetTilesItemGroup(0), 5);
    EXPECT_EQ(list->GetTilesItemCount(1), 1);
    EXPECT_EQ(list->GetTilesItemTag(1), 0);
    EXPECT_EQ(list->GetTilesItemGroup(1), 0);
    EXPECT_EQ(list->GetTilesItemTag(2), 0) << "out of range";
    EXPECT_EQ(list->GetThumbLineTotal(), 3);
}

TEST_F(FileList, AHugeStoredCountLoadsABoundedLayout)
{
    Put("TilesModeItemCount", 0x7FFFFFFF);
    Put("ColCount", 0x7FFFFFFF, kColumnsPath);
    auto list = Make<CFileListOptions>();
    CTilesInfoTable tiles;
    list->GetTilesModeItems(tiles);
    EXPECT_LE(tiles.GetCount(), 1000);
    EXPECT_EQ(list->tilesModeItemCount, tiles.GetCount()) << "the count says what was loaded";
    ColumnInfoTable columns;
    list->GetDetailsColumns(columns);
    EXPECT_LE(columns.GetCount(), 1000);
    EXPECT_EQ(list->GetColumnWidth(columns.GetCount() - 1), 100);
}

ColumnInfoTable* NewColumns(std::initializer_list<std::pair<int, int>> tagsAndGroups)
{
    auto* table = new ColumnInfoTable;
    for (auto [tag, group] : tagsAndGroups)
        table->Add(new ColumnInfo{tag, group, -1});
    return table;
}

TEST_F(FileList, DetailsColumnsSaveAndLoadBack)
{
    {
        auto list = Make<CFileListOptions>();
        std::unique_ptr<ColumnInfoTable> columns(NewColumns({{10, 1}, {11, 1}, {20, 2}}));
        list->SetDetailsColumns(*columns);
        EXPECT_EQ(list->GetColumnWidth(1), 100);
        EXPECT_EQ(list->GetColumnWidth(5), 100);
        list->SetColumnWidth(5, 33);
        list->SetColumnWidth(2, 250);
        list->SetSortColumn(2, 20);
    }
    auto stored = ReadKey(kColumnsPath);
    EXPECT_EQ(stored["colcount"].bytes, DwordBytes(3));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stored["sort0" + std::to_string(i)].bytes, DwordBytes(static_cast<DWORD>(i)));
    EXPECT_EQ(stored.count("usersortfieldtag"), 0u) << "no user sort field was set";

    auto list = Make<CFileListOptions>();
    int tag = -5, group = -5, index = -1;
    list->GetDetailsColumnTag(2, &tag);
    list->GetDetailsColumnGroup(2, &group);
    EXPECT_EQ(tag, 20);
    EXPECT_EQ(group, 2);
    list->GetDetailsColumnTag(3, &tag);
    EXPECT_EQ(tag, 20) << "out of range leaves the output alone";
    EXPECT_EQ(list->GetColumnWidth(2), 250);
    EXPECT_TRUE(list->FindSortColumnIndex(&index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list->HasUserSortColumn());
}

TEST_F(FileList, FindSortColumnIndexSearchesAgainAfterTheSortFieldChanges)
{
    auto list = Make<CFileListOptions>();
    int index = -1;
    EXPECT_FALSE(list->FindSortColumnIndex(&index)) << "no columns";
    std::unique_ptr<ColumnInfoTable> columns(NewColumns({{10, 1}, {11, 1}}));
    list->SetDetailsColumns(*columns);
    list->SetSortColumn(9, 9);
    EXPECT_FALSE(list->FindSortColumnIndex(&index)) << "not among the columns";
    list->SetSortColumn(1, 11);
    EXPECT_TRUE(list->FindSortColumnIndex(&index));
    EXPECT_EQ(index, 1);
    list->noSortColumnLookup = 1;
    EXPECT_FALSE(list->FindSortColumnIndex(&index));
}

TEST_F(FileList, UserSortFieldIsStoredOnlyOnceSet)
{
    {
        auto list = Make<CFileListOptions>();
        int group = 0, tag = 0;
        EXPECT_FALSE(list->GetUserSortColumn(&group, &tag));
        std::unique_ptr<ColumnInfoTable> columns(NewColumns({{10, 1}}));
        list->SetDetailsColumns(*columns);
        list->SetUserSortColumn(4, 44);
    }
    EXPECT_EQ(ReadKey(kColumnsPath)["usersortfieldtag"].bytes, DwordBytes(44));
    auto list = Make<CFileListOptions>();
    int group = 0, tag = 0;
    EXPECT_TRUE(list->GetUserSortColumn(&group, &tag));
    EXPECT_EQ(group, 4);
    EXPECT_EQ(tag, 44);
}

TEST_F(FileList, LayoutsHandedBackFromTheirOwnCopiesStayValid)
{
    auto list = Make<CFileListOptions>();
    std::unique_ptr<ColumnInfoTable> columns(NewColumns({{10, 1}, {11, 1}}));
    list->SetDetailsColumns(*columns);
    // A caller edits the layout it was given and hands it back: the shared items must
    // survive the replacement, and the dropped one must be freed (the leak checker sees it).
    ColumnInfoTable copy;
    list->GetDetailsColumns(copy);
    copy.RemoveAt(0);
    copy.Add(new ColumnInfo{12, 3, -1});
    list->SetDetailsColumns(copy);
    int tag = 0;
    list->GetDetailsColumnTag(0, &tag);
    EXPECT_EQ(tag, 11);
    list->GetDetailsColumnTag(1, &tag);
    EXPECT_EQ(tag, 12);

    auto* tiles = new CTilesInfoTable;
    tiles->Add(new CTilesInfo{1, 2, 2});
    list->SetThumbsModeItems(*tiles);
    delete tiles;
    CTilesInfoTable thumbs;
    list->GetThumbsModeItems(thumbs);
    thumbs.Add(new CTilesInfo{3, 4, 1});
    list->SetThumbsModeItems(thumbs);
    EXPECT_EQ(list->GetThumbsItemTag(0), 1);
    EXPECT_EQ(list->GetThumbLineTotal(), 3);
    EXPECT_EQ(list->thumbsModeItemCount, 2);
}

TEST_F(FileList, DatesAreTakenOnlyFromEightByteValues)
{
    FILETIME stored{0x12345678, 0x01D00000};
    PutBytes("SpecificDateTime", {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0xD0, 0x01});
    PutBytes("CatSpecificDateTime", {1, 2, 3, 4});
    FILETIME before{};
    GetSystemTimeAsFileTime(&before);
    auto list = Make<CFileListOptions>();
    EXPECT_EQ(CompareFileTime(&list->specificDateTime, &stored), 0);
    // "Now" in local time: within a day of UTC now.
    LONGLONG gap = static_cast<LONGLONG>(FileTimeToU64(list->catSpecificDateTime) - FileTimeToU64(before));
    EXPECT_LT(std::llabs(gap), 86400LL * 10000000LL);
}

// ---- Browser ----------------------------------------------------------------------------

using Browser = OptionsStore;

TEST_F(Browser, EmptyFormatsLoadAsTheDefaults)
{
    PutText("OutputCustomDateFormat", "");
    PutText("OutputCustomTimeFormat", "H.mm");
    auto browser = Make<CBrowserOptions>();
    EXPECT_EQ(browser->outputCustomDateFormat, "yyyy/MM/dd");
    EXPECT_EQ(browser->outputCustomTimeFormat, "H.mm");
}

TEST_F(Browser, WithoutAStoredFolderThePicturesFolderBecomesTheDefault)
{
    std::string home = std::getenv("HOME");
    std::filesystem::create_directories(home + "/Pictures");
    PutBytes("DefaultFolderPIDL", {0});
    {
        auto browser = Make<CBrowserOptions>();
        LPITEMIDLIST raw = nullptr;
        ASSERT_TRUE(browser->GetDefaultFolderIDList(&raw));
        List list(raw);
        EXPECT_EQ(shell::ItemIdListToBytes(list.get()), BytesOf(home + "/Pictures"));
    }
    EXPECT_EQ(ReadKey()["defaultfolderpidl"].bytes, BytesOf(home + "/Pictures")) << "stored as the default";

    ClearStore();
    std::filesystem::remove(home + "/Pictures");
    std::filesystem::create_directories(home + "/Documents");
    LPITEMIDLIST raw = nullptr;
    ASSERT_TRUE(Make<CBrowserOptions>()->GetDefaultFolderIDList(&raw));
    EXPECT_EQ(shell::ItemIdListToBytes(List(raw).get()), BytesOf(home + "/Documents")) << "no pictures folder";

    ClearStore();
    std::filesystem::remove(home + "/Documents");
    ASSERT_TRUE(Make<CBrowserOptions>()->GetDefaultFolderIDList(&raw));
    EXPECT_EQ(shell::ItemIdListToBytes(List(raw).get()), BytesOf(home)) << "neither folder: the home folder";
}

TEST_F(Browser, StoredFoldersLoadBackAndDamagedOnesAreNone)
{
    Make<CBrowserOptions>()->SetDefaultFolderIDList(ListOf("/srv/photos").get());
    LPITEMIDLIST raw = nullptr;
    ASSERT_TRUE(Make<CBrowserOptions>()->GetDefaultFolderIDList(&raw));
    EXPECT_EQ(shell::ItemIdListToBytes(List(raw).get()), BytesOf("/srv/photos"));

    // A size that runs past the value's end.
    std::filesystem::create_directories(std::string(std::getenv("HOME")) + "/Documents");
    PutBytes("DefaultFolderPIDL", {0x40, 0, 0x1F, 4, 0, 0});
    auto browser = Make<CBrowserOptions>();
    ASSERT_TRUE(browser->GetDefaultFolderIDList(&raw));
    EXPECT_EQ(shell::ItemIdListToBytes(List(raw).get()), BytesOf(std::string(std::getenv("HOME")) + "/Documents"));
}

// ---- Viewer, display and slide shows ----------------------------------------------------

using ViewerValues = OptionsStore;

TEST_F(ViewerValues, PanLockIsNeverReadBackAndBarsAreFourKinds)
{
    Put("ViewerPanLock", 1);
    auto viewer = Make<CViewerOptions>();
    EXPECT_EQ(viewer->panLock, 0);
    EXPECT_EQ(viewer->GetBarVisible(CViewerOptions::kStatusBar), 1);
    viewer->SetBarVisible(CViewerOptions::kStatusBar, 0);
    viewer->SetBarVisible(7, 0);
    EXPECT_EQ(viewer->showStatusbar, 0);
    EXPECT_EQ(viewer->GetBarVisible(7), 0);
    EXPECT_EQ(viewer->GetBarVisible(-1), 0);
}

TEST_F(ViewerValues, BackupIntervalResetsToTwo)
{
    auto display = Make<CDisplayOptions>();
    EXPECT_EQ(display->backupTimeInterval, 3);
    display->SetDefaults();
    EXPECT_EQ(display->backupTimeInterval, 2);
}

TEST_F(ViewerValues, GammaTextWhateverTheLocale)
{
    const struct {
        const char* text;
        double gamma;
    } cases[] = {
        {"2.200000", 2.2}, {"  1.8xyz", 1.8}, {"abc", 0.0}, {"", 0.0}, {"+0.5", 0.5}, {"-1", -1.0}, {"3", 3.0},
    };
    for (const auto& c : cases) {
        ClearStore();
        PutText("GammaVal", c.text);
        EXPECT_DOUBLE_EQ(Make<CDisplayOptions>()->gammaVal, c.gamma) << c.text;
    }
    ClearStore();
    // A decimal comma in the environment must not change the stored text.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    {
        auto display = Make<CDisplayOptions>();
        display->gammaVal = 2.2;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(ReadKey()["gammaval"].bytes, TextBytes("2.200000"));
    EXPECT_DOUBLE_EQ(Make<CDisplayOptions>()->gammaVal, 2.2);
}

using SlideShow = OptionsStore;

TEST_F(SlideShow, AnEmptyStoreGivesTheDefaultShow)
{
    {
        CSlideShowOptions show(kOptionsKeyPath, "SlideShow");
        std::vector<UINT> transitions = {9};
        show.GetTransitions(&transitions);
        EXPECT_EQ(transitions, (std::vector<UINT>{2, 5}));
        EXPECT_EQ(show.delay, 3);
        EXPECT_EQ(show.headerFontColor, 0xFFFFFFu);
        EXPECT_EQ(show.footerFontColor, 0xFFFFFFu);
        LOGFONT gui{}, header{};
        GetDefaultGuiFont(&gui);
        show.GetHeaderFont(&header);
        EXPECT_EQ(std::memcmp(&gui, &header, sizeof gui), 0);
        EXPECT_EQ(std::memcmp(&gui, &show.footerFont, sizeof gui), 0);
    }
    auto stored = ReadKey();
    EXPECT_EQ(stored["slideshowtranscount"].bytes, DwordBytes(2));
    EXPECT_EQ(stored["slideshowtrans"].type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(stored["slideshowtrans"].bytes, (std::vector<BYTE>{2, 0, 0, 0, 5, 0, 0, 0}));
    EXPECT_EQ(stored["slideshowheaderfont"].bytes.size(), 60u);
    EXPECT_EQ(stored.count("quivodelay"), 0u);
}

TEST_F(SlideShow, TransitionCounts)
{
    const struct {
        DWORD count;
        std::vector<BYTE> trans;  // empty: no value
        std::vector<UINT> expected;
    } cases[] = {
        {0, {7, 0, 0, 0}, {}},                      // none, not the default list
        {1, {7, 0, 0, 0, 8, 0, 0, 0}, {7}},         // the count decides
        {3, {7, 0, 0, 0, 8, 0, 0, 0}, {7, 8}},      // never past the stored bytes
        {0x40000001, {7, 0, 0, 0}, {7}},            // a byte size that overflows 32 bits
        {2, {}, {}},                                // no transitions stored
        {static_cast<DWORD>(-2), {7, 0, 0, 0}, {}},  // any other count
    };
    for (const auto& c : cases) {
        ClearStore();
        Put("QuivoTransCount", c.count);
        if (!c.trans.empty())
            PutBytes("QuivoTrans", c.trans);
        CSlideShowOptions show(kOptionsKeyPath, "Quivo");
        std::vector<UINT> transitions;
        show.GetTransitions(&transitions);
        EXPECT_EQ(transitions, c.expected) << c.count;
    }
}

TEST_F(SlideShow, NoTransitionsKeepsTheOldListValue)
{
    PutBytes("SlideShowTrans", {7, 0, 0, 0});
    {
        CSlideShowOptions show(kOptionsKeyPath, "SlideShow");
        show.SetTransitions({});
    }
    auto stored = ReadKey();
    EXPECT_EQ(stored["slideshowtranscount"].bytes, DwordBytes(0));
    EXPECT_EQ(stored["slideshowtrans"].bytes, (std::vector<BYTE>{7, 0, 0, 0}));
}

TEST_F(SlideShow, FontsLoadBackAndAlwaysEndTheirFaceName)
{
    LOGFONT font{};
    font.lfHeight = -20;
    font.lfWeight = 700;
    std::strcpy(font.lfFaceName, "Noto Sans CJK TC");
    {
        CSlideShowOptions show(kOptionsKeyPath, "SlideShow");
        show.SetHeaderFont(font);
        show.SetHeaderText("標題");
    }
    {
        CSlideShowOptions show(kOptionsKeyPath, "SlideShow");
        LOGFONT loaded{};
        show.GetHeaderFont(&loaded);
        EXPECT_EQ(std::memcmp(&loaded, &font, sizeof font), 0);
        EXPECT_EQ(show.GetHeaderText(), "標題");
    }
    std::vector<BYTE> unterminated(60, 'A');
    PutBytes("SlideShowFooterFont", unterminated);
    CSlideShowOptions show(kOptionsKeyPath, "SlideShow");
    EXPECT_EQ(std::strlen(show.footerFont.lfFaceName), 31u);
}

// ---- Panes ------------------------------------------------------------------------------

using Panes = OptionsStore;

TEST_F(Panes, BurnLocationDefaultMakesTheApplicationDataFolder)
{
    std::string config = std::getenv("XDG_CONFIG_HOME");
    std::string moved = config + "-moved";
    std::filesystem::rename(config, moved);
    PutText("CategoryBurnImageLocation", "");
    auto category = Make<CCategoryTreeOptions>();
    EXPECT_EQ(category->burnImageLocation, config + "/Qor Systems/Lumvex");
    EXPECT_TRUE(std::filesystem::is_directory(config));
    category.reset();
    std::filesystem::remove_all(config);
    std::filesystem::rename(moved, config);
}

TEST_F(Panes, ResetValuesDifferFromLoadDefaults)
{
    auto folders = Make<CFolderTreeOptions>();
    EXPECT_EQ(folders->confirmMove, 0);
    folders->SetDefaults();
    EXPECT_EQ(folders->confirmMove, 1);

    auto properties = Make<CPropertiesOptions>();
    EXPECT_EQ(properties->defaultPropertyTab, 0);
    for (int k = 0; k < CPropertiesOptions::kGroupCount; ++k) {
        EXPECT_EQ(properties->groupStates[k].group, k + 6);
        EXPECT_EQ(properties->groupStates[k].state, 0);
    }
    properties->SetDefaults();
    EXPECT_EQ(properties->defaultPropertyTab, 2);
}

TEST_F(Panes, GroupStatesAreTakenOnlyAsAWholeRecord)
{
    std::vector<BYTE> record(96);
    for (std::size_t i = 0; i < record.size(); i += 8)
        record[i] = static_cast<BYTE>(100 + i / 8), record[i + 4] = 1;
    for (std::size_t size : {100u, 95u, 8u, 96u}) {
        ClearStore();
        std::vector<BYTE> stored(record.begin(), record.begin() + std::min<std::size_t>(size, 96));
        stored.resize(size, 0xEE);
        PutBytes("ExifGroupPropertyStates", stored);
        auto properties = Make<CPropertiesOptions>();
        BYTE* copy = nullptr;
        properties->GetGroupStates(&copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy[0], size == 96 ? 100 : 6) << size;
        EXPECT_EQ(copy[4], size == 96 ? 1 : 0) << size;
        delete[] copy;
    }
    auto properties = Make<CPropertiesOptions>();
    properties->GetGroupStates(nullptr);
    properties->SetGroupStates(nullptr);
    std::vector<BYTE> zeros(96, 0);
    properties->SetGroupStates(zeros.data());
    EXPECT_EQ(properties->groupStates[0].group, 0);
}

// ---- Scanner, comparator, colour management ---------------------------------------------

using Features = OptionsStore;

TEST_F(Features, ScannerFoldersAreNumberedWithoutGaps)
{
    {
        auto scanner = Make<CScannerOptions>();
        scanner->AddFolder(ListOf("/a").get(), 1, 0);
        scanner->AddFolder(ListOf("/b").get(), 0, 1);
        scanner->AddFolder(ListOf("/c").get(), 1, 1);
        scanner->AddFolder(nullptr, 1, 1);
    }
    {
        auto scanner = Make<CScannerOptions>();
        ASSERT_EQ(scanner->GetFolderCount(), 3);
        EXPECT_EQ(shell::ItemIdListToBytes(scanner->GetFolder(1)->idList), BytesOf("/b"));
        EXPECT_EQ(scanner->GetFolder(1)->includeSubfolders, 0);
        EXPECT_EQ(scanner->GetFolder(1)->rescan, 1);
        EXPECT_EQ(scanner->GetFolder(3), nullptr);
        EXPECT_EQ(scanner->GetFolder(-1), nullptr);
        List first(shell::CopyItemIdList(scanner->GetFolder(0)->idList));
        List last(shell::CopyItemIdList(scanner->GetFolder(2)->idList));
        scanner->RemoveAllFolders();
        scanner->AddFolder(first.get(), 1, 0);
        scanner->AddFolder(last.get(), 1, 1);
    }
    auto stored = ReadKey();
    EXPECT_EQ(stored["scanner-pidl-1"].bytes, BytesOf("/c"));
    EXPECT_EQ(stored.count("scanner-pidl-2"), 0u);
    EXPECT_EQ(stored.count("scanner-subfolders-2"), 0u);
    EXPECT_EQ(stored.count("scanner-rescan-2"), 0u);
    EXPECT_EQ(Make<CScannerOptions>()->GetFolderCount(), 2);

    ClearStore();
    PutBytes("scanner-pidl-0", {});
    PutBytes("scanner-pidl-1", BytesOf("/a"));
    EXPECT_EQ(Make<CScannerOptions>()->GetFolderCount(), 0) << "an empty first list means no folders";

    ClearStore();
    PutBytes("scanner-pidl-0", BytesOf("/a"));
    PutBytes("scanner-pidl-1", {0xFF, 0xFF, 0x31, 'x', 0, 0});
    PutBytes("scanner-pidl-2", BytesOf("/c"));
    {
        auto scanner = Make<CScannerOptions>();
        ASSERT_EQ(scanner->GetFolderCount(), 2) << "a damaged list names no folder";
        EXPECT_EQ(shell::ItemIdListToBytes(scanner->GetFolder(1)->idList), BytesOf("/c"));
    }
    EXPECT_EQ(ReadKey()["scanner-pidl-1"].bytes, BytesOf("/c"));
    EXPECT_EQ(ReadKey().count("scanner-pidl-2"), 0u);
}

TEST_F(Features, ComparatorFieldListsLoadAsStored)
{
    PutText("ThumbMetaDataFields", "<Image:F-number>");
    PutText("ImageMetaDataFields", "");
    auto compare = Make<CCompareOptions>();
    EXPECT_EQ(compare->thumbMetaDataFields, "<Image:F-number>");
    EXPECT_EQ(compare->imageMetaDataFields, "") << "a stored text wins, even empty";
    compare->SetWindowRect(1, 2, 3, 4);
    int rectangle[4] = {};
    compare->GetWindowRect(rectangle);
    EXPECT_EQ(rectangle[0], 1);
    EXPECT_EQ(rectangle[3], 4);
}

TEST_F(Features, ColourManagementResetIsStoredAtOnce)
{
    auto colour = Make<CColorMgtOptions>();
    EXPECT_EQ(colour->enabledViewer, 1);
    EXPECT_EQ(colour->enabledEditor, 1);
    colour->monitorProfile = "/usr/share/color/icc/monitor.icc";
    colour->SetDefaults();
    auto stored = ReadKey();
    EXPECT_EQ(stored["colormgt-enabledviewer"].bytes, DwordBytes(0));
    EXPECT_EQ(stored["colormgt-enablededitor"].bytes, DwordBytes(0));
    EXPECT_EQ(stored["colormgt-monitorprofile"].bytes, TextBytes(""));
}

}  // namespace

} // namespace options_values_test
