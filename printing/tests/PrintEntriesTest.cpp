// The entry operations: the kind each opens, shortcuts, a hidden run that prints through the file
// printer, the missing-argument refusals and a cancel while pictures from memory load.

#include "printing/PrintEntries.h"

#include "core/ProgressDialog.h"
#include "imaging/Dib.h"
#include "model/DirEntry.h"
#include "model/testing/TestContext.h"
#include "printing/PrintDlg.h"
#include "printing/tests/FakePrinters.h"
#include "printing/tests/RenderFixture.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>

namespace print_entries_test {

namespace {

const char kSettingsKey[] = "Software\\Qor Systems\\Lumvex\\70\\PrintOptions";

class PrintEntries : public printtest::RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        printers_.printers = {printtest::Printer("Office")};
        printers_.defaultPrinter = "Office";
        modelPlugIns_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        modelScope_ = std::make_unique<modeltest::FolderModelScope>(modelPlugIns_.get());
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        request_.title = "Lumvex";
        request_.settingsKey = kSettingsKey;
        request_.moreOptionsPage = "MorePrinting.htm";
    }

    void TearDown() override
    {
        SetPrintDialogHook(nullptr);
        SetPictureLoadingHook(nullptr);
        SetPrintDeviceMaker(nullptr);
        entries_.RemoveAll();
        context_.reset();
        modelScope_.reset();
        RenderFixture::TearDown();
    }

    void AddEntry(const std::string& path) { entries_.Add(context_->GetEntry(path)); }

    printtest::FakePrinters printers_;
    std::unique_ptr<modeltest::TestPlugIns> modelPlugIns_;
    std::unique_ptr<modeltest::FolderModelScope> modelScope_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    CDirRefTable entries_;
    PrintRequest request_;
};

TEST_F(PrintEntries, EachEntryOpensItsKindAndOnlyExportLosesTheLink)
{
    AddEntry(WriteJpeg("a.jpg", 40, 30));
    using Entry = int (*)(const PrintRequest&, CDataManagerContext*, const CDirRefTable*);
    const struct {
        Entry entry;
        int kind;
    } cases[] = {{PrintDirEntries, 0}, {PrintImageList, 1}, {PrintContactSheet, 2}, {ExportContactSheet, 3}};
    for (const auto& c : cases) {
        int kind = -1;
        std::string link = "(not run)";
        SetPrintDialogHook([&](CPrintDlg& dialog) {
            kind = dialog.Kind();
            link = dialog.Request().moreOptionsPage;
            return false;
        });
        EXPECT_EQ(c.entry(request_, context_.get(), &entries_), 1);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(link, c.kind == 3 ? "" : "MorePrinting.htm") << c.kind;
        EXPECT_EQ(c.entry(request_, nullptr, &entries_), 0);
        EXPECT_EQ(c.entry(request_, context_.get(), nullptr), 0);
    }
}

TEST_F(PrintEntries, AShortcutPrintsItsTarget)
{
    const std::string target = WriteJpeg("target.jpg", 40, 30);
    const std::string link = files_.file("link.jpg");
    std::filesystem::create_symlink(target, link);
    AddEntry(link);
    std::string printed, captioned;
    SetPrintDialogHook([&](CPrintDlg& dialog) {
        const CPrintDlgState& state = dialog.State();
        if (state.pictures.size() == 1 && state.entries && state.entries->GetCount() == 1) {
            printed = state.pictures[0]->GetSourceName();
            captioned = (*state.entries)[0]->GetPath();
        }
        return false;
    });
    EXPECT_EQ(PrintDirEntries(request_, context_.get(), &entries_), 1);
    EXPECT_EQ(printed, target);
    EXPECT_EQ(captioned, target);
}

TEST_F(PrintEntries, AHiddenRunNeverShowsAndPrints)
{
    testsupport::TempDir out;
    std::vector<std::string> delivered;
    bool shownWhilePrinting = false;
    SetPrintDeviceMaker([&](const std::string&, const DeviceMetrics& metrics) {
        for (QWidget* window : QApplication::topLevelWidgets())
            shownWhilePrinting = shownWhilePrinting || (dynamic_cast<CPrintDlg*>(window) && window->isVisible());
        struct Device : FilePrintDevice {
            Device(const std::string& folder, const DeviceMetrics& m, std::vector<std::string>* out)
                : FilePrintDevice(folder, m), out_(out)
            {
            }
            ~Device() override { *out_ = Delivered(); }
            std::vector<std::string>* out_;
        };
        return std::unique_ptr<PrintDevice>(std::make_unique<Device>(out.path(), metrics, &delivered));
    });
    AddEntry(WriteJpeg("one.jpg", 40, 30));
    AddEntry(WriteJpeg("two.jpg", 40, 30));
    request_.show = 0;
    SetPrintDialogHook([&](CPrintDlg& dialog) { return !dialog.isVisible(); });
    EXPECT_EQ(PrintImageList(request_, context_.get(), &entries_), 1);
    EXPECT_FALSE(shownWhilePrinting);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_GT(std::filesystem::file_size(delivered[0]), 0u);
}

TEST_F(PrintEntries, CancelWhileLoadingReturnsZeroAndLeavesThePictures)
{
    std::vector<std::unique_ptr<Image>> owned;
    std::vector<Image*> pictures;
    for (int i = 0; i < 3; ++i) {
        owned.push_back(std::make_unique<Image>(*manager_, nullptr, false));
        Dib* dib = NewDib(20, 10, 24);
        ASSERT_EQ(owned.back()->SetFromDib(dib), 1);
        DeleteDib(dib);
        pictures.push_back(owned.back().get());
    }
    bool ran = false;
    SetPrintDialogHook([&](CPrintDlg&) { return ran = true, false; });
    SetPictureLoadingHook([](ProgressDialog& progress, int picture) {
        if (picture == 1)
            progress.Cancel();
    });
    EXPECT_EQ(PrintMemoryImage(request_, &pictures), 0);
    EXPECT_EQ(PrintEditedImage(request_, context_.get(), &entries_, &pictures), 0);
    EXPECT_FALSE(ran);
    for (Image* picture : pictures)
        EXPECT_NE(picture->GetPageBitmap(0), nullptr);

    const std::vector<Image*> none;
    EXPECT_EQ(PrintMemoryImage(request_, &none), 0);
    EXPECT_EQ(PrintEditedImage(request_, nullptr, &entries_, &pictures), 0);
    SetPictureLoadingHook(nullptr);
    EXPECT_EQ(PrintMemoryImage(request_, &pictures), 1);
    EXPECT_TRUE(ran);
}

}  // namespace

} // namespace print_entries_test
