#include "discs/wizard/BurnWizardSheet.h"

#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "discs/wizard/BurnWizardResources.h"
#include "discs/wizard/tests/WizardFixture.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

using uitest::RunUntil;

namespace {

class BurnWizardSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        key_.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        for (const char* value : {kDiscOptionsValue, kSlideshowOptionsValue, kSlideshowSizeIndexValue,
                                  kSlideshowWidthValue, kSlideshowHeightValue, kWriterDeviceValue})
            key_.DeleteValue(value);
    }
    std::unique_ptr<CBurnWizardSheet> MakeSheet(DirEntryRefCountPtr album = {})
    {
        BurnWizardLinks links;
        links.options = &options_;
        links.runCommand = [this](UINT command) { commands_.push_back(command); };
        if (album)
            return std::make_unique<CBurnWizardSheet>("Create Disc Wizard", nullptr, std::move(links), album, 0);
        return std::make_unique<CBurnWizardSheet>("Create Disc Wizard", nullptr, std::move(links), true, false, 0);
    }

    RegKey key_;
    COptions options_{kOptionsKeyPath};
    std::vector<UINT> commands_;
};

} // namespace

TEST_F(BurnWizardSheetTest, OptionsStartAsAStandardDiscWithCatalogueAndStructure)
{
    auto sheet = MakeSheet();
    sheet->LoadDiscOptions();
    const BurnChoices& choices = sheet->Choices();
    EXPECT_EQ(choices.OptionBits(), 37u);
    EXPECT_TRUE(choices.standardDisc && choices.addCatalogue && choices.keepStructure);
    EXPECT_EQ(choices.tempFolder, CCategoryTreeOptions::DefaultBurnImageLocation());

    sheet->Choices().mpv = 1;
    sheet->Choices().tempFolder = "/chosen";
    sheet->SaveDiscOptions();
    EXPECT_EQ(key_.ReadDword(kDiscOptionsValue, 0), 0u) << "saved only once the options page was shown";
    sheet->Choices().optionsShown = 1;
    sheet->SaveDiscOptions();
    EXPECT_EQ(key_.ReadDword(kDiscOptionsValue, 0), 37u | kDiscOptionMpv);
    LockHolder<CCategoryTreeOptions> category(options_.GetCategoryTreeOptions());
    EXPECT_EQ(category->burnImageLocation, "/chosen");
}

TEST_F(BurnWizardSheetTest, OnlyASlideshowOptionOfOneLimitsTheSize)
{
    const struct {
        DWORD stored;
        int reduce;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {0xFFFFFFFF, 0}};
    for (const auto& c : cases) {
        key_.WriteDword(kSlideshowOptionsValue, c.stored);
        auto sheet = MakeSheet();
        sheet->LoadSlideshowOptions();
        EXPECT_EQ(sheet->Choices().reduceSize, c.reduce) << c.stored;
        EXPECT_EQ(sheet->Choices().width, 640);
        EXPECT_EQ(sheet->Choices().height, 480);
    }
    auto sheet = MakeSheet();
    EXPECT_EQ(sheet->LoadWriterDeviceID(), -1);
    sheet->Choices().deviceIndex = 2;
    sheet->SaveOptions();
    EXPECT_EQ(sheet->LoadWriterDeviceID(), -1) << "no writer was chosen";
    sheet->Choices().deviceChosen = 1;
    sheet->Choices().slideshowShown = 1;
    sheet->Choices().reduceSize = 1;
    sheet->SaveOptions();
    EXPECT_EQ(sheet->LoadWriterDeviceID(), 2);
    EXPECT_EQ(key_.ReadDword(kSlideshowOptionsValue, 0), 1u);
}

TEST_F(BurnWizardSheetTest, TheContentFitsWhenTheSectorsHoldItExactly)
{
    auto sheet = MakeSheet();
    const struct {
        std::uint64_t total;
        std::uint64_t sectors;
        bool fits;
    } cases[] = {
        {2048 * 5, 5, true},
        {2048 * 5, 4, false},
        {2048 * 5 + 1, 5, false},
        {0, 0, true},
        {std::uint64_t(4) << 40, std::uint64_t(1) << 31, true}, // beyond 32 bits
    };
    for (const auto& c : cases) {
        sheet->Build().totalSize = c.total;
        EXPECT_EQ(sheet->FitsOnMedium(c.sectors), c.fits) << c.total << " in " << c.sectors;
    }
}

TEST_F(BurnWizardSheetTest, WorkerMessagesReachThePages)
{
    auto sheet = MakeSheet();
    const HWND window = WindowHandle(sheet.get());
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::string status;
    } cases[] = {
        {kBuildTreeMessage, 1, 0, BurnWizardString(IDS_BURN_PREPARE_FLAT)},
        {kBuildTreeMessage, 0, 0, BurnWizardString(IDS_BURN_PREPARE_STRUCTURE)},
        {kBuildPicturesMessage, 3, 7,
         std::string(BurnWizardString(IDS_BURN_PREPARE_SLIDESHOW)) + "\n\n正在處理 3 之 7 圖像..."},
        {kBuildSizeMessage, 0, 0, BurnWizardString(IDS_BURN_TOTAL_SIZE)},
    };
    for (const auto& c : cases) {
        PostMessage(window, c.message, c.wParam, c.lParam);
        uitest::RunPending();
        EXPECT_EQ(sheet->MediaPage().status, c.status) << c.message;
    }

    sheet->Layout().errorCode = kBuildErrorFileNotFound;
    sheet->Layout().errorPath = "/gone.jpg";
    PostMessage(window, kBuildEndMessage, 0, 0);
    uitest::RunPending();
    EXPECT_EQ(sheet->MediaPage().buildResult, 0);
    EXPECT_EQ(sheet->MediaPage().buildError, kBuildErrorFileNotFound);
    EXPECT_EQ(sheet->MediaPage().buildErrorPath, "/gone.jpg");

    PostMessage(window, kImageStartMessage, 0, 1);
    uitest::RunPending();
    EXPECT_EQ(sheet->ProgressPage().status, BurnWizardString(IDS_BURN_CONTENT_TOO_LARGE));
    EXPECT_EQ(sheet->FinishPage().result, 1);
    EXPECT_EQ(sheet->ActiveIndex(), 6);

    sheet->EmptyBurnCategory();
    sheet->ClearImageBasket();
    EXPECT_EQ(commands_, (std::vector<UINT>{2101, 2381}));
}

TEST_F(BurnWizardSheetTest, TheSummaryNamesTheChoices)
{
    auto sheet = MakeSheet();
    BurnChoices& choices = sheet->Choices();
    choices.discLabel = "Trip";
    choices.fromBasket = 1;
    choices.standardDisc = choices.addSlideshow = choices.reduceSize = choices.addAsAmbryx = 1;
    choices.writerName = "LUMVEX DVDRW";
    choices.speedText = "8x";
    const std::string text = sheet->BuildSummaryText();
    const std::string expected =
        std::string("- 光碟標簽:  Trip\r\n- 在選圖櫃中的物件\r\n- 全部檔案放進光碟的根目錄中\r\n") +
        "- 僅來源檔\r\n     - 包括 HTML 投影片\r\n          - 縮小到指定的上限大小。\r\n" +
        "- 光碟燒錄機:  LUMVEX DVDRW\r\n- 寫入速度:  8x\r\n- 自動建立相片光碟";
    EXPECT_EQ(text, expected);
}

namespace {

// A browser window with a selection of one file and an empty image basket.
class SelectionBrowser : public IBrowser {
public:
    void GetEntryCount(int kind, int* count) override { *count = kind == 0 ? 1 : 0; }
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
};

class SheetOverCatalogueTest : public wizardtest::WizardTest {};

} // namespace

TEST_F(SheetOverCatalogueTest, TheSheetFindsTheBurnCategoryAndAsksTheCatalogueAboutIt)
{
    uitest::TestApplication();
    BurnCategory();
    SelectionBrowser browser;
    BurnWizardLinks links;
    links.browser = &browser;
    links.context = &context_;
    links.sources = std::make_unique<wizardtest::TableSources>(context_);
    auto* sources = static_cast<wizardtest::TableSources*>(links.sources.get());
    sources->selections[0] = {Make("a.jpg")};
    CBurnWizardSheet sheet("Create Disc Wizard", nullptr, std::move(links), true, false, 0);
    ASSERT_TRUE(sheet.AttachToBrowser());
    EXPECT_TRUE(sheet.HasFileListSelection());
    EXPECT_FALSE(sheet.HasBasketItems());
    EXPECT_TRUE(sheet.IsBurnCategoryEmpty());
    sources->categoryFiles[burnId_] = {Make("b.jpg")};
    EXPECT_FALSE(sheet.IsBurnCategoryEmpty());
    sources->failCategories = true;
    EXPECT_TRUE(sheet.IsBurnCategoryEmpty()) << "a catalogue that cannot answer holds nothing to burn";

    CBurnWizardSheet lost("Create Disc Wizard", nullptr, BurnWizardLinks(), true, false, 0);
    EXPECT_FALSE(lost.AttachToBrowser());
}

TEST_F(BurnWizardSheetTest, AnAlbumDiscHasAHelpButtonThatOpensTheWizardsTopic)
{
    std::vector<int> topics;
    ProgramHelpOpener previous = SetProgramHelpOpener([&](int topic) -> LONG {
        topics.push_back(topic);
        return 0;
    });
    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope scope{&plugIns};
    modeltest::TestDataManagerContext context;
    testsupport::TempDir dir("album-disc");
    auto sheet = MakeSheet(context.GetEntry(dir.file("album.pvm")));
    EXPECT_EQ(sheet->IsAlbumDisc(), 1);
    EXPECT_EQ(sheet->WasFileListFocused(), 0);
    sheet->PressHelp();
    EXPECT_EQ(topics, std::vector<int>{kCreateDiscHelpContext});
    SetProgramHelpOpener(previous);
}
