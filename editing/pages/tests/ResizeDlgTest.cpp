// The resize page: the sizes it opens with, the linked fields with and without a kept ratio,
// the limits on the target size, renders, the ratio list with its custom entry, the typed
// resolution, the presets, and the file-size estimate on its worker (a result through the
// standard plug-in's JPEG, a second estimate that stops the first, and no temporary file left
// behind whatever the encoder did).

#include "editing/pages/ResizeDlg.h"

#include "controls/SpinButton.h"
#include "core/ThreadLib.h"
#include "editing/manager/CommandDocument.h"
#include "editing/pages/SizePageResources.h"
#include "editing/testing/RecordingFilterCB.h"
#include "platform/files/Paths.h"
#include "platform/sync/NamedSync.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace resize_dlg_test {

namespace {

using Picture = std::unique_ptr<Dib, void (*)(Dib*)>;

Picture Gradient(int width, int height)
{
    Picture picture(NewDib(width, height, 24), DeleteDib);
    for (int y = 0; y < height; ++y) {
        BYTE* row = picture->Row(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<BYTE>(x);
            row[3 * x + 1] = static_cast<BYTE>(y);
            row[3 * x + 2] = static_cast<BYTE>(x ^ y);
        }
    }
    return picture;
}

struct Presets : IDefaultConfigListSet {
    void AddPreset(const char* name, int size, const void* document) override
    {
        names.emplace_back(name);
        documents.emplace_back(static_cast<const char*>(document), static_cast<std::size_t>(size - 1));
    }
    std::vector<std::string> names;
    std::vector<std::string> documents;
};

void Fill(FilterSettings& settings, const std::string& document)
{
    settings.SetData(static_cast<int>(document.size() + 1), document.c_str());
}

// The estimate's scratch files left in the runtime folder.
int ScratchFiles()
{
    std::vector<std::string> names;
    files::ListFolder(NamedObjectFolder(), &names);
    int count = 0;
    for (const std::string& name : names)
        count += name.rfind("qor", 0) == 0 ? 1 : 0;
    return count;
}

class ResizeDlgTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        page_.reset();
        SetEstimateEncoder({});
        SetEstimatePlugInManager(nullptr);
        if (threads_)
            ThreadLib::Shutdown();
    }

    CResizeDlg& Open(int width, int height)
    {
        picture_ = Gradient(width, height);
        host_.source = picture_.get();
        page_ = std::make_unique<CResizeDlg>();
        FilterInfo info{};
        page_->GetPageInfo(&info, &host_);
        page_->CreatePage(&parent_);
        return *page_;
    }

    std::string Text(int id) { return GetDlgItemText(page_.get(), id); }
    QComboBox* List(int id) { return qobject_cast<QComboBox*>(GetDlgItem(page_.get(), id)); }

    void StartThreads() { threads_ = ThreadLib::Initialize() != 0; }

    bool application_ = (uitest::TestApplication(), true);
    QWidget parent_;
    RecordingFilterCB host_;
    Picture picture_{nullptr, DeleteDib};
    std::unique_ptr<CResizeDlg> page_;
    bool threads_ = false;
};

TEST_F(ResizeDlgTest, OpensWithThePicturesSizeInEveryUnit)
{
    CResizeDlg& page = Open(1600, 1200);
    EXPECT_EQ(page.FieldText(CResizeDlg::kPixelWidth), "1600");
    EXPECT_EQ(page.FieldText(CResizeDlg::kPixelHeight), "1200");
    EXPECT_EQ(page.FieldText(CResizeDlg::kPercentWidth), "100");
    EXPECT_EQ(page.FieldText(CResizeDlg::kPercentHeight), "100");
    EXPECT_EQ(page.FieldText(CResizeDlg::kPrintWidth), "5.33");
    EXPECT_EQ(page.FieldText(CResizeDlg::kPrintHeight), "4.00");
    EXPECT_EQ(Text(IDC_RESIZE_MEGAPIXELS), "1.92");
    EXPECT_EQ(Text(IDC_ESTIMATE_RESULT), "---");
    EXPECT_EQ(IsDlgButtonChecked(page_.get(), IDC_RESIZE_KEEP_RATIO), UINT{BST_CHECKED});
    EXPECT_EQ(List(IDC_RESIZE_FILTER)->currentIndex(), 5);
}

TEST_F(ResizeDlgTest, AKeptRatioMakesThePartnerFollowAndTheOtherUnitsToo)
{
    CResizeDlg& page = Open(1600, 1200);
    page.SetFieldText(CResizeDlg::kPixelWidth, "800");
    EXPECT_EQ(page.FieldText(CResizeDlg::kPixelHeight), "600");
    EXPECT_EQ(page.FieldText(CResizeDlg::kPercentWidth), "50");
    EXPECT_EQ(page.FieldText(CResizeDlg::kPercentHeight), "50");
    EXPECT_EQ(GetDlgItemText(page_.get(), IDC_RESIZE_PIXEL_WIDTH), "800") << "the typed field is left alone";

    // "3 x 2": the height two thirds of the width.
    page.ChooseRatio(3);
    EXPECT_EQ(page.FieldText(CResizeDlg::kPixelHeight), "533");
}

TEST_F(ResizeDlgTest, WithoutAPictureOnlyPercentAndPrintSizesAreOffered)
{
    page_ = std::make_unique<CResizeDlg>();
    FilterInfo info{};
    page_->GetPageInfo(&info, &host_); // the host has no picture
    page_->CreatePage(&parent_);
    EXPECT_EQ(page_->GetMode(), CResizeDlg::kModePercent);
    EXPECT_FALSE(GetDlgItem(page_.get(), IDC_RESIZE_PIXELS)->isEnabled());
    page_->ChooseMode(CResizeDlg::kModePixels);
    EXPECT_EQ(page_->GetMode(), CResizeDlg::kModePercent);
    int w = 0, h = 0;
    ASSERT_TRUE(page_->ComputeTargetSize(&w, &h));
    EXPECT_EQ(w, 100);
}

TEST_F(ResizeDlgTest, TheTargetIsHeldToFiveThousandWhileThePercentStays)
{
    CResizeDlg& page = Open(2000, 1000);
    page.ChooseMode(CResizeDlg::kModePercent);
    page.SetFieldText(CResizeDlg::kPercentWidth, "400");
    int w = 0, h = 0;
    ASSERT_TRUE(page.ComputeTargetSize(&w, &h));
    EXPECT_EQ(w, 5000);
    EXPECT_EQ(h, 4000);
    EXPECT_EQ(page.FieldText(CResizeDlg::kPercentWidth), "400");
}

// A number far beyond any size, typed into any field, is held to the limit before it is made
// a size: the target, the megapixels shown and the linked fields never wrap round.
TEST_F(ResizeDlgTest, ALongTypedNumberIsHeldToTheLimitInsteadOfWrappingRound)
{
    struct Case {
        int mode;
        int field;
        const char* typed;
        bool keepRatio;
        int width;
        int height;
        const char* megapixels;
    } cases[] = {
        {CResizeDlg::kModePercent, CResizeDlg::kPercentWidth, "99999999999", false, 5000, 1200, "6.00"},
        {CResizeDlg::kModePercent, CResizeDlg::kPercentWidth, "-99999999999", false, 0, 1200, "0.00"},
        {CResizeDlg::kModePixels, CResizeDlg::kPixelWidth, "99999999999", false, 5000, 1200, "6.00"},
        {CResizeDlg::kModePixels, CResizeDlg::kPixelWidth, "99999999999", true, 5000, 5000, "25.00"},
        {CResizeDlg::kModePercent, CResizeDlg::kPercentHeight, "1e300", true, 5000, 5000, "25.00"},
        {CResizeDlg::kModePixels, CResizeDlg::kPixelHeight, "nan", false, 1600, 0, "0.00"},
    };
    for (const Case& c : cases) {
        CResizeDlg& page = Open(1600, 1200);
        CheckDlgButton(page_.get(), IDC_RESIZE_KEEP_RATIO, c.keepRatio ? BST_CHECKED : BST_UNCHECKED);
        page.ClickKeepRatio();
        page.ChooseMode(c.mode);
        page.SetFieldText(c.field, c.typed);
        int w = 0, h = 0;
        ASSERT_TRUE(page.ComputeTargetSize(&w, &h)) << c.typed;
        EXPECT_EQ(w, c.width) << c.typed;
        EXPECT_EQ(h, c.height) << c.typed;
        EXPECT_EQ(Text(IDC_RESIZE_MEGAPIXELS), c.megapixels) << c.typed;
        for (int field : {CResizeDlg::kPixelWidth, CResizeDlg::kPixelHeight, CResizeDlg::kPercentWidth,
                          CResizeDlg::kPercentHeight})
            if (field != c.field) {
                EXPECT_NE(page.FieldText(field).front(), '-') << c.typed << " field " << field;
            }
    }

    // The render is of the held size, not of a wrapped one raised to three pixels.
    CResizeDlg& page = Open(400, 300);
    CheckDlgButton(page_.get(), IDC_RESIZE_KEEP_RATIO, BST_UNCHECKED);
    page.ClickKeepRatio();
    page.ChooseMode(CResizeDlg::kModePercent);
    page.SetFieldText(CResizeDlg::kPercentWidth, "99999999999");
    Dib* result = nullptr;
    ASSERT_TRUE(page.RenderFilter(picture_.get(), &result, nullptr, 1, 1, nullptr, nullptr, nullptr));
    Picture made(result, DeleteDib);
    EXPECT_EQ(made->GetWidth(), 5000);
    EXPECT_EQ(made->GetHeight(), 300);
}

TEST_F(ResizeDlgTest, RendersAtLeastThreePixelsAndNothingForTheSameSize)
{
    CResizeDlg& page = Open(64, 48);
    CheckDlgButton(page_.get(), IDC_RESIZE_KEEP_RATIO, BST_UNCHECKED);
    page.ClickKeepRatio();
    page.SetFieldText(CResizeDlg::kPixelWidth, "2");
    page.SetFieldText(CResizeDlg::kPixelHeight, "1");
    Dib* result = nullptr;
    ASSERT_TRUE(page.RenderFilter(picture_.get(), &result, nullptr, 1, 1, nullptr, nullptr, nullptr));
    Picture made(result, DeleteDib);
    EXPECT_EQ(made->GetWidth(), 3);
    EXPECT_EQ(made->GetHeight(), 3);

    page.SetFieldText(CResizeDlg::kPixelWidth, "64");
    page.SetFieldText(CResizeDlg::kPixelHeight, "48");
    result = nullptr;
    EXPECT_FALSE(page.RenderFilter(picture_.get(), &result, nullptr, 1, 1, nullptr, nullptr, nullptr));
    EXPECT_EQ(result, nullptr);
}

TEST_F(ResizeDlgTest, ATypedResolutionAboveAThousandBecomesAThousand)
{
    CResizeDlg& page = Open(1600, 1200);
    List(IDC_RESIZE_RESOLUTION)->setEditText("1500");
    page.TypeResolution();
    EXPECT_EQ(List(IDC_RESIZE_RESOLUTION)->currentText().toStdString(), "1000");

    // A resolution of 0 has no print size: the print fields keep theirs, nothing divides by it.
    List(IDC_RESIZE_RESOLUTION)->setEditText("0");
    page.TypeResolution();
    EXPECT_EQ(page.FieldText(CResizeDlg::kPrintWidth), "1.60");
    page.ChooseMode(CResizeDlg::kModePrint);
    int w = -1, h = -1;
    ASSERT_TRUE(page.ComputeTargetSize(&w, &h));
    EXPECT_EQ(w, 0);
}

TEST_F(ResizeDlgTest, PrintSizesStayBetweenAHundredthAndTheSpinsEnd)
{
    CResizeDlg& page = Open(1600, 1200);
    page.ChooseMode(CResizeDlg::kModePrint);
    QWidget* width = GetDlgItem(page_.get(), IDC_RESIZE_PRINT_WIDTH);
    struct Case {
        const char* typed;
        const char* kept;
    };
    for (const Case c : {Case{"40000", "32767.00"}, Case{"0", "0.01"}, Case{"2.50", "2.50"}}) {
        page.SetFieldText(CResizeDlg::kPrintWidth, c.typed);
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(width, &out);
        EXPECT_EQ(GetDlgItemText(page_.get(), IDC_RESIZE_PRINT_WIDTH), c.kept) << c.typed;
    }
    // The print spins only report steps: a hundredth each, kept inside the same range.
    NMUPDOWN step{};
    step.hdr.idFrom = IDC_RESIZE_PRINT_WIDTH_SPIN;
    step.hdr.code = UDN_DELTAPOS;
    step.iDelta = 3;
    EXPECT_EQ(
        SendMessage(WindowHandle(page_.get()), WM_NOTIFY, IDC_RESIZE_PRINT_WIDTH_SPIN, reinterpret_cast<LPARAM>(&step)),
        1);
    EXPECT_EQ(page.FieldText(CResizeDlg::kPrintWidth), "2.53");
    EXPECT_EQ(page.FieldText(CResizeDlg::kPrintHeight), "1.90") << "the kept ratio follows";
}

TEST_F(ResizeDlgTest, ThePresetsSetExactSizesOrPercentages)
{
    CResizeDlg& page = Open(1500, 1000);
    Presets presets;
    page.AddDefaultPresets(&presets);
    ASSERT_EQ(presets.names, (std::vector<std::string>{"一半大小", "雙倍大小", "640x480", "800x600", "1024x768"}));
    struct Case {
        int preset;
        int width, height;
    };
    for (const Case c : {Case{2, 640, 480}, Case{0, 750, 500}, Case{1, 3000, 2000}}) {
        FilterSettings settings;
        Fill(settings, presets.documents[static_cast<std::size_t>(c.preset)]);
        page.LoadSettings(&settings);
        int w = 0, h = 0;
        ASSERT_TRUE(page.ComputeTargetSize(&w, &h));
        EXPECT_EQ(w, c.width) << presets.names[static_cast<std::size_t>(c.preset)];
        EXPECT_EQ(h, c.height) << presets.names[static_cast<std::size_t>(c.preset)];
    }
}

TEST_F(ResizeDlgTest, TheDocumentKeepsTheActiveGroupOnly)
{
    CResizeDlg& page = Open(1600, 1200);
    page.SetFieldText(CResizeDlg::kPixelWidth, "800");
    std::string text;
    page.WriteSettingsDocument(&text);
    CommandDocument document;
    FilterSettings settings;
    Fill(settings, text);
    ASSERT_TRUE(document.ReadSettings(settings));
    struct Case {
        const char* id;
        int value;
    };
    for (const Case c :
         {Case{"RadioPixels", 1}, Case{"EditPixelWidth", 800}, Case{"EditPixelHeight", 600},
          Case{"EditPercentWidth", 0}, Case{"Filter", 5}, Case{"ActualResolution", 300}, Case{"KeepAspectRatio", 1}}) {
        int value = -1;
        EXPECT_TRUE(document.GetIntParameter(c.id, &value)) << c.id;
        EXPECT_EQ(value, c.value) << c.id;
    }
    double ratio = 0;
    EXPECT_TRUE(document.GetFloatParameter("AspectRatio", &ratio));
    EXPECT_DOUBLE_EQ(ratio, 0.75);
}

TEST_F(ResizeDlgTest, ACustomRatioNamesItsEntryUntilAnotherIsChosen)
{
    CResizeDlg& page = Open(1600, 1200);
    SetDialogShownHook([](HWND dialog) {
        SetDlgItemText(dialog, IDC_RATIO_WIDTH, "4");
        SetDlgItemText(dialog, IDC_RATIO_HEIGHT, "3");
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    page.ChooseRatio(6);
    SetDialogShownHook({});
    EXPECT_DOUBLE_EQ(page.Ratio(), 0.75);
    EXPECT_EQ(List(IDC_RESIZE_RATIO)->itemText(6).toStdString(), "自訂...(4x3)");
    page.ChooseRatio(1);
    EXPECT_EQ(List(IDC_RESIZE_RATIO)->itemText(6).toStdString(), "自訂...");
    EXPECT_DOUBLE_EQ(page.Ratio(), 1.0);

    // The dialog keeps typed values inside its range.
    SetDialogShownHook([](HWND dialog) {
        SetDlgItemText(dialog, IDC_RATIO_WIDTH, "5000");
        SetDlgItemText(dialog, IDC_RATIO_HEIGHT, "0");
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    page.ChooseRatio(6);
    SetDialogShownHook({});
    EXPECT_DOUBLE_EQ(page.Ratio(), 1.0 / 1000);
}

TEST_F(ResizeDlgTest, TheEstimateShowsTheSizeOfTheJpegAndLeavesNoFile)
{
    StartThreads();
    testsupport::TempDir plugIns{"resize-plugins"}, journal{"resize-journal"};
    std::unique_ptr<PlugInManager> manager =
        plugintest::StartPlugInManager(plugIns.path(), journal.path(), {LUMVEX_QORSTD_MODULE});
    ASSERT_TRUE(manager);
    manager->ScanFolders(PlugInManager::kAllFamilies);
    SetEstimatePlugInManager(manager.get());

    CResizeDlg& page = Open(320, 240);
    page.SetFileFormat(0); // no encoder of its own: written as JPEG
    page.SetFieldText(CResizeDlg::kPixelWidth, "160");
    page.EstimateFileSize();
    ASSERT_TRUE(uitest::RunUntil([&] {
        const std::string shown = Text(IDC_ESTIMATE_RESULT);
        return shown.find("bytes") != std::string::npos || shown.find("KB") != std::string::npos;
    })) << Text(IDC_ESTIMATE_RESULT);
    EXPECT_EQ(ScratchFiles(), 0);

    // The same estimate without the worker: the file the JPEG encoder wrote.
    Picture half(NewDib(160, 120, 24), DeleteDib);
    EXPECT_GT(::EstimateFileSize(*half, 0, nullptr, nullptr), 0);
    EXPECT_EQ(ScratchFiles(), 0);
    page_.reset();
    SetEstimatePlugInManager(nullptr);
}

TEST_F(ResizeDlgTest, AFailingEncoderLeavesNoFileAndNoResult)
{
    StartThreads();
    std::atomic<int> attempts{0};
    SetEstimateEncoder([&attempts](const Dib&, DWORD, const std::string& path, ProgressCallback, void*) {
        ++attempts;
        std::ofstream(path) << "half a picture";
        return -5;
    });
    CResizeDlg& page = Open(64, 48);
    page.EstimateFileSize();
    ASSERT_TRUE(uitest::RunUntil([&] { return !page.Estimator().IsRunning(); }));
    uitest::RunPending();
    EXPECT_EQ(attempts.load(), 2) << "the file's format, then JPEG";
    EXPECT_EQ(ScratchFiles(), 0);
    EXPECT_EQ(Text(IDC_ESTIMATE_RESULT).find("bytes"), std::string::npos);
}

TEST_F(ResizeDlgTest, ASecondEstimateStopsTheFirstAndAPreviewCancelsIt)
{
    StartThreads();
    std::atomic<int> entered{0};
    std::atomic<int> stopped{0};
    // Writes until told to stop; the second call finishes at once.
    SetEstimateEncoder([&](const Dib&, DWORD, const std::string& path, ProgressCallback progress, void* context) {
        if (++entered == 1) {
            while (progress(context, 0, 1) != 0)
                std::this_thread::yield();
            ++stopped;
            return -7;
        }
        std::ofstream(path) << "done";
        return 0;
    });
    CResizeDlg& page = Open(64, 48);
    page.EstimateFileSize();
    ASSERT_TRUE(uitest::RunUntil([&] { return entered.load() == 1; }));
    page.EstimateFileSize(); // waits for the first
    EXPECT_EQ(stopped.load(), 1);
    ASSERT_TRUE(uitest::RunUntil([&] { return Text(IDC_ESTIMATE_RESULT) == "4 bytes"; })) << Text(IDC_ESTIMATE_RESULT);
    EXPECT_EQ(entered.load(), 2) << "a stopped estimate tries no second format";
    EXPECT_EQ(ScratchFiles(), 0);
}

} // namespace

} // namespace resize_dlg_test
