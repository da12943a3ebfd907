// Colour management and TWAIN import of editor windows; scanning over SANE's test backend (a
// private configuration folder).
#include "photoeditor/frame/EditorFrame.h"
#include "EditorTestFiles.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Settings.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/color/PaletteEditDlg.h"

#include "core/RegKey.h"
#include "editing/view/LayerView.h"
#include "imaging/Dib.h"
#include "platform/stillimage/ScanDialog.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

class EditorColorAcquireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(sane_.file("dll.conf")) << "test\n";
        std::ofstream(sane_.file("test.conf")) << "number_of_devices 1\nmode Color\ndepth 8\n"
                                                  "hand-scanner false\nthree-pass false\n";
        setenv("SANE_CONFIG_DIR", sane_.path().c_str(), 1);
        uitest::TestApplication();
        twain::SetSourceDialogHook([this](stillimage::ScanDialog& dialog) { dialog_ = &dialog; });
    }
    void TearDown() override
    {
        twain::SetSourceDialogHook({});
        list.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    void Scan(const std::vector<std::pair<std::string, std::string>>& options)
    {
        ASSERT_TRUE(dialog_);
        for (const auto& [name, value] : options)
            ASSERT_TRUE(dialog_->SetOption(name, value)) << name;
        ASSERT_TRUE(dialog_->Scan());
    }

    testsupport::TempDir sane_{"lumvex-editor-sane"};
    stillimage::ScanDialog* dialog_ = nullptr;
    editortest::TestPlugIns plugIns_;
    std::unique_ptr<EditorWindowList> list = [this] {
        auto made = std::make_unique<EditorWindowList>();
        made->SetPlugIns(&plugIns_.Get());
        return made;
    }();
};

} // namespace

TEST_F(EditorColorAcquireTest, FirstPictureFillsTheEmptyWindowTheSecondOpensANewOne)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    frame->Twain().SetDialogRunner([](photoeditor::CTwainImportDlg& dialog) {
        dialog.OnInitDialog();
        qobject_cast<QListWidget*>(dialog.Item(photoeditor::IDC_PE_TWAIN_SOURCES))->setCurrentRow(0);
        dialog.OnCommand(photoeditor::IDC_PE_TWAIN_ACQUIRE);
        return int(photoeditor::IDC_PE_TWAIN_ACQUIRE);
    });
    frame->OnCommand(ID_PE_TWAIN_IMPORT);
    ASSERT_TRUE(frame->Twain().IsSourceEnabled());
    Scan({{"mode", "Color"}, {"resolution", "25.4"}, {"br-x", "14"}, {"br-y", "8"}});
    Scan({{"mode", "Gray"}, {"depth", "1"}, {"br-x", "11"}, {"br-y", "6"}});
    ASSERT_TRUE(uitest::RunUntil([&] { return list->Windows().size() == 2 && list->Windows()[1]->Picture(); }));
    const Dib* first = frame->Picture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), 13);
    EXPECT_EQ(first->header->biBitCount, 24);
    const Dib* second = list->Windows()[1]->Picture();
    EXPECT_EQ(second->GetWidth(), 10);
    EXPECT_EQ(second->header->biBitCount, 1);
}

TEST_F(EditorColorAcquireTest, ColourSettingsReachTheViews)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    ASSERT_NE(frame->GetImageView(), nullptr);
    EXPECT_FALSE(frame->GetImageView()->IsColorManagementOn());
    bool cancel = true;
    frame->ColorManager().SetSettingsDialogRunner(
        [&](QWidget*, ColorMgmtSettings& settings, const std::string&, const std::string&) {
            settings.enabled = 1;
            settings.saveAsDefault = 0;
            return !cancel;
        });
    frame->OnCommand(ID_PE_COLOR_MANAGEMENT);
    EXPECT_FALSE(frame->GetImageView()->IsColorManagementOn());
    cancel = false;
    frame->OnCommand(ID_PE_COLOR_MANAGEMENT);
    EXPECT_TRUE(frame->GetImageView()->IsColorManagementOn());
}

TEST_F(EditorColorAcquireTest, PaletteEditorChangesTheColourTableAsOneStep)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    std::vector<RGBQUAD> table(256, RGBQUAD{10, 20, 30, 0});
    std::vector<BYTE> pixels(4 * 4, 0);
    frame->AttachPicture(PictureHolder(NewDib(4, 4, 8, 256, table.data(), pixels.data())));
    // The dialog is answered once its modal loop runs: four colours from a palette file, then OK.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<CPaletteEditDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const RGBQUAD four[4] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 0}};
        dialog->Grid()->SetColors(four, 4);
        dialog->OnOK();
    });
    frame->OnCommand(ID_PE_EDIT_PALETTE);
    const RGBQUAD* colours = frame->Picture()->GetColorTable();
    EXPECT_EQ(colours[1].rgbBlue, 4);
    EXPECT_EQ(colours[3].rgbRed, 12);
    EXPECT_EQ(colours[4].rgbBlue, 0) << "beyond the palette's colours: black";
    EXPECT_TRUE(frame->IsModified());
}
