// The frame's small services: the image basket's side of other commands, a drive's disc
// catalogued through the Folders pane, opening an entry with the desktop, the thumbnail size,
// the desktop's colours, the online-services link and the print dialog's colour settings.

#include "browser/BrowserExternal.h"
#include "browser/tests/EverydayTestSupport.h"

#include "core/ColorManager.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "plugins/host/testing/TestPlugInManager.h"

#include <QColorSpace>
#include <QImage>
#include <QPalette>

#include <fstream>
#include <iterator>

namespace browsertest {
namespace {

// A host whose online-services client and colour dialog answer as the test says, with the
// plug-ins the test starts.
class ServicesHost : public RecordingHost {
public:
    int GetOnlineServicesStatus() override { return status; }
    bool RunOnlineServiceRequest(QWidget*, int kind, int requestStatus, const std::string& text,
                                 std::string* link) override
    {
        requests.push_back({kind, requestStatus, text});
        if (link)
            *link = answerLink;
        return succeed;
    }
    bool RunColourSettingsDialog(QWidget*, COptions*) override
    {
        ++colourDialogs;
        return colourDialogOk;
    }
    PlugInManager* GetSlideShowPlugIns() override { return plugIns; }
    void ShowOnlineServicesBrowser(QWidget* owner, const std::string& link) override
    {
        shown.push_back(link);
        owners.push_back(owner);
    }
    void BrowseOnlineServicesBrowser(const std::string& link) override { browsed.push_back(link); }

    struct Request {
        int kind;
        int status;
        std::string text;
    };
    std::vector<Request> requests;
    int status = 0;
    bool succeed = true;
    std::string answerLink = "https://example.invalid/page";
    int colourDialogs = 0;
    bool colourDialogOk = true;
    PlugInManager* plugIns = nullptr;
    std::vector<std::string> shown;    // new pop-up browsers
    std::vector<QWidget*> owners;      // over these windows
    std::vector<std::string> browsed;  // the open pop-up browser sent there
};

class BrowserFrameServices : public EverydayFixture {
protected:
    void SetUp() override
    {
        EverydayFixture::SetUp();
        SetBrowserHost(&servicesHost);
        ForgetOnlineServicesClient();
    }
    void TearDown() override
    {
        ForgetOnlineServicesClient();
        EverydayFixture::TearDown();
    }
    // A frame with a colour manager bound to its options.
    CBrowser& OpenWithColourManager()
    {
        options_.push_back(std::make_unique<COptions>(kOptionsKeyPath));
        auto browser = std::make_unique<CBrowser>(context_.get(), nullptr, options_.back().get(), &colours_);
        browser->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(browser->LoadFrame());
        browser->SetTools(tools_);
        browser->Attach(&recorder);
        colours_.Init(options_.back().get(), browser->Handle());
        uitest::RunPending();
        browsers_.push_back(std::move(browser));
        return *browsers_.back();
    }
    void SetColourOptions(CBrowser& browser, int enabled, int preview)
    {
        LockedSharedPtr<CColorMgtOptions> area = browser.GetOptions()->GetColorMgtOptions();
        LockHolder<CColorMgtOptions> colour(area);
        colour->enabled = enabled;
        colour->enabledPreview = preview;
        colour->proof = 1;
    }

    ServicesHost servicesHost;
    CLumvexColorManager colours_;
};

TEST_F(BrowserFrameServices, TheImageBasketAddsOnceRemovesAndAnswersMembership)
{
    CBrowser& browser = OpenFrame();
    const CDirRefTable files = Entries({WriteFile("a.jpg"), WriteFile("b.jpg"), WriteFile("c.jpg")});
    CImageBasketBar& basket = *browser.GetImageBasketPane();
    basket.hide();

    browser.AddToImageBasket(CDirRefTable());
    EXPECT_FALSE(basket.isHidden()) << "the basket shows even for nothing to add";
    EXPECT_EQ(basket.GetItems().GetCount(), 0);

    CDirRefTable twice;
    twice.Add(files[0]);
    twice.Add(files[1]);
    twice.Add(files[0]);
    browser.AddToImageBasket(twice);
    browser.AddToImageBasket(twice);
    EXPECT_EQ(basket.GetItems().GetCount(), 2);
    EXPECT_TRUE(browser.IsInImageBasket(files[0]));
    EXPECT_TRUE(browser.IsInImageBasket(files[1]));
    EXPECT_FALSE(browser.IsInImageBasket(files[2]));
    EXPECT_FALSE(browser.IsInImageBasket(DirEntryRefCountPtr()));

    CDirRefTable selected;
    selected.Add(files[0]);
    basket.Select(selected);
    EXPECT_EQ(basket.GetSelected().GetCount(), 1);
    CDirRefTable first;
    first.Add(files[0]);
    browser.RemoveFromImageBasket(first);
    EXPECT_FALSE(browser.IsInImageBasket(files[0]));
    EXPECT_TRUE(browser.IsInImageBasket(files[1]));
    EXPECT_EQ(basket.GetSelected().GetCount(), 0) << "a removed entry leaves the basket's selection";
}

TEST_F(BrowserFrameServices, ADrivesDiscIsCataloguedThroughTheFoldersPane)
{
    CBrowser& browser = OpenFrame();
    CFolderTreeBar& folders = *browser.GetFolderPane();
    folders.hide();
    EXPECT_FALSE(browser.AddAmbryxDisc(""));
    EXPECT_EQ(folders.CountOperations("CreateAmbryxDisc"), 0) << "no drive, nothing to catalogue";
    EXPECT_TRUE(tools_->discDrives.empty());

    EXPECT_FALSE(browser.AddAmbryxDisc("/media/disc")) << "the catalogue made no disc of it";
    EXPECT_EQ(folders.CountOperations("CreateAmbryxDisc"), 1);
    EXPECT_EQ(tools_->discDrives, std::vector<std::string>{"/media/disc"});
    EXPECT_FALSE(folders.isHidden());
    EXPECT_EQ(recorder.Count(kNotifyRefresh), 0) << "no new entry, no refresh";

    tools_->newDisc = Entry(MakeFolder("disc"));
    EXPECT_TRUE(browser.AddAmbryxDisc("/media/disc"));
    EXPECT_EQ(recorder.Count(kNotifyRefresh), 1);
}

TEST_F(BrowserFrameServices, AnEntryOpensWithTheDesktopsVerb)
{
    CBrowser& browser = OpenFrame();
    EXPECT_FALSE(browser.ShellOpenEntry(DirEntryRefCountPtr(), "open"));
    EXPECT_TRUE(tools_->desktopOpens.empty());

    const std::string path = WriteFile("a.jpg");
    EXPECT_TRUE(browser.ShellOpenEntry(Entry(path), "edit"));
    ASSERT_EQ(tools_->desktopOpens.size(), 1u);
    EXPECT_EQ(tools_->desktopOpens[0], std::make_pair(path, std::string("edit")));

    tools_->desktopResult = ERROR_FILE_NOT_FOUND;
    EXPECT_FALSE(browser.ShellOpenEntry(Entry(path), nullptr)) << "nothing could open it";
    EXPECT_EQ(tools_->desktopOpens.back().second, "open");
}

TEST_F(BrowserFrameServices, ANewThumbnailSizeRescansOnlyWhenRebuilt)
{
    CBrowser& browser = OpenFrame();
    const std::size_t scans = jobs_->scans.size();
    const int requests = browser.GetFileList()->GetThumbnailRequests();
    browser.OnThumbnailSizeChanged(0);
    EXPECT_EQ(jobs_->scans.size(), scans);
    EXPECT_EQ(browser.GetFileList()->GetThumbnailRequests(), requests);

    browser.OnThumbnailSizeChanged(1);
    EXPECT_EQ(jobs_->scans.size(), scans + 1);
    EXPECT_EQ(browser.GetFileList()->GetThumbnailRequests(), requests + 1);
}

TEST_F(BrowserFrameServices, TheThumbnailColoursFollowTheDesktopsColours)
{
    CBrowser& browser = OpenFrame();
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
    changed.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(changed);
    uitest::RunPending();
    COLORREF window = 0;
    {
        LockedSharedPtr<CThumbnailOptions> area = browser.GetOptions()->GetThumbnailOptions();
        LockHolder<CThumbnailOptions> thumbnails(area);
        window = thumbnails->colorSchemes[0][0];
    }
    QApplication::setPalette(before);
    uitest::RunPending();
    EXPECT_EQ(window, RGB(0x12, 0x34, 0x56));
}

TEST_F(BrowserFrameServices, TheOnlineServicesLinkOpensAsTheClientStateSays)
{
    CBrowser& browser = OpenFrame();
    struct Case {
        const char* name;
        bool held;
        const char* text;
        bool succeed;
        bool result;
        bool shown;
        bool browsed;
        bool heldAfter;
    };
    const Case cases[] = {
        {"new client, no text: a pop-up browser shows the link", false, "", true, true, true, false, true},
        {"new client with a text: nothing shown", false, "topic", true, true, false, false, true},
        {"held client: its open browser goes to the link", true, "topic", true, true, false, true, true},
        {"a failed request lets the client go", true, "", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetOnlineServicesClient();
        if (c.held)
            browser.OpenOnlineServicesLink(1, 0, "prime");
        servicesHost.shown.clear();
        servicesHost.owners.clear();
        servicesHost.browsed.clear();
        servicesHost.succeed = c.succeed;
        EXPECT_EQ(browser.OpenOnlineServicesLink(5, 7, c.text), c.result);
        EXPECT_EQ(!servicesHost.shown.empty(), c.shown);
        if (c.shown) {
            EXPECT_EQ(servicesHost.owners, std::vector<QWidget*>{&browser});
        }
        EXPECT_EQ(!servicesHost.browsed.empty(), c.browsed);
        EXPECT_TRUE(tools_->addresses.empty()) << "nothing goes to the desktop's browser";
        EXPECT_EQ(IsOnlineServicesClientHeld(), c.heldAfter);
        EXPECT_EQ(servicesHost.requests.back().kind, 5);
        EXPECT_EQ(servicesHost.requests.back().status, 7);
    }
}

TEST_F(BrowserFrameServices, AnOnlineHelpLinkShowsItsPageInThePopUpBrowser)
{
    CBrowser& browser = OpenFrame();
    ASSERT_TRUE(browser.RouteCommand(2207));
    ASSERT_EQ(servicesHost.requests.size(), 1u);
    EXPECT_EQ(servicesHost.requests[0].kind, 2);
    EXPECT_EQ(servicesHost.requests[0].status, 3);
    EXPECT_EQ(servicesHost.shown, std::vector<std::string>{servicesHost.answerLink});
}

TEST_F(BrowserFrameServices, TheLinkMessageAsksWithTheLastStatusAndForgettingLetsGo)
{
    CBrowser& browser = OpenFrame();
    servicesHost.status = 4;
    SendMessage(browser.Handle(), WM_ONLINE_SERVICES_LINK, 0, 0);
    ASSERT_EQ(servicesHost.requests.size(), 1u);
    EXPECT_EQ(servicesHost.requests[0].kind, 11);
    EXPECT_EQ(servicesHost.requests[0].status, 4);
    EXPECT_EQ(servicesHost.browsed, std::vector<std::string>{servicesHost.answerLink});
    EXPECT_TRUE(IsOnlineServicesClientHeld());

    SendMessage(browser.Handle(), WM_ONLINE_CLIENT_GONE, 0, 0);
    EXPECT_FALSE(IsOnlineServicesClientHeld());
}

TEST_F(BrowserFrameServices, ColourSettingsAnswerThePrintDialog)
{
    CBrowser& plain = OpenFrame();
    ColourSettingsReply reply;
    EXPECT_EQ(SendMessage(plain.Handle(), WM_COLOR_SETTINGS, 0, reinterpret_cast<LPARAM>(&reply)), 0)
        << "no colour manager";
    EXPECT_EQ(servicesHost.colourDialogs, 0);

    CBrowser& browser = OpenWithColourManager();
    SetColourOptions(browser, 1, 1);
    servicesHost.colourDialogOk = false;
    EXPECT_EQ(SendMessage(browser.Handle(), WM_COLOR_SETTINGS, 0, reinterpret_cast<LPARAM>(&reply)), 0);
    EXPECT_EQ(recorder.Count(kNotifyOptionsChanged), 0) << "a cancelled dialog changes nothing";
    EXPECT_EQ(reply.enabled, 0);

    servicesHost.colourDialogOk = true;
    EXPECT_NE(SendMessage(browser.Handle(), WM_COLOR_SETTINGS, 0, reinterpret_cast<LPARAM>(&reply)), 0);
    EXPECT_EQ(recorder.Count(kNotifyOptionsChanged), 1) << "the preview hears of it";
    EXPECT_EQ(reply.enabled, 1);
    EXPECT_EQ(reply.proofing, 1);
    EXPECT_EQ(reply.colorSpace, browser.GetColorManager()->GetColorSpace()) << "the block the print dialog sent";

    SetColourOptions(browser, 1, 0);
    EXPECT_NE(SendMessage(browser.Handle(), WM_COLOR_SETTINGS, 0, reinterpret_cast<LPARAM>(&reply)), 0);
    EXPECT_EQ(recorder.Count(kNotifyOptionsChanged), 1) << "not for the preview: no notice";
}

// The print dialog gets the colour manager's profiles and colour space only while colour
// management is on.
TEST_F(BrowserFrameServices, PrintingHandsTheColourProfilesToTheDialogOnlyWithColourManagementOn)
{
    const std::string a = WriteFile("a.jpg");
    CBrowser& browser = OpenWithColourManager();
    {
        LockedSharedPtr<CColorMgtOptions> area = browser.GetOptions()->GetColorMgtOptions();
        LockHolder<CColorMgtOptions> colour(area);
        colour->monitorProfile = "monitor.icc";
        colour->proofProfile = "proof.icc";
        colour->printerProfile = "printer.icc";
    }
    List(browser, Entries({a}), {0});
    Focus(browser, browser.GetFileList());
    SetColourOptions(browser, 0, 0);
    browser.RouteCommand(ID_PRINT);
    SetColourOptions(browser, 1, 0);
    browser.RouteCommand(ID_PRINT_IMAGES);

    const auto prints = tools_->DialogsOf(ExternalDialog::Print);
    ASSERT_EQ(prints.size(), 2u);
    const ExternalPrintRequest& off = prints[0].print;
    EXPECT_FALSE(off.colourManagement);
    EXPECT_EQ(off.colourSpace, nullptr);
    EXPECT_EQ(off.printerProfile, "");
    const ExternalPrintRequest& on = prints[1].print;
    EXPECT_TRUE(on.colourManagement);
    EXPECT_NE(on.colourSpace, nullptr);
    EXPECT_EQ(on.colourSpace, colours_.GetColorSpace());
    EXPECT_EQ(on.monitorProfile, "monitor.icc");
    EXPECT_EQ(on.proofProfile, "proof.icc");
    EXPECT_EQ(on.printerProfile, "printer.icc");
    EXPECT_TRUE(on.proofing);
}

// The colour space the print dialog gets comes from the printed picture itself, opened
// through the program's plug-ins: its embedded profile when it has one, else the input
// profile.
TEST_F(BrowserFrameServices, PrintingBuildsTheColourSpaceFromThePrintedPicturesOwnProfile)
{
    testsupport::TempDir plugInFolder{"lumvex-plugins"}, journal{"lumvex-journal"};
    std::unique_ptr<PlugInManager> plugIns =
        plugintest::StartPlugInManager(plugInFolder.path(), journal.path(), {LUMVEX_QORSTD_MODULE});
    ASSERT_TRUE(plugIns);
    plugIns->ScanFolders(PlugInManager::kAllFamilies);
    servicesHost.plugIns = plugIns.get();

    QImage pixels(8, 8, QImage::Format_RGB32);
    pixels.fill(Qt::darkCyan);
    const std::string plain = dir_.file("plain.png");
    ASSERT_TRUE(pixels.save(QString::fromStdString(plain)));
    const QByteArray embedded = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    pixels.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const std::string profiled = dir_.file("profiled.png");
    ASSERT_TRUE(pixels.save(QString::fromStdString(profiled)));

    CBrowser& browser = OpenWithColourManager();
    SetColourOptions(browser, 1, 0);
    {
        LockedSharedPtr<CColorMgtOptions> area = browser.GetOptions()->GetColorMgtOptions();
        LockHolder<CColorMgtOptions> colour(area);
        colour->useEmbedded = 1;
    }
    Focus(browser, browser.GetFileList());
    const auto printedProfile = [&](const std::string& path) {
        List(browser, Entries({path}), {0});
        browser.RouteCommand(ID_PRINT);
        return std::string(colours_.GetColorSpaceRecord().lcsFilename);
    };

    const std::string fromPicture = printedProfile(profiled);
    ASSERT_EQ(fromPicture.rfind(colours_.GetCacheFolder(), 0), 0u) << fromPicture;
    std::ifstream file(fromPicture, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    // The cache keeps the profile's bytes followed by the key of the picture they came from.
    EXPECT_EQ(bytes.substr(0, std::size_t(embedded.size())), embedded.toStdString()) << "the picture's own profile";
    EXPECT_EQ(tools_->DialogsOf(ExternalDialog::Print).back().print.colourSpace, colours_.GetColorSpace());

    EXPECT_EQ(printedProfile(plain), "") << "no profile of its own and no input profile";
    servicesHost.plugIns = nullptr;
}

} // namespace
} // namespace browsertest
