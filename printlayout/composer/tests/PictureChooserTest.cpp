#include "printlayout/composer/PictureChooser.h"
#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/selector/ItemSelectorDlg.h"

#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace {

class PictureChooser : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::TestApplication();
        plugIns_ = new PlugInManager;
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Vellumor";
        host.flag = 1;
        plugIns_->Init(host);
        plugIns_->BeginUnattended();
        plugIns_->ScanFolders(12);
        plugIns_->LoadPlugInByName("IDE_QORStd.zpm");
    }
    static void TearDownTestSuite()
    {
        delete plugIns_;
        plugIns_ = nullptr;
    }
    void TearDown() override { SetItemSelectorRunner({}); }

    static PlugInManager* plugIns_;
    testsupport::TempDir folder_{"lumvex-add-image"};
};

PlugInManager* PictureChooser::plugIns_ = nullptr;

TEST_F(PictureChooser, StartsInImageDirAndStoresTheFolderShown)
{
    const std::string start = folder_.path() + "/start";
    std::filesystem::create_directories(start + "/inner");
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(start + "/inner/red.png")));
    ASSERT_TRUE(WriteDesignerString("ImageDir", start));
    std::string shownFirst;
    SetItemSelectorRunner([&](CItemSelectorDlg& dialog) {
        shownFirst = dialog.FilePane()->FolderPath();
        dialog.FolderPane()->SelectPath(start + "/inner");
        CAddFileView* files = dialog.FilePane();
        files->selectionModel()->select(files->Items()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        dialog.accept();
        return dialog.result();
    });
    std::string path;
    ASSERT_TRUE(ChoosePictureFile(*plugIns_, nullptr, &path));
    EXPECT_EQ(shownFirst, start);
    EXPECT_EQ(path, start + "/inner/red.png");
    std::string stored;
    ASSERT_TRUE(ReadDesignerString("ImageDir", 260, &stored));
    EXPECT_EQ(stored, start + "/inner");
}

TEST_F(PictureChooser, CancelKeepsImageDirAndGivesNothing)
{
    ASSERT_TRUE(WriteDesignerString("ImageDir", folder_.path()));
    SetItemSelectorRunner([](CItemSelectorDlg& dialog) {
        dialog.reject();
        return dialog.result();
    });
    std::string path = "unchanged";
    EXPECT_FALSE(ChoosePictureFile(*plugIns_, nullptr, &path));
    EXPECT_EQ(path, "unchanged");
    std::string stored;
    ASSERT_TRUE(ReadDesignerString("ImageDir", 260, &stored));
    EXPECT_EQ(stored, folder_.path());
}

} // namespace
