// The share list over a real catalogue, with stand-in choosers and properties dialog: loading,
// the refusals of adding, names equal to the item's, removal of the home page's share, every
// change rewriting every record, and a write the catalogue refuses.

#include "sharing/ShareListDlg.h"

#include "core/ThreadLib.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "model/Category.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "sharing/ShareCommands.h"
#include "sharing/ShareModel.h"
#include "sharing/SharingResources.h"
#include "sharing/tests/ShareCatalogueFixture.h"
#include "testsupport/TempDir.h"

#include <QMessageBox>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>

namespace share_list_dlg_test {

namespace {

class ShareList : public ::testing::Test {
protected:
    ShareList() : modelScope(&plugIns) { uitest::TestApplication(); }

    void SetUp() override
    {
        openedThreads = ThreadLib::Initialize() != 0;
        ASSERT_TRUE(catalogue.Open());
        summer =
            std::filesystem::path(catalogue.AddPicture("Summer/a.jpg", dmtest::Day(2004, 7, 1))).parent_path().string();
        winter =
            std::filesystem::path(catalogue.AddPicture("Winter/b.jpg", dmtest::Day(2004, 1, 1))).parent_path().string();
        volumes.AddVolume(sharingtest::TestVolume(summer.substr(0, summer.rfind('/')), 0x5EED0003));
        context = std::make_unique<DataManager::CDataManagerContext>(catalogue.Folder(), "", &protocols);
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDOK;
        });
        SetSharePropertiesRunner([this](SharePropertiesRequest& request) {
            ++edits;
            if (!keep)
                return IDCANCEL;
            if (!newTitle.empty())
                request.pageTitle = newTitle;
            return IDOK;
        });
    }
    void TearDown() override
    {
        dialog.reset();
        SetSharePropertiesRunner(nullptr);
        SetMessageBoxHook({});
        if (context)
            context->Shutdown();
        context.reset();
        catalogue.Close();
        if (openedThreads)
            ThreadLib::Shutdown();
    }

    void Open()
    {
        ShareItemChoosers choosers;
        choosers.chooseFolder = [this](QWidget*) { return context->GetEntry(pickFolder); };
        choosers.chooseCategory = [this](QWidget*) { return pickCategory; };
        dialog = std::make_unique<CPhotoServerSharesChildDlg>(context.get(), settings, nullptr, choosers);
        dialog->OnInitDialog();
    }
    void Press(UINT id) { dialog->OnCommand(id); }
    void Select(int row) { dialog->List()->setCurrentIndex(dialog->List()->model()->index(row, 0)); }
    bool Enabled(int id) { return dialog->Item(id)->isEnabled(); }
    std::string Cell(int row, int column)
    {
        return dialog->List()->model()->index(row, column).data().toString().toStdString();
    }
    CDBShareDefinitionRec Stored(int index)
    {
        CollectionClass<CDBShareDefinitionRec> shares;
        EXPECT_TRUE(ShareModel(context.get()).GetShareList(&shares));
        return index < shares.GetCount() ? *shares.GetAt(index) : CDBShareDefinitionRec();
    }
    std::vector<std::string> Said(UINT id) { return {SharingString(id)}; }

    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope modelScope;
    modeltest::TestVolumes volumes;
    modeltest::VolumesScope volumesScope{&volumes};
    testsupport::TempDir folder{"lumvex-share-list"};
    dmtest::PictureCatalogue catalogue{folder.path()};
    CLocalProtocols protocols{catalogue.manager, catalogue.queue};
    std::unique_ptr<DataManager::CDataManagerContext> context;
    std::unique_ptr<CPhotoServerSharesChildDlg> dialog;
    PhotoServerSettings settings;
    std::string summer, winter, pickFolder, newTitle;
    CCategory* pickCategory = nullptr;
    bool openedThreads = false;
    bool keep = true;
    int edits = 0;
    std::vector<std::string> messages;
};

TEST_F(ShareList, AnEmptyCatalogueGivesAnEmptyListWithRemoveAndPropertiesDisabled)
{
    Open();
    EXPECT_EQ(dialog->List()->model()->rowCount(), 0);
    EXPECT_FALSE(Enabled(IDC_SHARE_REMOVE));
    EXPECT_FALSE(Enabled(IDC_SHARE_PROPERTIES_BUTTON));
    Press(IDC_SHARE_PROPERTIES_BUTTON);
    EXPECT_EQ(edits, 0);
}

TEST_F(ShareList, AddingStoresTheShareAndTheItemsOwnNameIsShownAgain)
{
    Open();
    pickFolder = summer;
    keep = false;
    Press(IDC_SHARE_ADD_FOLDER);
    EXPECT_EQ(dialog->Entries().size(), 0u) << "cancelled";
    keep = true;
    Press(IDC_SHARE_ADD_FOLDER);
    ASSERT_EQ(dialog->Entries().size(), 1u);
    EXPECT_EQ(Cell(0, 0), "Summer");
    EXPECT_EQ(Cell(0, 1), "Summer");
    EXPECT_EQ(Stored(0).name, "") << "a name equal to the folder's is stored empty";
    EXPECT_NE(Stored(0).shareDefinitionId, 0);

    Press(IDC_SHARE_ADD_FOLDER);
    EXPECT_EQ(messages, Said(IDS_SHARE_FOLDER_SHARED));
    EXPECT_EQ(dialog->Entries().size(), 1u);

    std::unique_ptr<CategoryDatabase> store = context->OpenCategoryDatabase("");
    CCategory trips("Trips", 0, catalogue.AddCategory(*store, "Trips", {}).GetID(), 0);
    pickCategory = &trips;
    messages.clear();
    Press(IDC_SHARE_ADD_CATEGORY);
    ASSERT_EQ(dialog->Entries().size(), 2u);
    Press(IDC_SHARE_ADD_CATEGORY);
    EXPECT_EQ(messages, Said(IDS_SHARE_CATEGORY_SHARED));
    EXPECT_EQ(dialog->Entries().size(), 2u);
}

TEST_F(ShareList, AnExcludedFolderIsRefused)
{
    Open();
    pickFolder = winter;
    RefCountPtr<CVirtualFolder> folder;
    context->GetEntry(winter)->OpenAsFolder(folder, false, false);
    ASSERT_TRUE(folder);
    folder->SetExcludedCache(1);
    Press(IDC_SHARE_ADD_FOLDER);
    EXPECT_EQ(messages, Said(IDS_SHARE_EXCLUDED_FOLDER));
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(dialog->Entries().size(), 0u);
}

TEST_F(ShareList, EveryChangeRewritesEveryRecordAndRemovingTheHomePageShareResetsIt)
{
    Open();
    pickFolder = summer;
    Press(IDC_SHARE_ADD_FOLDER);
    const CDBShareDefinitionRec first = Stored(0);
    pickFolder = winter;
    Press(IDC_SHARE_ADD_FOLDER);
    ASSERT_EQ(dialog->Entries().size(), 2u);
    EXPECT_NE(Stored(0).TS.value, first.TS.value) << "the first share was written again";

    dialog->settings.html.homePageType = 1;
    dialog->settings.html.homePageShareId = first.shareDefinitionId;
    Select(0);
    EXPECT_TRUE(Enabled(IDC_SHARE_REMOVE));
    Press(IDC_SHARE_REMOVE);
    ASSERT_EQ(dialog->Entries().size(), 1u);
    EXPECT_EQ(dialog->Entries()[0].location.rfind(winter, 0), 0u);
    EXPECT_EQ(dialog->settings.html.homePageType, 0u);
    EXPECT_EQ(dialog->settings.html.homePageShareId, 0);
}

TEST_F(ShareList, AWriteTheCatalogueRefusesIsToldOnceAndTheListShowsTheCatalogue)
{
    pickFolder = summer;
    Open();
    Press(IDC_SHARE_ADD_FOLDER);
    ASSERT_EQ(dialog->Entries().size(), 1u);
    // Someone else changes the share: the list's copy is stale now.
    CDBShareDefinitionRec elsewhere = Stored(0);
    elsewhere.pageTitle = "Changed elsewhere";
    ASSERT_TRUE(ShareModel(context.get()).UpdateShare(elsewhere));

    Select(0);
    newTitle = "Mine";
    Press(IDC_SHARE_PROPERTIES_BUTTON);
    EXPECT_EQ(messages, Said(IDS_SHARE_NOT_STORED));
    ASSERT_EQ(dialog->Entries().size(), 1u);
    EXPECT_EQ(Cell(0, 1), "Changed elsewhere");
}

} // namespace

} // namespace share_list_dlg_test
