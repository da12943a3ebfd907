// The browser frame's audio annotations (toggle, play, stop, edit and delete with their
// rules), the ratings of the selection from the keys, and the rating popup of the overlay.

#include "browser/BrowserExternal.h"
#include "browser/filelist/RatingPopup.h"
#include "browser/tests/EverydayTestSupport.h"
#include "model/FolderFactory.h"
#include "model/testing/TestArchive.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace browsertest {
namespace {

enum : UINT { kToggle = 2171, kPlay = 2491, kStop = 2189, kEdit = 2190, kDelete = 2191, kClearRating = 2114 };

// Plays nothing: keeps what it was asked, as the player does (the picture and tag of the
// note playing until it stops).
class FakePlayer : public IBrowserAudioPlayer {
public:
    bool Play(const std::string& wavePath, const char* imagePath, int tag, Callback, void*) override
    {
        plays.push_back(imagePath ? imagePath : "");
        waves.push_back(wavePath);
        image = imagePath ? imagePath : "";
        playing = answer;
        tag_ = answer ? tag : 0;
        return answer;
    }
    bool Stop() override
    {
        const bool was = playing;
        ++stops;
        playing = false;
        image.clear();
        tag_ = 0;
        return was;
    }
    bool IsPlaying() const override { return playing; }
    const char* GetImagePath() const override { return playing ? image.c_str() : nullptr; }
    int GetTag() const override { return tag_; }

    std::vector<std::string> plays;
    std::vector<std::string> waves;
    std::string image;
    bool playing = false;
    bool answer = true;
    int stops = 0;
    int tag_ = 0;
};

class AudioRating : public EverydayFixture {
protected:
    CBrowser& OpenWithPlayer()
    {
        // The catalogue knows pictures, so that a rating it is given is kept.
        context_->SetFileType("JPG", 7);
        CBrowser& browser = OpenFrame();
        auto player = std::make_unique<FakePlayer>();
        player_ = player.get();
        browser.SetAudioPlayer(std::move(player));
        return browser;
    }
    // A picture with its companion sound file.
    std::string PictureWithNote(const std::string& base)
    {
        WriteFile(base + ".wav", 44);
        return WriteFile(base + ".jpg");
    }

    FakePlayer* player_ = nullptr;
};

TEST_F(AudioRating, TheGraveAccentPlaysStopsAndSwitchesToTheFocusedEntry)
{
    const std::string a = PictureWithNote("a"), b = PictureWithNote("b");
    CBrowser& browser = OpenWithPlayer();
    const CDirRefTable entries = Entries({a, b});
    List(browser, entries, {0});
    Focus(browser, browser.GetFileList());

    browser.RouteCommand(kToggle);
    EXPECT_EQ(player_->plays, std::vector<std::string>{a});
    EXPECT_EQ(player_->waves.back(), browser.GetAudioTempFile()) << "the note is played from the frame's scratch file";
    EXPECT_EQ(browser.GetPlayingAudioItem(), static_cast<int>(entries[0]->GetSerial()));
    browser.RouteCommand(kToggle);
    EXPECT_FALSE(player_->playing) << "the second press on the same entry stops";
    EXPECT_EQ(player_->plays.size(), 1u);

    browser.RouteCommand(kToggle);
    List(browser, entries, {1});
    browser.RouteCommand(kToggle);
    EXPECT_EQ(player_->plays, (std::vector<std::string>{a, a, b})) << "another entry's note replaces the first";
    EXPECT_TRUE(player_->playing);
}

TEST_F(AudioRating, PlayRestartsStopIsQuietAndTheirStatesFollowThePlayer)
{
    const std::string a = PictureWithNote("a"), silent = WriteFile("silent.jpg");
    CBrowser& browser = OpenWithPlayer();
    List(browser, Entries({a, silent}), {0});
    Focus(browser, browser.GetFileList());
    EXPECT_FALSE(Enabled(browser, kStop)) << "nothing plays";
    EXPECT_TRUE(Enabled(browser, kPlay));
    EXPECT_EQ(browser.ToggleAudio(0), 1) << "a stop with nothing playing reports done";
    EXPECT_TRUE(messages.empty());

    browser.RouteCommand(kPlay);
    const int stopsBefore = player_->stops;
    browser.RouteCommand(kPlay);
    EXPECT_EQ(player_->plays, (std::vector<std::string>{a, a})) << "play on the playing entry starts it again";
    EXPECT_GT(player_->stops, stopsBefore);
    EXPECT_TRUE(Enabled(browser, kStop));
    browser.RouteCommand(kStop);
    EXPECT_FALSE(player_->playing);

    // An entry without a note: play answers 0, toggle stops what plays.
    List(browser, Entries({a, silent}), {1});
    EXPECT_FALSE(Enabled(browser, kPlay));
    EXPECT_EQ(browser.ToggleAudio(1), 0);
    EXPECT_EQ(browser.ToggleAudio(-1), 1);

    // A player that cannot play leaves nothing playing.
    List(browser, Entries({a, silent}), {0});
    player_->answer = false;
    EXPECT_EQ(browser.ToggleAudio(1), 0);
    EXPECT_EQ(browser.GetPlayingAudioItem(), 0);
}

TEST_F(AudioRating, EditAndDeleteNeedOneEntryInTheListOrBasket)
{
    const std::string a = PictureWithNote("a"), b = PictureWithNote("b"), silent = WriteFile("silent.jpg");
    const std::string folder = MakeFolder("folder");
    // A picture inside an archive has no file of its own to change.
    plugIns_.ClaimArchive("zip");
    SetArchiveFolderMaker(&modeltest::MakeTestArchive);
    struct Unset {
        ~Unset() { SetArchiveFolderMaker(nullptr); }
    } unset;
    const std::string archived = WriteFile("pack.zip") + "/a.jpg";
    CBrowser& browser = OpenWithPlayer();
    Focus(browser, browser.GetFileList());
    struct Case {
        const char* what;
        std::vector<std::string> listed;
        std::vector<int> selected;
        bool edit;
        bool remove;
    };
    const Case cases[] = {
        {"one picture with a note", {a, b}, {0}, true, true},
        {"two selected", {a, b}, {0, 1}, false, false},
        {"a picture without a note", {silent}, {0}, true, false},
        {"nothing selected", {a}, {}, false, false},
        {"a picture inside an archive", {archived}, {0}, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        List(browser, Entries(test.listed), test.selected);
        EXPECT_EQ(Enabled(browser, kEdit), test.edit);
        EXPECT_EQ(Enabled(browser, kDelete), test.remove);
    }
    // The folder tree holds the focus: neither, whatever its folder.
    browser.GetFolderPane()->SetSelectedEntry(Entry(folder));
    List(browser, Entries({a}), {0});
    FocusPane(browser, browser.GetFolderPane());
    EXPECT_FALSE(Enabled(browser, kEdit));
    EXPECT_FALSE(Enabled(browser, kDelete));
}

TEST_F(AudioRating, DeletingACompanionNoteRemovesItsFileFromTheList)
{
    const std::string folder = MakeFolder("notes");
    WriteFile("notes/a.wav", 44);
    const std::string a = WriteFile("notes/a.jpg");
    CBrowser& browser = OpenWithPlayer();
    browser.NavigateToPath(folder.c_str());
    jobs_->Wait();
    ASSERT_TRUE(uitest::RunUntil([&] {
        uitest::RunPending();
        return browser.GetFileList()->count() == 2;
    }));
    CDirRefTable listed;
    browser.GetFileList()->GetEntries(listed, true);
    std::vector<int> keys;
    for (std::int32_t i = 0; i < listed.GetCount(); ++i)
        if (listed[i]->GetPath() == a)
            keys.push_back(static_cast<int>(listed[i]->GetSerial()));
    browser.GetFileList()->SelectItemsByKey(keys);
    Focus(browser, browser.GetFileList());

    messageAnswer = IDNO;
    browser.RouteCommand(kDelete);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], BrowserString(1299));
    EXPECT_TRUE(std::filesystem::exists(dir_.file("notes/a.wav"))) << "refused: nothing changes";

    browser.RouteCommand(kToggle);
    messageAnswer = IDYES;
    browser.RouteCommand(kDelete);
    EXPECT_FALSE(player_->playing) << "the note stops before it goes";
    EXPECT_FALSE(std::filesystem::exists(dir_.file("notes/a.wav")));
    EXPECT_TRUE(uitest::RunUntil([&] {
        uitest::RunPending();
        return browser.GetFileList()->count() == 1;
    })) << "the companion's path left the list";
}

TEST_F(AudioRating, RatingKeysRateOnlyTheSelection)
{
    const CDirRefTable entries = Entries({WriteFile("a.jpg"), WriteFile("b.jpg"), WriteFile("c.jpg")});
    CBrowser& browser = OpenWithPlayer();
    for (std::int32_t i = 0; i < 3; ++i)
        entries[i]->SetRating(3, 2);
    const auto ratings = [&] {
        return std::vector<int>{entries[0]->GetRating(3), entries[1]->GetRating(3), entries[2]->GetRating(3)};
    };
    List(browser, entries, {0, 1});
    Focus(browser, browser.GetFileList());
    browser.RouteCommand(kClearRating);
    EXPECT_EQ(ratings(), (std::vector<int>{0, 0, 3}));
    browser.RouteCommand(kClearRating + 5);
    EXPECT_EQ(ratings(), (std::vector<int>{5, 5, 3}));

    List(browser, entries, {});
    browser.RouteCommand(kClearRating + 1);
    EXPECT_EQ(ratings(), (std::vector<int>{5, 5, 3})) << "an empty selection rates nothing";
    EXPECT_EQ(browser.GetCategoryPane()->CountOperations("SetRating 1"), 0);
}

TEST_F(AudioRating, ThePopupOpensOnlyOnARatingAndEscOrAClickOutsideChangeNothing)
{
    const CDirRefTable entries = Entries({WriteFile("rated.jpg"), WriteFile("other.jpg"), WriteFile("none.jpg")});
    CBrowser& browser = OpenWithPlayer();
    entries[0]->SetRating(4, 2);
    entries[1]->SetRating(2, 2);
    const auto ratings = [&] { return std::vector<int>{entries[0]->GetRating(3), entries[1]->GetRating(3)}; };
    List(browser, entries, {0, 1});
    Focus(browser, browser.GetFileList());
    const QPoint at = browser.mapToGlobal(QPoint(40, 60));

    browser.ShowEntryInPane(entries[2], at.x(), at.y(), 3);
    EXPECT_FALSE(browser.GetRatingPopup()->isVisible()) << "no popup on an unrated entry";

    CRatingPopup* popup = browser.GetRatingPopup();
    const auto open = [&] {
        browser.ShowEntryInPane(entries[0], at.x(), at.y(), 3);
        uitest::RunPending();
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->GetValue(), 4);
        EXPECT_EQ(popup->pos(), QPoint(45, 60));
    };
    open();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(popup, &escape);
    uitest::RunPending();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(ratings(), (std::vector<int>{4, 2})) << "Esc leaves every rating as it was";

    open();
    const QPointF outside(-30, 5);
    QMouseEvent away(QEvent::MouseButtonPress, outside, popup->mapToGlobal(outside), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(popup, &away);
    EXPECT_EQ(ratings(), (std::vector<int>{4, 2})) << "a click outside changes nothing";

    open();
    const QPointF fifth(4 * 16 + 8, 8);
    QMouseEvent move(QEvent::MouseMove, fifth, popup->mapToGlobal(fifth), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &move);
    QMouseEvent click(QEvent::MouseButtonPress, fifth, popup->mapToGlobal(fifth), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(popup, &click);
    EXPECT_EQ(ratings(), (std::vector<int>{5, 5})) << "a chosen value rates the whole selection";
    EXPECT_FALSE(popup->isVisible());
}

} // namespace
} // namespace browsertest
