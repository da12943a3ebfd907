// The output tab of contact sheets written as files, offscreen: default names from a fresh
// profile, the format's extension, sizes and margins kept in range, the paths and the create
// button, the encoder's settings in the store, the overwrite question, and the run from the
// print dialog with its extension question.

#include "printing/ContactSheetOutputDlg.h"
#include "printing/PrintDlg.h"
#include "printing/PrintResources.h"
#include "printing/tests/FakePrinters.h"

#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "imaging/Dib.h"
#include "model/DirEntry.h"
#include "model/testing/TestContext.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace contact_sheet_output_dlg_test {

namespace {

const char kSettingsKey[] = "Software\\Qor Systems\\Lumvex\\70\\ContactSheetOutputDlgTest";
constexpr DWORD kBmpCode = 0x504D42;
constexpr DWORD kJpegCode = 0x47504A;

void Click(QWidget* dialog, int id)
{
    qobject_cast<QAbstractButton*>(GetDlgItem(dialog, id))->click();
}

class OutputTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        threadsOpened_ = ThreadLib::Initialize() != 0;
        printers_.printers = {printtest::Printer("Office")};
        printers_.defaultPrinter = "Office";
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kSettingsKey);
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, (std::string(kSettingsKey) + "CS").c_str());
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        modelScope_ = std::make_unique<modeltest::FolderModelScope>(&modelPlugIns_);
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
    }

    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        if (dialog_)
            dialog_->OnCancel();
        dialog_.reset();
        entries_.RemoveAll();
        pictures_.clear();
        context_.reset();
        modelScope_.reset();
        manager_.reset();
        if (threadsOpened_)
            ThreadLib::Shutdown();
    }

    CContactSheetOutputDlg& Open(int pictures = 1)
    {
        if (dialog_)
            dialog_->OnCancel();
        dialog_.reset();
        entries_.RemoveAll();
        pictures_.clear();
        PrintDialogRequest request;
        request.title = "Lumvex";
        request.settingsKey = kSettingsKey;
        request.show = 1;
        request.inMemory = 1;
        dialog_ = std::make_unique<CPrintDlg>(request, kPrintKindOutput);
        std::vector<Image*> borrowed;
        for (int i = 0; i < pictures; ++i) {
            pictures_.push_back(std::make_unique<Image>(*manager_, nullptr, false));
            Dib* dib = NewDib(80, 60, 24);
            EXPECT_EQ(pictures_.back()->SetFromDib(dib), 1);
            DeleteDib(dib);
            borrowed.push_back(pictures_.back().get());
            entries_.Add(context_->GetEntry(folder_.file("p" + std::to_string(i) + ".jpg")));
        }
        dialog_->BorrowPictures(borrowed, context_.get(), &entries_);
        dialog_->beep = [this] { ++beeps_; };
        dialog_->OnInitDialog();
        CContactSheetOutputDlg* tab = dialog_->OutputSettings();
        EXPECT_TRUE(tab && tab->IsReady());
        return *tab;
    }

    static QComboBox* Combo(CContactSheetOutputDlg& tab, int id)
    {
        return qobject_cast<QComboBox*>(GetDlgItem(&tab, id));
    }
    bool CreateEnabled() const { return GetDlgItem(dialog_.get(), IDC_PRINT)->isEnabled(); }
    void ChooseFormat(CContactSheetOutputDlg& tab, DWORD code)
    {
        QComboBox* formats = Combo(tab, IDC_OUTPUT_FORMAT);
        const int index = formats->findData(QVariant::fromValue(static_cast<uint>(code)));
        ASSERT_GE(index, 0);
        formats->setCurrentIndex(index);
        Q_EMIT formats->activated(index);
    }

    testsupport::TempDir plugIns_, journal_, folder_;
    bool threadsOpened_ = false;
    printtest::FakePrinters printers_;
    std::unique_ptr<PlugInManager> manager_;
    modeltest::TestPlugIns modelPlugIns_;
    std::unique_ptr<modeltest::FolderModelScope> modelScope_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::vector<std::unique_ptr<Image>> pictures_;
    CDirRefTable entries_;
    std::unique_ptr<CPrintDlg> dialog_;
    int beeps_ = 0;
};

TEST_F(OutputTab, AFreshProfileShowsTheDefaultNamesBesideTheFirstPicture)
{
    CContactSheetOutputDlg& tab = Open();
    const std::string folder = folder_.path();
    EXPECT_EQ(Combo(tab, IDC_OUTPUT_PATH)->currentText().toStdString(), folder + "/圖檔目錄.bmp");
    EXPECT_EQ(Combo(tab, IDC_OUTPUT_MAP_PATH)->currentText().toStdString(), folder + "/ImageMap.htm");
    EXPECT_EQ(dialog_->State().outputPath, folder + "/圖檔目錄.bmp");
    EXPECT_TRUE(CreateEnabled());
    EXPECT_EQ(Combo(tab, IDC_OUTPUT_FORMAT)->currentData().toUInt(), kBmpCode);
    EXPECT_EQ(Combo(tab, IDC_OUTPUT_FORMAT)->currentText().left(6).toStdString(), "BMP - ");
    EXPECT_FALSE(GetDlgItem(&tab, IDC_OUTPUT_MAP_PATH)->isEnabled()) << "the map is off at first";

    ChooseFormat(tab, kJpegCode);
    EXPECT_EQ(dialog_->State().contactSheet.dwFormatID, kJpegCode);
    EXPECT_EQ(Combo(tab, IDC_OUTPUT_PATH)->currentText().toStdString(), folder + "/圖檔目錄.JPG");
    Combo(tab, IDC_OUTPUT_PATH)->setEditText("");
    EXPECT_FALSE(CreateEnabled());
    ChooseFormat(tab, kBmpCode);
    EXPECT_EQ(Combo(tab, IDC_OUTPUT_PATH)->currentText().toStdString(), "") << "an empty path stays empty";

    Combo(tab, IDC_OUTPUT_PATH)->setEditText("/x/a.bmp");
    EXPECT_TRUE(CreateEnabled());
    Combo(tab, IDC_OUTPUT_MAP_PATH)->setEditText("");
    EXPECT_FALSE(CreateEnabled()) << "even with the map off";
}

TEST_F(OutputTab, SizesAndMarginsStayInRange)
{
    CContactSheetOutputDlg& tab = Open();
    ContactSheetFormat& sheet = dialog_->State().contactSheet;
    sheet.siOutputPage = {1000, 1000};
    tab.UpdateFromFormat();
    struct Case {
        int id;
        const char* typed;
        const char* shown;
        int beeps;
    };
    const Case cases[] = {
        {IDC_OUTPUT_WIDTH, "0", "1000", 1},     {IDC_OUTPUT_WIDTH, "3001", "1000", 1},
        {IDC_OUTPUT_WIDTH, "3000", "3000", 0},  {IDC_OUTPUT_MARGIN_Y, "500", "500", 0},
        {IDC_OUTPUT_MARGIN_Y, "501", "500", 1}, {IDC_OUTPUT_MARGIN_X, "", "0", 1},
    };
    sheet.MarginLeft = 0;
    for (const Case& c : cases) {
        beeps_ = 0;
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(&tab, c.id));
        edit->setText(c.typed);
        EXPECT_EQ(edit->text().toStdString(), c.shown) << c.typed;
        EXPECT_EQ(beeps_, c.beeps) << c.typed;
    }
    EXPECT_EQ(sheet.siOutputPage.cx, 3000);
    EXPECT_EQ(sheet.MarginTop, 500);
    EXPECT_EQ(sheet.MarginBottom, 500);
}

TEST_F(OutputTab, BrowsedPathsTakeTheirExtensionAndTheSettingsAreStoredPerFormat)
{
    CContactSheetOutputDlg& tab = Open();
    Click(&tab, IDC_OUTPUT_IMAGE_MAP);
    EXPECT_EQ(dialog_->State().contactSheet.fImageMap, 1);
    EXPECT_TRUE(GetDlgItem(&tab, IDC_OUTPUT_MAP_PATH)->isEnabled());
    std::string extension;
    tab.choosePath = [&](const std::string&, const char* wanted, const std::string&) {
        extension = wanted;
        return std::string("/maps/index");
    };
    Click(&tab, IDC_OUTPUT_MAP_BROWSE);
    EXPECT_EQ(extension, "htm");
    EXPECT_EQ(dialog_->State().imageMapPath, "/maps/index.htm");

    ChooseFormat(tab, kJpegCode);
    ASSERT_TRUE(GetDlgItem(&tab, IDC_OUTPUT_FORMAT_SETTINGS)->isEnabled()) << "JPEG has settings of its own";
    tab.showEncoderSettings = [](DWORD, std::vector<std::uint8_t>& options) {
        options[4] |= 1; // the encoder asks to keep the block
        return true;
    };
    Click(&tab, IDC_OUTPUT_FORMAT_SETTINGS);
    RegKey key;
    key.Open(HKEY_CURRENT_USER, (std::string(kSettingsKey) + "CS").c_str());
    std::vector<BYTE> stored(4096);
    DWORD size = static_cast<DWORD>(stored.size());
    ASSERT_EQ(key.ReadBinary("EncodeSettings-0047504a", stored.data(), &size), ERROR_SUCCESS);
    std::uint32_t first = 0;
    std::memcpy(&first, stored.data(), sizeof first);
    EXPECT_EQ(first, size) << "the block begins with its size";
}

TEST_F(OutputTab, TheOverwriteQuestionAnswersWithTheButtonsId)
{
    struct Case {
        int button; // 0: Esc
        int answer;
    };
    for (const Case& c :
         {Case{IDC_YES_TO_ALL, IDC_YES_TO_ALL}, Case{IDYES, IDYES}, Case{IDNO, IDNO}, Case{0, IDCANCEL}}) {
        COverwriteWarning warning;
        QTimer::singleShot(0, &warning, [&] {
            if (c.button) {
                qobject_cast<QPushButton*>(GetDlgItem(&warning, c.button))->click();
            } else {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&warning, &escape);
            }
        });
        EXPECT_EQ(warning.Ask("檔案已存在"), c.answer);
        EXPECT_EQ(GetDlgItemText(&warning, IDC_OVERWRITE_TEXT), "檔案已存在");
    }
}

TEST_F(OutputTab, TheRunAsksAboutAnExtensionThatIsNotTheFormats)
{
    struct Case {
        int answer;
        bool ends;
        const char* written;
    };
    const Case cases[] = {{IDYES, true, "sheet.bmp"}, {IDNO, true, "sheet.jpg"}, {IDCANCEL, false, nullptr}};
    for (const Case& c : cases) {
        CContactSheetOutputDlg& tab = Open();
        // The layout's end reaches the dialog as a message, which enables the create button; the
        // page count is the layout thread's until the pass has ended.
        ASSERT_TRUE(uitest::RunUntil([&] {
            return !dialog_->State().IsLayoutRunning() && dialog_->State().pageCount == 1 && CreateEnabled();
        }));
        Combo(tab, IDC_OUTPUT_PATH)->setEditText(QString::fromStdString(folder_.file("sheet.jpg")));
        int asked = 0;
        SetMessageBoxHook([&](QMessageBox& box) {
            ++asked;
            EXPECT_EQ(box.text().toStdString(), PrintString(IDS_EXTENSION_DIFFERS));
            return c.answer;
        });
        Click(dialog_.get(), IDC_PRINT);
        EXPECT_EQ(asked, 1);
        if (c.ends) {
            ASSERT_TRUE(uitest::RunUntil([&] { return !dialog_->isVisible(); }));
            EXPECT_TRUE(std::filesystem::is_regular_file(folder_.file(c.written))) << c.written;
            std::filesystem::remove(folder_.file(c.written));
        } else {
            uitest::RunPending();
            EXPECT_TRUE(dialog_->isEnabled()) << "the dialog stays for another try";
        }
        SetMessageBoxHook(nullptr);
    }
}

} // namespace

} // namespace contact_sheet_output_dlg_test
