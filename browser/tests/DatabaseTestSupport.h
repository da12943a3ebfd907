#pragma once
// The fixture of the tests of the Database menu, the device and disc messages and the Options
// dialog: a frame with recording wizards and dialogs, a host that records what the frame tells
// the program, and the test's folder as a volume whose pictures can be catalogued.

#include "browser/testing/RecordingDatabaseTools.h"
#include "browser/tests/EverydayTestSupport.h"

#include "platform/resources/Resources.h"

namespace browsertest {

// What a browser's catalogue operations tell the program.
class DatabaseHost : public RecordingHost {
public:
    void SetCommandLineBusy(int busy) override { busyWords.push_back(busy); }
    int GetTrayIconOption() override { return trayOption; }
    void SetTrayIconOption(int on) override { trayOption = on; }
    void UpdateTrayIcon() override { trayShown.push_back(trayOption); }
    void ApplyExceptionFilterOption() override { ++faultFilters; }
    void ShowAllFrames(bool show) override { shownFrames.push_back(show); }
    void CloseMainWindow() override { ++mainWindowCloses; }
    std::string GetUserDataFolder() override { return "/home/user/data"; }

    std::vector<int> busyWords;
    int trayOption = 1;
    std::vector<int> trayShown; // the option each time the icon was updated
    int faultFilters = 0;
    std::vector<bool> shownFrames;
    int mainWindowCloses = 0;
};

class DatabaseFixture : public EverydayFixture {
protected:
    void SetUp() override
    {
        EverydayFixture::SetUp();
        SetBrowserHost(&dbHost);
        // The test's folder is a volume of its own, so its files can be catalogued.
        files::VolumeInfo volume;
        volume.root = dir_.path();
        volume.device = "/dev/sdz1";
        volume.fsType = "ext4";
        volume.uuid = "1234-ABCD";
        volume.serial = 0x1234ABCD;
        volumes_.AddVolume(volume);
        context_->SetFileType("JPG", 7);
    }
    CBrowser& OpenDatabaseFrame()
    {
        CBrowser& browser = OpenFrame();
        browser.SetDatabaseTools(dbTools);
        return browser;
    }
    // The file catalogued with the caption.
    void Caption(const std::string& path, const std::string& caption)
    {
        DirEntryRefCountPtr entry = Entry(path);
        ASSERT_NE(entry->GetAssetID(2), 0);
        entry->SetCaption(caption, 1);
    }
    static std::string Text(UINT id) { return FindResourceString(BrowserResources(), id); }

    DatabaseHost dbHost;
    std::shared_ptr<RecordingDatabaseTools> dbTools = std::make_shared<RecordingDatabaseTools>();
};

} // namespace browsertest
