// Pictures of a catalogued disc that is in no drive: selecting one, showing its properties and
// drawing its cell read the catalogue and never ask for the disc; a command that opens the
// picture asks once, and a cancelled request leaves the catalogue as it was.

#include "browser/tests/EverydayTestSupport.h"

#include "browser/BrowserList.h"
#include "browser/BrowserFileListHost.h"
#include "browser/filelist/RatingPopup.h"
#include "browser/viewfilter/BrowseRequest.h"
#include "core/OptionsBrowser.h"
#include "model/AmbryxCatalogue.h"
#include "model/AmbryxFolder.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Dialogs.h"

#include <QPainter>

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

TEST_F(OfflineEntries, SelectingAPictureNeverAsksForItsDisc)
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
    EXPECT_TRUE(requests.empty()) << "the selection's summary reads the catalogue";

    EXPECT_EQ(SelectedNames(browser), std::vector<std::string>{"a.jpg"});
    const CSelectionProperties* summary = browser.GetFocusedSelectionProperties();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->itemCount, 1);
    EXPECT_EQ(summary->someOnOfflineMedia, 1);
    // A note on a disc cannot be edited or deleted: decided without asking for the disc.
    EXPECT_FALSE(Enabled(browser, kEditAudio));
    EXPECT_FALSE(Enabled(browser, kDeleteAudio));

    // The rating overlay (drawn from the catalogued rating) opens the picker at it, without
    // the disc.
    EXPECT_TRUE(picture->HasRating());
    browser.ShowEntryInPane(picture, 40, 40, 3);
    EXPECT_TRUE(browser.GetRatingPopup()->isVisible());
    EXPECT_EQ(browser.GetRatingPopup()->GetValue(), 2);
    EXPECT_TRUE(requests.empty());

    EXPECT_EQ(Stored(), stored) << "reading without the disc wrote nothing to the catalogue";
    EXPECT_TRUE(messages.empty());
}

// Copying the picture out needs its bytes: the disc is asked for once, and a cancel is told
// once and changes nothing.
TEST_F(OfflineEntries, CopyingThePictureOutAsksForItsDiscOnce)
{
    CBrowser& browser = OpenFrame();
    Focus(browser, browser.GetFileList());
    const std::vector<std::string> stored = Stored();
    CDirRefTable listed;
    listed.Add(Entry("Trip/a.jpg"));
    List(browser, listed, {0});
    uitest::RunPending();
    ASSERT_TRUE(requests.empty());
    browser.RouteCommand(ID_EDIT_COPY_PICTURE);
    EXPECT_EQ(requests, std::vector<std::string>{"Trip 00C0-FFEE"});
    EXPECT_EQ(messages.size(), 1u) << "the picture was not copied";
    EXPECT_EQ(Stored(), stored);
}

// A click on a picture's overlay shows the properties pane, whose pages read the picture's
// fields one by one: none of them asks for the absent disc.
TEST_F(OfflineEntries, AnOverlayClickNeverAsksForTheDisc)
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
    EXPECT_TRUE(requests.empty());
}

class HostedOfflineEntries : public OfflineEntries {
protected:
    void SetUp() override
    {
        OfflineEntries::SetUp();
        CBrowser::SetHostsFileListController(true);
    }
    void TearDown() override
    {
        CBrowser::SetHostsFileListController(false);
        OfflineEntries::TearDown();
    }
};

// The record was catalogued without a scan time, so its size and type are not the
// catalogue's: drawing its cell (picture size, text lines, overlays) still never asks.
TEST_F(HostedOfflineEntries, DrawingThePicturesCellNeverAsksForItsDisc)
{
    CBrowser& browser = OpenFrame();
    {
        LockHolder<CThumbnailOptions> thumbs(browser.GetOptions()->GetThumbnailOptions());
        for (int overlay : {OVERLAY_OFFLINE, OVERLAY_AUDIO, OVERLAY_RATINGS, OVERLAY_ICON, OVERLAY_METADATA})
            thumbs->SetOverlayFlag(overlay, 1);
    }
    CDirRefTable listed;
    listed.Add(Entry("Trip/a.jpg"));
    PostMessage(browser.Handle(), WM_BROWSE_LAST_BATCH, 0, std::make_unique<PayloadOf<CDirRefTable>>(listed));
    uitest::RunPending();
    CBrowserFileListController& files = *browser.GetFileListController();
    ASSERT_EQ(files.GetItemCount(true), 1);

    files.GetItemImageSize(0);
    std::string text;
    for (int line = 0; line < files.GetThumbLineCount(); ++line)
        files.GetThumbLineText(0, line, &text);
    for (int line = 0; line < files.GetTileLineCount(); ++line)
        files.GetTileLineText(0, line, &text);
    QImage cell(160, 160, QImage::Format_ARGB32);
    {
        QPainter painter(&cell);
        DeviceContext dc(painter);
        files.DrawOverlayIcons(0, &dc, RECT{0, 0, 160, 160}, true);
    }
    ASSERT_TRUE(browser.GetCurrentList()->ListWindow());
    browser.GetCurrentList()->ListWindow()->grab();
    uitest::RunPending();
    EXPECT_TRUE(requests.empty());
}

} // namespace
} // namespace browsertest
