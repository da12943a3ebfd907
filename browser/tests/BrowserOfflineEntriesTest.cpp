// Pictures of a catalogued disc that is in no drive: selecting one asks for the disc once,
// and a cancelled request leaves the list, the selection and the catalogue as they were.

#include "browser/tests/EverydayTestSupport.h"

#include "browser/filelist/RatingPopup.h"
#include "model/AmbryxCatalogue.h"
#include "model/AmbryxFolder.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

namespace browsertest {
namespace {

enum : UINT { kEditAudio = 2190, kDeleteAudio = 2191 };

class OfflineEntries : public EverydayFixture {
protected:
    void SetUp() override
    {
        EverydayFixture::SetUp();
        // Every insert-disc request is noted with the disc it names and cancelled.
        SetDialogShownHook([this](HWND dialog) {
            requests.push_back(GetDlgItemText(dialog, IDC_DISC_TITLE) + " " + GetDlgItemText(dialog, IDC_DISC_SERIAL));
            EndDialog(dialog, IDCANCEL);
        });
        std::int64_t rootId = 0;
        ASSERT_TRUE(AddAmbryxRoot("00C0-FFEE", "Trip", &rootId, context_.get()));
        CDBFolderRec folder;
        ASSERT_TRUE(context_->Catalogue().GetFolderInfo(rootId, "\\", true, false, &folder));
        discFolder_ = folder.folderId;
        // Catalogued without its picture's facts: they can only come from the disc.
        CDBAssetRec asset;
        asset.folderId = discFolder_;
        asset.name = "a.jpg";
        asset.fileTypeId = 7;
        asset.rating = 2;
        asset.caption = "harbour";
        context_->Catalogue().AddAssetRecord(asset);
    }
    void TearDown() override
    {
        SetDialogShownHook({});
        EverydayFixture::TearDown();
    }
    // What the catalogue holds of the disc's pictures.
    std::vector<std::string> Stored()
    {
        Table<CDBAssetRec> records;
        records.SetOwnsItems(true);
        EXPECT_TRUE(context_->Catalogue().GetFolderAssets(discFolder_, &records));
        std::vector<std::string> facts;
        for (std::int32_t i = 0; i < records.GetCount(); ++i) {
            const CDBAssetRec& r = *records[i];
            facts.push_back(r.name + " " + std::to_string(r.rating) + " " + r.caption + " " +
                            std::to_string(r.imageType) + " " + std::to_string(r.width));
        }
        return facts;
    }

    std::vector<std::string> requests;
    std::int64_t discFolder_ = 0;
    modeltest::TestDiscVolumes drives_; // none holds the disc
    modeltest::DiscVolumesScope drivesScope_{&drives_};
};

TEST_F(OfflineEntries, SelectingAPictureAsksForItsDiscOnceAndACancelChangesNothing)
{
    CBrowser& browser = OpenFrame();
    Focus(browser, browser.GetFileList());
    const std::vector<std::string> stored = Stored();
    DirEntryRefCountPtr picture = Entry("Trip/a.jpg");
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->IsOffline());

    CDirRefTable listed;
    listed.Add(picture);
    List(browser, listed, {0});
    uitest::RunPending();
    EXPECT_EQ(requests, std::vector<std::string>{"Trip 00C0-FFEE"}) << "the selection's summary reads the picture";

    EXPECT_EQ(SelectedNames(browser), std::vector<std::string>{"a.jpg"});
    const CSelectionProperties* summary = browser.GetFocusedSelectionProperties();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->itemCount, 1);
    EXPECT_EQ(summary->someOnOfflineMedia, 1);
    // A note on a disc cannot be edited or deleted: decided without asking for the disc.
    EXPECT_FALSE(Enabled(browser, kEditAudio));
    EXPECT_FALSE(Enabled(browser, kDeleteAudio));
    EXPECT_EQ(requests.size(), 1u);

    // The rating overlay (drawn from the catalogued rating) opens the picker at it, without
    // the disc.
    EXPECT_TRUE(picture->HasRating());
    browser.ShowEntryInPane(picture, 40, 40, 3);
    EXPECT_TRUE(browser.GetRatingPopup()->isVisible());
    EXPECT_EQ(browser.GetRatingPopup()->GetValue(), 2);
    EXPECT_EQ(requests.size(), 1u);

    EXPECT_EQ(Stored(), stored) << "the cancelled read wrote nothing to the catalogue";
    EXPECT_TRUE(messages.empty());
}

// A click on a picture's overlay shows the properties pane, whose pages read the picture's
// fields one by one: the absent disc is asked for once for the click, not once per field.
TEST_F(OfflineEntries, AnOverlayClickAsksForTheDiscOnce)
{
    CBrowser& browser = OpenFrame();
    Focus(browser, browser.GetFileList());
    DirEntryRefCountPtr picture = Entry("Trip/a.jpg");
    ASSERT_TRUE(picture);
    CDirRefTable listed;
    listed.Add(picture);
    List(browser, listed, {0});
    uitest::RunPending();
    requests.clear();
    browser.ShowEntryInPane(picture, 40, 40, 4);
    uitest::RunPending();
    EXPECT_TRUE(browser.GetPane(ID_PANE_PROPERTIES)->isVisible());
    EXPECT_EQ(requests, std::vector<std::string>{"Trip 00C0-FFEE"});
}

} // namespace
} // namespace browsertest
