// Device requests, offline discs, the Create Disc request and media and drives coming and
// going, as the frame handles their messages.

#include "browser/tests/DatabaseTestSupport.h"

#include "browser/BrowserExternal.h"
#include "browser/BrowserOptionAccess.h"
#include "core/OptionsFeatures.h"
#include "platform/files/MountWatcher.h"
#include "platform/sync/NamedSync.h"

#include <cstdlib>

namespace browsertest {

class DeviceMessages : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        // The program-wide wizard lock lives in a runtime folder of this test alone.
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        oldRuntime_ = old ? old : "";
        hadRuntime_ = old != nullptr;
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (hadRuntime_)
            setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        DatabaseFixture::TearDown();
    }
    template <class Payload> static void Send(CBrowser& browser, UINT id, WPARAM wParam, Payload payload)
    {
        Message message;
        message.message = id;
        message.wParam = wParam;
        message.payload = std::make_unique<PayloadOf<Payload>>(std::move(payload));
        browser.WindowProc(message);
    }
    // The frame shown, so that its Folders pane has made its tree.
    CBrowser& OpenShownFrame()
    {
        CBrowser& browser = OpenDatabaseFrame();
        browser.show();
        browser.GetFolderPane()->show();
        uitest::RunPending();
        EXPECT_TRUE(browser.GetFolderPane()->IsContentCreated());
        return browser;
    }
    void Browse(CBrowser& browser, const std::string& folder)
    {
        browser.NavigateToPath(folder.c_str());
        jobs_->Wait();
        uitest::RunPending();
    }

    testsupport::TempDir runtime_{"lumvex-runtime"};
    std::string oldRuntime_;
    bool hadRuntime_ = false;
};

TEST_F(DeviceMessages, ARequestWhileAnotherFrameRunsTheWizardIsDroppedAndTheNextOneRuns)
{
    CBrowser& first = OpenDatabaseFrame();
    CBrowser& second = OpenDatabaseFrame();
    bool nested = false;
    dbTools->during = [&](const std::string& operation) {
        if (operation != "AcquireWizard" || nested)
            return;
        nested = true;
        Send(second, WM_DEVICE_REQUEST, 0, DeviceRequest{1, "{6BDD1FC6-810F}\\0001"});
        EXPECT_EQ(second.GetDeviceRequests().size(), 1u) << "received";
    };
    first.RouteCommand(ID_IMPORT_FROM_CAMERA);
    EXPECT_EQ(dbTools->acquireRequests, (std::vector<std::pair<int, std::string>>{{0, "-"}}));

    Send(second, WM_DEVICE_REQUEST, 0, DeviceRequest{1, "{6BDD1FC6-810F}\\0001"});
    second.RouteCommand(ID_IMPORT_FROM_SCANNER);
    EXPECT_EQ(dbTools->acquireRequests,
              (std::vector<std::pair<int, std::string>>{{0, "-"}, {0, "{6BDD1FC6-810F}\\0001"}, {1, "-"}}));
}

TEST_F(DeviceMessages, AFinishedWizardBrowsesItsPicturesByTheOptionAndOnlyACancelLeavesTheTree)
{
    const std::string start = MakeFolder("start");
    const std::string destination = MakeFolder("imported");
    const std::string a = WriteFile("imported/a.jpg");
    WriteFile("imported/b.jpg");
    struct Case {
        const char* name;
        int result;
        int browseImages;
        bool browses;
        int treeRefreshes;
    };
    const Case cases[] = {
        {"finished, browsing on", kWizardFinish, 1, true, 1},
        {"finished, browsing off", kWizardFinish, 0, false, 1},
        {"cancelled", kWizardCancel, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBrowser& browser = OpenShownFrame();
        Browse(browser, start);
        WithOptions(browser.GetOptions(), &COptions::GetAcquireOptions,
                    [&](CAcquireOptions& o) { o.browseImages = c.browseImages; });
        dbTools->acquireOutcome.result = c.result;
        dbTools->acquireOutcome.destination = destination;
        dbTools->acquireOutcome.imported = Entries({a});
        browser.RouteCommand(ID_IMPORT_FROM_CAMERA);
        jobs_->Wait();
        uitest::RunPending();
        ASSERT_EQ(browser.GetViewFilter()->GetFolderCount(), 1);
        EXPECT_EQ(browser.GetViewFilter()->GetFolders()[0]->GetPath(), c.browses ? destination : start);
        if (c.browses) {
            EXPECT_TRUE(uitest::RunUntil([&] { return SelectedNames(browser) == std::vector<std::string>{"a.jpg"}; }))
                << "the imported pictures are selected";
        }
        EXPECT_EQ(browser.GetFolderPane()->CountOperations("RefreshTree"), c.treeRefreshes);
        Close(browser);
    }
}

TEST_F(DeviceMessages, MediaRefreshTheWholeListOnlyWhileAFolderOfTheDriveIsShown)
{
    const std::string drive = MakeFolder("drive");
    const std::string camera = MakeFolder("drive/DCIM");
    const std::string other = MakeFolder("other");
    CBrowser& browser = OpenShownFrame();
    for (auto event : {files::MountEvent::MediaInserted, files::MountEvent::MediaRemoved}) {
        SCOPED_TRACE(static_cast<unsigned>(event));
        Browse(browser, camera);
        recorder.codes.clear();
        const int trees = browser.GetFolderPane()->CountOperations("RefreshTree");
        Send(browser, WM_SHELL_CHANGE, static_cast<WPARAM>(event), drive);
        EXPECT_EQ(recorder.Count(kNotifyRefresh), 1);
        EXPECT_EQ(recorder.Count(kNotifyEntriesModified), 0);

        Browse(browser, other);
        recorder.codes.clear();
        Send(browser, WM_SHELL_CHANGE, static_cast<WPARAM>(event), drive);
        EXPECT_EQ(recorder.Count(kNotifyRefresh), 0);
        EXPECT_EQ(recorder.Count(kNotifyEntriesModified), 1) << "the drive's entry is read again";
        EXPECT_EQ(browser.GetFolderPane()->CountOperations("RefreshTree"), trees + 1);
    }
    // A folder whose name only begins like the drive's is not on it.
    const std::string lookalike = MakeFolder("drive2");
    Browse(browser, lookalike);
    recorder.codes.clear();
    Send(browser, WM_SHELL_CHANGE, static_cast<WPARAM>(files::MountEvent::MediaInserted), drive);
    EXPECT_EQ(recorder.Count(kNotifyRefresh), 0);
}

TEST_F(DeviceMessages, ARemovedDriveLeavesTheHistory)
{
    const std::string drive = MakeFolder("stick");
    const std::string camera = MakeFolder("stick/DCIM");
    const std::string other = MakeFolder("other");
    CBrowser& browser = OpenDatabaseFrame();
    Browse(browser, camera);
    Browse(browser, other);
    CViewFilter* filter = browser.GetViewFilter();
    ASSERT_EQ(filter->GetBackCount(), 1);
    ASSERT_EQ(filter->GetBackItem(0).GetCount(), 1);
    Send(browser, WM_SHELL_CHANGE, static_cast<WPARAM>(files::MountEvent::DriveRemoved), drive);
    EXPECT_EQ(filter->GetBackItem(0).GetCount(), 0) << "the drive's folder left the back history";
    ASSERT_EQ(filter->GetFolderCount(), 1);
    EXPECT_EQ(filter->GetFolders()[0]->GetPath(), other);
}

TEST_F(DeviceMessages, OneCreateDiscWizardAtATimeAndNoneWithoutTheDiscLayer)
{
    const std::string album = MakeFolder("album");
    CBrowser& browser = OpenDatabaseFrame();
    Send(browser, WM_CREATE_DISC_REQUEST, 0, album);
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_CREATE_DISC_NEEDS_PACKAGE)});
    EXPECT_TRUE(dbTools->burnedFolders.empty());

    dbTools->discWriting = true;
    messages.clear();
    Send(browser, WM_CREATE_DISC_REQUEST, 0, album);
    EXPECT_EQ(dbTools->burnedFolders, std::vector<std::string>{album});
    EXPECT_TRUE(messages.empty());

    // The menu's wizard (it holds the program-wide lock) is open while the album creator asks.
    NamedMutex menuWizard;
    ASSERT_EQ(menuWizard.Create("Lumvex7CreateDiscWizard"), ERROR_SUCCESS);
    Send(browser, WM_CREATE_DISC_REQUEST, 0, album);
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_CREATE_DISC_ALREADY_OPEN)});
    EXPECT_EQ(dbTools->burnedFolders.size(), 1u);
    menuWizard.Close();

    Send(browser, WM_CREATE_DISC_REQUEST, 0, album);
    EXPECT_EQ(dbTools->burnedFolders.size(), 2u) << "the lock went with the wizard";
}

// The Create Disc command needs the disc layer, as the album creator's request does.
TEST_F(DeviceMessages, TheCreateDiscCommandNeedsTheDiscLayer)
{
    CBrowser& browser = OpenDatabaseFrame();
    browser.RouteCommand(ID_CREATE_DISC);
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_CREATE_DISC_NEEDS_PACKAGE)});
    EXPECT_TRUE(tools_->DialogsOf(ExternalDialog::DiscWizard).empty());

    dbTools->discWriting = true;
    messages.clear();
    browser.RouteCommand(ID_CREATE_DISC);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(tools_->DialogsOf(ExternalDialog::DiscWizard).size(), 1u);
}

TEST_F(DeviceMessages, OnlyAnOpticalDriveIsCataloguedAndAKnownDiscIsBrowsed)
{
    const std::string disc = MakeFolder("cdrom");
    const std::string stick = MakeFolder("usb");
    modeltest::TestDiscVolumes drives;
    modeltest::DiscVolumesScope scope(&drives);
    drives.Insert(disc, 0x00C0FFEE, true);
    drives.Insert(stick, 0x0BADF00D, false);
    CBrowser& browser = OpenShownFrame();

    Send(browser, WM_OFFLINE_DISC_REQUEST, 0, DeviceRequest{0, stick});
    Send(browser, WM_OFFLINE_DISC_REQUEST, 0, DeviceRequest{1, disc});
    EXPECT_EQ(browser.GetFolderPane()->CountOperations("CreateAmbryxDisc"), 0);

    tools_->newDisc = Entry(disc);
    recorder.codes.clear();
    Send(browser, WM_OFFLINE_DISC_REQUEST, 0, DeviceRequest{0, disc});
    EXPECT_EQ(browser.GetFolderPane()->CountOperations("CreateAmbryxDisc"), 1);
    EXPECT_EQ(recorder.Count(kNotifyRefresh), 1);
    EXPECT_EQ(browser.GetDeviceRequests().size(), 3u);

    // A catalogued disc is not catalogued again (it is browsed where the catalogue keeps it).
    // The frame browses only once it has shown its first folder, as it does at every start.
    Browse(browser, stick);
    std::int64_t rootId = 0;
    ASSERT_TRUE(context_->GetDBFSAccess()->AddFolderRoot("Ambryx\\Trip", "Trip", "00C0-FFEE", "Ambryx", &rootId));
    Send(browser, WM_OFFLINE_DISC_REQUEST, 0, DeviceRequest{0, disc});
    jobs_->Wait();
    uitest::RunPending();
    EXPECT_EQ(browser.GetFolderPane()->CountOperations("CreateAmbryxDisc"), 1);
    ASSERT_EQ(browser.GetViewFilter()->GetFolders().GetCount(), 1);
    EXPECT_EQ(browser.GetViewFilter()->GetFolders()[0]->GetPath(), "Trip") << "the disc's folder in the catalogue";
}

} // namespace browsertest
