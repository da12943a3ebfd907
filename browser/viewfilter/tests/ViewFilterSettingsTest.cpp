#include "browser/viewfilter/tests/ViewFilterTestSupport.h"

#include "browser/viewfilter/ViewFilterResources.h"
#include "model/AmbryxCatalogue.h"
#include "platform/shell/Shell.h"

#include <map>

namespace viewfiltertest {
namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<BYTE>;

class SettingsTest : public ViewFilterTest {
protected:
    void SetUp() override
    {
        ViewFilterTest::SetUp();
        SetStartInLastDir(1);
    }
    void SetStartInLastDir(int on)
    {
        SetOption(&COptions::GetBrowserOptions, [on](CBrowserOptions& o) { o.startInLastDir = on; });
    }
    // Every stored value of the key, by name.
    std::map<std::string, Bytes> Stored()
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        StringTable names;
        names.SetOwnsItems(true);
        key.ListValueNames(names);
        std::map<std::string, Bytes> values;
        for (std::int32_t i = 0; i < names.GetCount(); ++i) {
            DWORD size = 0;
            std::unique_ptr<BYTE[]> data(key.ReadValueAlloc(names[i], &size));
            values[names[i]] = Bytes(data.get(), data.get() + size);
        }
        return values;
    }
    void Write(const char* name, const Bytes& bytes)
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.WriteBinary(name, bytes.data(), static_cast<DWORD>(bytes.size()));
    }
    void WriteDword(const char* name, DWORD value)
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.WriteDword(name, value);
    }
    static DWORD Dword(const Bytes& bytes)
    {
        return bytes.size() == 4 ? bytes[0] | bytes[1] << 8 | bytes[2] << 16 | DWORD(bytes[3]) << 24 : 0xFFFFFFFF;
    }
    // A filter that saved its selection and a fresh one that loaded it.
    TestViewFilter& Reload()
    {
        DropFilter();
        return MakeFilter();
    }
    std::size_t IdListBytes(const std::string& path)
    {
        LPITEMIDLIST list = shell::ItemIdListFromPath(path);
        const std::size_t bytes = shell::ItemIdListBytes(list);
        shell::FreeItemIdList(list);
        return bytes;
    }
};

TEST_F(SettingsTest, TheWholeSelectionRoundTripsByteForByte)
{
    const std::string a = MakeFolder("a"), b = MakeFolder("b");
    TestViewFilter& filter = ActiveFilter(a);
    const CCategory cats = MakeCategory("Cats"), dogs = MakeCategory("Dogs");
    filter.SetFolders(Table({a, b}), 0);
    filter.SetDateRanges({{Time(2004, 2, 1, 0), Time(2004, 2, 29, 23, 59)}});
    filter.SetCategories({cats, dogs}, kCategoryTypeRatings, {5, 0}, 0);
    WaitIdle();
    DropFilter();

    std::map<std::string, Bytes> saved = Stored();
    EXPECT_EQ(Dword(saved["ViewFilterMode"]), kFilterCategories);
    EXPECT_EQ(Dword(saved["ViewFilterSavedFolderCount"]), 2u);
    EXPECT_EQ(Dword(saved["ViewFilterSavedArchiveFolderCount"]), 0u);
    EXPECT_EQ(Dword(saved["ViewFilterSavedAmbryxFolderCount"]), 0u);
    EXPECT_EQ(saved["ViewFilterSavedFolder"].size(), IdListBytes(a) + 4 + IdListBytes(b) + 4);
    EXPECT_EQ(Dword(saved["ViewFilterSavedFolderPIDLArraySize"]), saved["ViewFilterSavedFolder"].size());
    EXPECT_EQ(saved["ViewFilterSavedArchiveFolder"], Bytes{0}) << "written empty while folders are selected";
    EXPECT_EQ(saved.count("ViewFilterSavedAmbryxFolder"), 0u);
    EXPECT_EQ(Dword(saved["CatBrowsingType"]), kCategoryTypeRatings);
    ASSERT_EQ(saved["ViewFilterSavedCat"].size(), 16u);
    EXPECT_EQ(saved["ViewFilterSavedCat"][0], BYTE(cats.GetID()));
    EXPECT_EQ(saved["ViewFilterSavedRatings"], (Bytes{5, 0, 0, 0, 0, 0, 0, 0}));
    const Bytes range = saved["ViewFilterSavedCalDateRanges"];
    ASSERT_EQ(range.size(), 32u);
    EXPECT_EQ(Bytes(range.begin(), range.begin() + 4), (Bytes{0xD4, 0x07, 2, 0})) << "2004, February";
    EXPECT_EQ(range[16 + 6], 29) << "the end's day";

    TestViewFilter& loaded = Reload();
    EXPECT_EQ(loaded.GetMode(), kFilterCategories);
    EXPECT_EQ(Paths(loaded.GetFolders()), Strings({a, b}));
    ASSERT_EQ(loaded.GetCategories().size(), 2u);
    EXPECT_EQ(loaded.GetCategories()[1].GetName(), "Dogs");
    EXPECT_EQ(loaded.GetRatings(), (std::vector<int>{5, 0}));
    ASSERT_EQ(loaded.GetDateRangeCount(), 1);
    EXPECT_EQ(loaded.GetCategoryType(), kCategoryTypeRatings);
    loaded.BrowseToPath("");
    WaitIdle();
    EXPECT_EQ(browser_->CountCode(21), 1);
    EXPECT_EQ(manager_->LastRequest().kind, kBrowseCatalogueQuery);

    DropFilter();
    EXPECT_EQ(Stored(), saved);
}

TEST_F(SettingsTest, WithoutStartInLastDirOnlyTheModeIsKept)
{
    SetStartInLastDir(0);
    const std::string a = MakeFolder("a");
    {
        LockHolder<CBrowserOptions> options(browser_->GetOptions()->GetBrowserOptions());
        LPITEMIDLIST list = shell::ItemIdListFromPath(a);
        options->SetDefaultFolderIDList(list);
        shell::FreeItemIdList(list);
    }
    TestViewFilter& filter = ActiveFilter(MakeFolder("b"));
    filter.SetCategories({MakeCategory("Cats")}, 0, {}, 0);
    WaitIdle();
    DropFilter();
    const std::map<std::string, Bytes> saved = Stored();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(Dword(saved.at("ViewFilterMode")), kFilterCategories);

    TestViewFilter& next = MakeFilter();
    EXPECT_EQ(next.GetMode(), kFilterCategories);
    next.BrowseToPath("");
    EXPECT_EQ(next.GetMode(), kFilterFolders);
    EXPECT_EQ(Paths(next.GetFolders()), Strings({a})) << "the default folder";
    EXPECT_TRUE(next.shownMessages.empty());
}

TEST_F(SettingsTest, WhenEverySavedFolderIsGoneMyPicturesIsShownWithOneMessage)
{
    const std::string a = MakeFolder("a"), b = MakeFolder("b");
    TestViewFilter& filter = ActiveFilter(a);
    filter.SetFolders(Table({a, b}), 0);
    WaitIdle();
    DropFilter();
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);

    TestViewFilter& loaded = MakeFilter();
    EXPECT_EQ(loaded.shownMessages, Strings({ViewFilterString(IDS_SAVED_FOLDERS_GONE)}));
    EXPECT_EQ(Paths(loaded.GetFolders()), Strings({shell::GetSpecialFolder(shell::SpecialFolder::Pictures)}));
}

TEST_F(SettingsTest, ASearchAtTheEndStartsEmptyInSearchMode)
{
    ActiveFilter(MakeFolder("a"));
    SearchRequestNotification search;
    browser_->Notify(&search);
    WaitIdle();
    DropFilter();

    TestViewFilter& loaded = MakeFilter();
    const int completions = browser_->CountMessages(WM_BROWSE_COMPLETED);
    EXPECT_EQ(loaded.BrowseToPath(""), 1);
    WaitIdle();
    EXPECT_EQ(loaded.GetMode(), kFilterSearch);
    EXPECT_EQ(browser_->CountMessages(WM_BROWSE_COMPLETED), completions + 1);
    EXPECT_EQ(loaded.GetEmptyListTextId(), IDS_EMPTY_SEARCH);
    EXPECT_TRUE(Results().empty());
}

TEST_F(SettingsTest, TheRestoredSelectionIsNotShownOnceTheFrameIsGone)
{
    ActiveFilter(MakeFolder("a"));
    TestViewFilter& loaded = Reload();
    browser_->DestroyFrame();
    EXPECT_EQ(loaded.BrowseToPath(""), 0);
}

TEST_F(SettingsTest, OfflineMediaIsSavedAsAZeroDiscId)
{
    const std::string path = kOfflineMediaPath;
    DirEntryRefCountPtr offline = context_->GetEntry(path);
    ASSERT_TRUE(offline);
    TestViewFilter& filter = ActiveFilter(MakeFolder("a"));
    CDirRefTable folders;
    folders.Add(offline);
    filter.SetFolders(folders, 0);
    WaitIdle();
    DropFilter();

    std::map<std::string, Bytes> saved = Stored();
    EXPECT_EQ(Dword(saved["ViewFilterSavedAmbryxFolderCount"]), 1u);
    EXPECT_EQ(saved["ViewFilterSavedAmbryxFolder"], Bytes(8, 0));
    TestViewFilter& loaded = MakeFilter();
    ASSERT_EQ(loaded.GetFolderCount(), 1);
    EXPECT_EQ(loaded.GetFolders().GetAtOrNull(0)->GetPath(), path);
}

TEST_F(SettingsTest, ADiscFolderWithoutCatalogueIdTakesNoSlot)
{
    std::int64_t rootId = 0;
    ASSERT_TRUE(AddAmbryxRoot("1234-ABCD", "Holiday", &rootId, context_.get()));
    DirEntryRefCountPtr disc = context_->GetEntry("Holiday");
    ASSERT_TRUE(disc);
    const std::string a = MakeFolder("a");
    TestViewFilter& filter = ActiveFilter(a);
    CDirRefTable folders = Table({a});
    folders.InsertAt(0, disc);
    RefCountPtr<CVirtualFolder> discFolder;
    disc->OpenAsFolder(discFolder);
    ASSERT_TRUE(discFolder && discFolder->IsOfflineMedia()) << "a catalogued disc";
    // The catalogue fails from now on: the disc's folder id is never had.
    context_->Catalogue().SetRefusing(true);
    filter.SetFolders(folders, 0);
    WaitIdle();
    DropFilter();
    context_->Catalogue().SetRefusing(false);

    std::map<std::string, Bytes> saved = Stored();
    EXPECT_EQ(Dword(saved["ViewFilterSavedAmbryxFolderCount"]), 0u);
    EXPECT_EQ(saved.count("ViewFilterSavedAmbryxFolder"), 0u);
    EXPECT_EQ(Dword(saved["ViewFilterSavedFolderCount"]), 1u);
    EXPECT_EQ(Paths(MakeFilter().GetFolders()), Strings({a})) << "no \"Offline Media\" from an empty slot";

}

TEST_F(SettingsTest, ACataloguedDiscIsSavedByItsFolderId)
{
    std::int64_t rootId = 0;
    ASSERT_TRUE(AddAmbryxRoot("1234-ABCD", "Holiday", &rootId, context_.get()));
    TestViewFilter& filter = ActiveFilter(MakeFolder("a"));
    filter.SetFolders(Table({"Holiday"}), 0);
    WaitIdle();
    DropFilter();
    std::map<std::string, Bytes> saved = Stored();
    EXPECT_EQ(Dword(saved["ViewFilterSavedAmbryxFolderCount"]), 1u);
    EXPECT_EQ(Dword(saved["ViewFilterSavedFolderCount"]), 0u);
    ASSERT_EQ(saved["ViewFilterSavedAmbryxFolder"].size(), 8u);
    EXPECT_NE(saved["ViewFilterSavedAmbryxFolder"], Bytes(8, 0)) << "the disc's catalogue folder id";
}

TEST_F(SettingsTest, DiscFoldersComeBackThroughTheCatalogue)
{
    const std::string a = MakeFolder("a");
    browser_->folderPaths[77] = a;
    WriteDword("ViewFilterSavedAmbryxFolderCount", 3);
    Write("ViewFilterSavedAmbryxFolder", {77, 0, 0, 0, 0, 0, 0, 0, 78, 0, 0, 0, 0, 0, 0, 0, 77, 0, 0, 0, 0, 0, 0, 0});
    TestViewFilter& loaded = MakeFilter();
    EXPECT_EQ(Paths(loaded.GetFolders()), Strings({a, a})) << "an id the catalogue does not know is dropped";
    EXPECT_TRUE(loaded.shownMessages.empty());
}

TEST_F(SettingsTest, ArchiveFoldersAreKeptAsOneString)
{
    const std::string a = MakeFolder("a");
    const std::string zip1 = WriteFile("one.zip"), zip2 = WriteFile("two.zip");
    WriteDword("ViewFilterSavedArchiveFolderCount", 3);
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    key.WriteString("ViewFilterSavedArchiveFolder", (zip1 + "|" + dir_.file("gone.zip") + "||" + zip2).c_str());
    TestViewFilter& loaded = MakeFilter();
    EXPECT_EQ(Paths(loaded.GetFolders()), Strings({zip1, zip2}));

    loaded.BrowseToPath("");
    WaitIdle();
    DropFilter();
    std::map<std::string, Bytes> saved = Stored();
    EXPECT_EQ(Dword(saved["ViewFilterSavedArchiveFolderCount"]), 2u);
    const std::string text(saved["ViewFilterSavedArchiveFolder"].begin(), saved["ViewFilterSavedArchiveFolder"].end());
    EXPECT_EQ(text, zip1 + "|" + zip2 + std::string(1, '\0'));
    EXPECT_EQ(Dword(saved["ViewFilterSavedFolderCount"]), 0u);
    EXPECT_EQ(saved.count("ViewFilterSavedFolder"), 0u);
}

TEST_F(SettingsTest, DamagedBlocksAreSkippedAndTheRestRestored)
{
    const std::string a = MakeFolder("a"), b = MakeFolder("b");
    TestViewFilter& filter = ActiveFilter(a);
    filter.SetFolders(Table({a, b}), 0);
    filter.SetDateRanges({{Time(2004, 2, 1, 0), Time(2004, 2, 29, 23)}});
    filter.SetCategories({MakeCategory("Cats"), MakeCategory("Dogs")}, kCategoryTypeRatings, {1, 2}, 0);
    WaitIdle();
    DropFilter();
    const std::map<std::string, Bytes> saved = Stored();

    // Every block cut at every length: the block is skipped, the other parts come back. A
    // loaded filter saves again when it goes, so every case starts from the saved values.
    auto load = [&](const char* name, const Bytes& bytes) -> TestViewFilter& {
        for (const auto& [value, stored] : saved)
            Write(value.c_str(), stored);
        Write(name, bytes);
        return MakeFilter();
    };
    for (const std::string name : {"ViewFilterSavedFolder", "ViewFilterSavedCat", "ViewFilterSavedRatings",
                                   "ViewFilterSavedCalDateRanges"}) {
        const Bytes whole = saved.at(name);
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            SCOPED_TRACE(name + " cut at " + std::to_string(cut));
            TestViewFilter& loaded = load(name.c_str(), Bytes(whole.begin(), whole.begin() + cut));
            EXPECT_EQ(loaded.GetDateRangeCount(), name == "ViewFilterSavedCalDateRanges" ? 0 : 1);
            EXPECT_EQ(loaded.GetCategories().size(), name == "ViewFilterSavedCat" ? 0u : 2u);
            EXPECT_EQ(loaded.GetRatings().size(), name == "ViewFilterSavedRatings" ? 0u : 2u);
            if (name != "ViewFilterSavedFolder")
                EXPECT_EQ(loaded.GetFolderCount(), 2);
            else
                EXPECT_LE(loaded.GetFolderCount(), 1);
            DropFilter();
        }
    }
    // Counts, sizes and record lengths far beyond the blocks.
    const Bytes huge{0xF0, 0xFF, 0xFF, 0xFF};
    for (const char* name : {"ViewFilterSavedFolderCount", "ViewFilterSavedFolderPIDLArraySize",
                             "ViewFilterSavedCatCount", "ViewFilterSavedRatingsCount",
                             "ViewFilterSavedCalDateRangesCount", "ViewFilterSavedAmbryxFolderCount"}) {
        SCOPED_TRACE(name);
        load(name, huge);
        DropFilter();
    }
    Bytes lengths = saved.at("ViewFilterSavedFolder");
    std::copy(huge.begin(), huge.end(), lengths.begin());
    TestViewFilter& none = load("ViewFilterSavedFolder", lengths);
    EXPECT_EQ(Paths(none.GetFolders()), Strings({shell::GetSpecialFolder(shell::SpecialFolder::Pictures)}));
    EXPECT_EQ(none.shownMessages.size(), 1u);
    DropFilter();
    Bytes items = saved.at("ViewFilterSavedFolder");
    items[4] = 0xFF; // the first ID list's first item size
    EXPECT_EQ(Paths(load("ViewFilterSavedFolder", items).GetFolders()), Strings({b}));
}

TEST_F(SettingsTest, AStartPathThatNamesNothingShowsTheDefaultFolder)
{
    const std::string fallback = MakeFolder("default");
    {
        LockHolder<CBrowserOptions> options(browser_->GetOptions()->GetBrowserOptions());
        LPITEMIDLIST list = shell::ItemIdListFromPath(fallback);
        options->SetDefaultFolderIDList(list);
        shell::FreeItemIdList(list);
    }
    SetStartInLastDir(0);
    TestViewFilter& filter = MakeFilter();
    const std::string missing = dir_.file("missing");
    EXPECT_EQ(filter.BrowseToPath(missing), 1);
    EXPECT_EQ(filter.shownMessages, Strings({FormatViewFilterString(IDS_CANNOT_BROWSE_FOLDER, missing)}));
    EXPECT_EQ(Paths(filter.GetFolders()), Strings({fallback}));
}

TEST_F(SettingsTest, AMissingDefaultFolderFallsBackForThisRunOnly)
{
    SetStartInLastDir(0);
    const std::string removable = dir_.file("stick/photos");
    {
        LockHolder<CBrowserOptions> options(browser_->GetOptions()->GetBrowserOptions());
        LPITEMIDLIST list = shell::ItemIdListFromPath(removable);
        options->SetDefaultFolderIDList(list);
        shell::FreeItemIdList(list);
    }
    TestViewFilter& filter = MakeFilter();
    filter.BrowseToPath("");
    const std::string pictures = shell::GetSpecialFolder(shell::SpecialFolder::Pictures);
    EXPECT_EQ(Paths(filter.GetFolders()), Strings({pictures}));
    EXPECT_EQ(filter.shownMessages, Strings({FormatViewFilterString(IDS_CANNOT_BROWSE_FOLDER, removable)}));

    LockHolder<CBrowserOptions> options(browser_->GetOptions()->GetBrowserOptions());
    LPITEMIDLIST stored = nullptr;
    ASSERT_TRUE(options->GetDefaultFolderIDList(&stored));
    EXPECT_EQ(ItemIDListPathOrName(stored), removable) << "the default stays for the next start";
    shell::FreeItemIdList(stored);
}

} // namespace
} // namespace viewfiltertest
