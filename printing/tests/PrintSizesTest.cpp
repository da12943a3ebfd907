// The list of full-page print sizes and the custom-size dialog.

#include "printing/FullPageFormatDlg.h"

#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "platform/settings/Registry.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "printing/PrintDlg.h"
#include "printing/PrintResources.h"
#include "printing/tests/FakePrinters.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class PrintSizes : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        threadsOpened_ = ThreadLib::Initialize() != 0;
        printers_.printers = {printtest::Printer("Office")};
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return IDOK;
        });
    }

    void TearDown() override
    {
        if (dialog_)
            dialog_->OnCancel();
        dialog_.reset();
        SetMessageBoxHook({});
        if (threadsOpened_)
            ThreadLib::Shutdown();
    }

    CFullPageFormatDlg* Open(const std::function<void(FullPageFormat&)>& stored = {})
    {
        PrintDialogRequest request;
        request.title = "Lumvex";
        request.settingsKey = "Software\\Qor Systems\\Lumvex\\70\\PrintOptions";
        dialog_ = std::make_unique<CPrintDlg>(request, kPrintKindFullPage);
        if (stored) {
            stored(dialog_->State().fullPage);
            dialog_->State().SaveFullPageFormat();
        }
        dialog_->OnInitDialog();
        return dialog_->FullPageFormats();
    }

    // Which rows are checked.
    static std::vector<int> Checked(CFullPageFormatDlg* list)
    {
        std::vector<int> rows;
        for (int i = 0; i < list->List()->topLevelItemCount(); ++i)
            if (list->List()->topLevelItem(i)->checkState(0) == Qt::Checked)
                rows.push_back(i);
        return rows;
    }

    bool threadsOpened_ = false;
    printtest::FakePrinters printers_;
    std::unique_ptr<CPrintDlg> dialog_;
    std::vector<std::string> messages_;
};

TEST_F(PrintSizes, AFreshProfileShowsSixEntriesWithFitToPageChosen)
{
    CFullPageFormatDlg* list = Open();
    ASSERT_EQ(list->EntryCount(), 6);
    EXPECT_EQ(Checked(list), std::vector<int>{5});
    EXPECT_EQ(dialog_->State().fullPage.nSize, kSizeFitToPage);
    EXPECT_EQ(dialog_->State().fullPage.iLastUsedFormat, 5);
    EXPECT_FALSE(list->Item(IDC_FORMAT_DELETE)->isEnabled());
    EXPECT_EQ(list->List()->topLevelItem(1)->text(0).toStdString(), "3.5\" x 5.0\" (88 x 127 mm)");
    EXPECT_EQ(list->List()->topLevelItem(4)->text(0).toStdString(), "10.0\" x 8.0\" (254 x 203 mm)");
    EXPECT_EQ(list->List()->topLevelItem(0)->text(0).toStdString(), PrintString(IDS_SIZE_ACTUAL));
}

TEST_F(PrintSizes, ASizeAlreadyListedIsRefused)
{
    CFullPageFormatDlg* list = Open();
    EXPECT_FALSE(list->AddEntry(kSizeCustom, 3.5f, 5.0f));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "格式已存在。請使用現有的格式。");
    EXPECT_EQ(list->EntryCount(), 6);
    EXPECT_TRUE(list->AddEntry(kSizeCustom, 5.0f, 3.5f)) << "height and width the other way round";
}

TEST_F(PrintSizes, StoredCustomSizesSkipMissingAndZeroNumbers)
{
    const struct {
        const char* stored;
        std::vector<FormatListEntry> sizes;  // kind, width, height
    } cases[] = {
        {"2 3|0 4|5", {{kSizeCustom, 3.0f, 2.0f}}},
        {"2.500000 3.500000|12.000000 18.000000", {{kSizeCustom, 3.5f, 2.5f}, {kSizeCustom, 18.0f, 12.0f}}},
        {"", {}},
        {"x y|4 0|1,5 2", {{kSizeCustom, 2.0f, 1.0f}}},  // a comma is no decimal mark here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::vector<FormatListEntry> parsed = ParseCustomFormats(c.stored);
        ASSERT_EQ(parsed.size(), c.sizes.size());
        for (std::size_t i = 0; i < parsed.size(); ++i) {
            EXPECT_FLOAT_EQ(parsed[i].width, c.sizes[i].width);
            EXPECT_FLOAT_EQ(parsed[i].height, c.sizes[i].height);
        }
    }
    CFullPageFormatDlg* list = Open([](FullPageFormat& f) { f.CustomFormats = "2 3|0 4|5"; });
    EXPECT_EQ(list->EntryCount(), 7);
    EXPECT_EQ(dialog_->State().fullPage.CustomFormats, "2.000000 3.000000");
}

TEST_F(PrintSizes, TheStoredChoiceIsCutToTheListAndBelowMinusOneIsNone)
{
    const struct {
        int stored;
        int chosen;
    } cases[] = {{9, 6}, {6, 6}, {-1, 5}, {-7, 5}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CFullPageFormatDlg* list = Open([&](FullPageFormat& f) {
            f.CustomFormats = "2 3";
            f.iLastUsedFormat = c.stored;
        });
        EXPECT_EQ(list->CurrentEntry(), c.chosen);
        EXPECT_EQ(Checked(list), std::vector<int>{c.chosen});
        EXPECT_EQ(dialog_->State().fullPage.iLastUsedFormat, c.chosen);
        EXPECT_EQ(dialog_->State().fullPage.nSize, list->Entry(c.chosen).kind);
        dialog_->OnCancel();
        dialog_.reset();
    }
}

TEST_F(PrintSizes, TheCheckedEntryCannotBeUncheckedAndAClickedRowIsNotLeftHighlighted)
{
    CFullPageFormatDlg* list = Open();
    list->List()->topLevelItem(5)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Checked(list), std::vector<int>{5});

    list->List()->setCurrentItem(list->List()->topLevelItem(2));
    EXPECT_EQ(Checked(list), std::vector<int>{2});
    EXPECT_EQ(dialog_->State().fullPage.nSize, kSize6x4);
    EXPECT_TRUE(list->List()->selectedItems().isEmpty());

    list->List()->topLevelItem(3)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Checked(list), std::vector<int>{3});
    EXPECT_EQ(dialog_->State().fullPage.iLastUsedFormat, 3);
}

TEST_F(PrintSizes, DeletingACustomSizeChecksTheNextOrTheOneBefore)
{
    CFullPageFormatDlg* list = Open([](FullPageFormat& f) {
        f.CustomFormats = "2 3|4 5|6 7";
        f.iLastUsedFormat = 7;
    });
    ASSERT_EQ(list->EntryCount(), 9);
    EXPECT_TRUE(list->Item(IDC_FORMAT_DELETE)->isEnabled());
    list->OnCommand(IDC_FORMAT_DELETE);
    EXPECT_EQ(list->EntryCount(), 8);
    EXPECT_EQ(list->CurrentEntry(), 7);
    EXPECT_FLOAT_EQ(list->Entry(7).height, 6.0f) << "the following custom entry";
    EXPECT_EQ(dialog_->State().fullPage.CustomFormats, "2.000000 3.000000|6.000000 7.000000");

    list->OnCommand(IDC_FORMAT_DELETE);
    EXPECT_EQ(list->CurrentEntry(), 6);
    EXPECT_FLOAT_EQ(list->Entry(6).height, 2.0f) << "the entry before the last";
    EXPECT_EQ(Checked(list), std::vector<int>{6});
    EXPECT_EQ(dialog_->State().fullPage.iLastUsedFormat, 6);

    list->OnCommand(IDC_FORMAT_DELETE);
    EXPECT_EQ(list->CurrentEntry(), 5);
    EXPECT_FALSE(list->Item(IDC_FORMAT_DELETE)->isEnabled());
    list->OnCommand(IDC_FORMAT_DELETE);
    EXPECT_EQ(list->EntryCount(), 6) << "built-in sizes are never deleted";
}

TEST_F(PrintSizes, AnAddedSizeIsListedUnchosenAndKept)
{
    CFullPageFormatDlg* list = Open();
    list->askCustomSize = [](float* width, float* height) {
        *width = 3.0f;
        *height = 2.0f;
        return true;
    };
    list->OnCommand(IDC_FORMAT_ADD);
    ASSERT_EQ(list->EntryCount(), 7);
    EXPECT_EQ(list->CurrentEntry(), 5);
    dialog_->OnCancel();
    RegKey key;
    key.Open(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex\\70\\PrintOptions\\FullPage");
    const std::unique_ptr<char[]> stored(key.ReadString("CustomFormats"));
    ASSERT_TRUE(stored);
    EXPECT_STREQ(stored.get(), "2.000000 3.000000");
    dialog_.reset();
}

class AddCustomSize : public PrintSizes {
protected:
    std::unique_ptr<CAddCustomFormat> OpenAdd(int unit)
    {
        auto add = std::make_unique<CAddCustomFormat>("", unit, nullptr);
        add->beep = [this] { ++beeps_; };
        add->OnInitDialog();
        return add;
    }
    static QLineEdit* Edit(CAddCustomFormat& add, int id) { return qobject_cast<QLineEdit*>(add.Item(id)); }
    static void ChooseUnit(CAddCustomFormat& add, int index)
    {
        qobject_cast<QComboBox*>(add.Item(IDC_CUSTOM_UNIT))->setCurrentIndex(index);
        add.OnControlNotify(IDC_CUSTOM_UNIT, CBN_SELCHANGE);
    }
    int beeps_ = 0;
};

TEST_F(AddCustomSize, SwitchingUnitsRoundsUpToWholeMillimetresAndBackToTenths)
{
    auto add = OpenAdd(0);
    EXPECT_EQ(GetDlgItemText(add.get(), IDC_CUSTOM_WIDTH), "1");
    EXPECT_EQ(GetDlgItemText(add.get(), IDC_CUSTOM_WIDTH_LIMIT), "最大值: 120.00 ");
    SetDlgItemText(add.get(), IDC_CUSTOM_WIDTH, "4.5");
    ChooseUnit(*add, 1);
    EXPECT_EQ(GetDlgItemText(add.get(), IDC_CUSTOM_WIDTH), "115");
    EXPECT_EQ(GetDlgItemText(add.get(), IDC_CUSTOM_HEIGHT), "26");
    EXPECT_EQ(GetDlgItemText(add.get(), IDC_CUSTOM_WIDTH_LIMIT), "最大值: 3048.00 ");
    ChooseUnit(*add, 0);
    EXPECT_EQ(GetDlgItemText(add.get(), IDC_CUSTOM_WIDTH), "4.5");
    EXPECT_EQ(GetDlgItemText(add.get(), IDC_CUSTOM_HEIGHT), "1");
}

TEST_F(AddCustomSize, TooLargeBeepsAndEmptyPutsTheDefaultBack)
{
    auto add = OpenAdd(0);
    SetDlgItemText(add.get(), IDC_CUSTOM_WIDTH, "200");
    EXPECT_EQ(GetDlgItemText(add.get(), IDC_CUSTOM_WIDTH), "120");
    EXPECT_EQ(beeps_, 1);
    SetDlgItemText(add.get(), IDC_CUSTOM_WIDTH, "");
    EXPECT_EQ(GetDlgItemText(add.get(), IDC_CUSTOM_WIDTH), "1");
    EXPECT_EQ(Edit(*add, IDC_CUSTOM_WIDTH)->selectedText().toStdString(), "1");
    EXPECT_EQ(add->focusWidget(), Edit(*add, IDC_CUSTOM_WIDTH));
    SetDlgItemText(add.get(), IDC_CUSTOM_HEIGHT, "0");
    EXPECT_EQ(GetDlgItemText(add.get(), IDC_CUSTOM_HEIGHT), "0") << "a typed 0 stays until Add";
}

TEST_F(AddCustomSize, AddRefusesZeroAndGivesInches)
{
    auto add = OpenAdd(1);
    EXPECT_EQ(GetDlgItemText(add.get(), IDC_CUSTOM_WIDTH), "10");
    SetDlgItemText(add.get(), IDC_CUSTOM_HEIGHT, "0");
    add->OnCommand(IDC_CUSTOM_ADD);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], PrintString(IDS_BAD_CUSTOM_SIZE));
    EXPECT_FALSE(add->added);
    EXPECT_EQ(GetDlgItemText(add.get(), IDC_CUSTOM_HEIGHT), "3048");
    EXPECT_EQ(add->focusWidget(), Edit(*add, IDC_CUSTOM_HEIGHT));

    SetDlgItemText(add.get(), IDC_CUSTOM_WIDTH, "127");
    SetDlgItemText(add.get(), IDC_CUSTOM_HEIGHT, "254");
    add->OnCommand(IDC_CUSTOM_ADD);
    float width = 0, height = 0;
    EXPECT_TRUE(add->GetSize(&width, &height));
    EXPECT_NEAR(width, 5.0f, 0.001f);
    EXPECT_NEAR(height, 10.0f, 0.001f);
}

}  // namespace
