// The audio annotation player on a fake sound output, and the viewer's commands on the current
// picture's voice note: the backquote key's toggle, the tool button, play and stop with their
// update states, delete after the question, embedded audio, and the scratch wave file.

#include "ViewerFixture.h"

#include "platform/audio/FakeAudioDevice.h"
#include "platform/audio/WaveFile.h"
#include "platform/sync/NamedSync.h"
#include "testsupport/Tools.h"
#include "viewer/AudioNotePlayer.h"

#include <QMessageBox>

#include <sys/stat.h>

using namespace viewertest;

namespace {

bool Exists(const std::string& path)
{
    struct stat facts {};
    return stat(path.c_str(), &facts) == 0;
}

// A 16-bit mono wave whose samples all hold value; answers its sample bytes.
std::vector<BYTE> MakeNote(const std::string& path, int value, int samples = 400)
{
    audio::WAVEFORMATEX format{audio::kWaveFormatPcm, 1, 8000, 16000, 2, 16, 0};
    std::vector<BYTE> bytes;
    for (int i = 0; i < samples; ++i) {
        bytes.push_back(static_cast<BYTE>(value));
        bytes.push_back(static_cast<BYTE>(value >> 8));
    }
    audio::WaveFile wave;
    EXPECT_EQ(wave.Open(path, &format, audio::WaveFile::kCreate), S_OK);
    DWORD written = 0;
    EXPECT_EQ(wave.Write(static_cast<DWORD>(bytes.size()), bytes.data(), &written), S_OK);
    EXPECT_EQ(wave.Close(), S_OK);
    return bytes;
}

// ---- The player

class AudioNotePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        audio::SetAudioDeviceForTesting(&device_);
        samples_ = MakeNote(note_, 1000);
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        audio::SetAudioDeviceForTesting(nullptr);
    }
    static void Record(void* context, int code) { static_cast<std::vector<int>*>(context)->push_back(code); }

    audio::FakeAudioDevice device_;
    testsupport::TempDir folder_{"lumvex-note"};
    std::string note_ = folder_.file("note.wav");
    std::vector<BYTE> samples_;
    std::vector<int> codes_;
    std::vector<std::string> messages_;
};

TEST_F(AudioNotePlayerTest, PlayingThenEndedThenStopAfterTheEnd)
{
    AudioNotePlayer player;
    ASSERT_TRUE(player.Play(note_, "/pictures/a.jpg", 7, &Record, &codes_));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_STREQ(player.GetImagePath(), "/pictures/a.jpg");
    EXPECT_EQ(player.GetTag(), 7);
    ASSERT_EQ(device_.Buffers().size(), 1u);
    EXPECT_EQ(*device_.Buffers()[0]->Samples(), samples_);
    ASSERT_TRUE(uitest::RunUntil([&] { return codes_.size() == 1; }));
    device_.Buffers()[0]->Finish();
    ASSERT_TRUE(uitest::RunUntil([&] { return codes_.size() == 2; }));
    EXPECT_EQ(codes_, std::vector<int>({AudioNotePlayer::kNotePlaying, AudioNotePlayer::kNoteEnded}));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetImagePath(), nullptr);
    EXPECT_EQ(player.GetTag(), 0);
    // The stopped player is still open: Stop closes it and says so.
    EXPECT_TRUE(player.Stop());
    EXPECT_EQ(codes_.back(), AudioNotePlayer::kNoteStopped);
    EXPECT_TRUE(device_.Buffers().empty());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(AudioNotePlayerTest, StopWithNothingPlayingSendsNothingButForgetsTheCallback)
{
    AudioNotePlayer player;
    EXPECT_FALSE(player.Stop());
    ASSERT_TRUE(player.Play(note_, "/pictures/a.jpg", 1, &Record, &codes_));
    EXPECT_TRUE(player.Stop());
    EXPECT_EQ(codes_, std::vector<int>({AudioNotePlayer::kNoteStopped}));
    uitest::RunPending();
    EXPECT_EQ(codes_.size(), 1u) << "the playing notice of a stopped note is dropped";
    EXPECT_FALSE(player.Stop());
    EXPECT_EQ(codes_.size(), 1u);
}

TEST_F(AudioNotePlayerTest, PlayingAgainRestartsWithoutAStopNotice)
{
    AudioNotePlayer player;
    ASSERT_TRUE(player.Play(note_, "/pictures/a.jpg", 1, &Record, &codes_));
    ASSERT_TRUE(player.Play(note_, "/pictures/a.jpg", 1, &Record, &codes_));
    ASSERT_EQ(device_.Buffers().size(), 1u);
    EXPECT_EQ(device_.Buffers()[0]->Plays(), 1) << "a new player";
    uitest::RunPending();
    EXPECT_EQ(codes_, std::vector<int>({AudioNotePlayer::kNotePlaying}));
}

TEST_F(AudioNotePlayerTest, WithoutOutputOrPlayableFileFalseAndOnlyTheMissingOutputSaysSo)
{
    AudioNotePlayer player;
    device_.SetAvailable(false);
    EXPECT_FALSE(player.Play(note_, "/pictures/a.jpg", 1, nullptr, nullptr));
    EXPECT_EQ(messages_, std::vector<std::string>({"錯誤 328: 無法播放音訊串。"})) << "no sound output";
    messages_.clear();
    device_.SetAvailable(true);
    const std::string text = folder_.file("text.wav");
    std::ofstream(text) << "not a wave";
    EXPECT_FALSE(player.Play(text, "/pictures/a.jpg", 1, nullptr, nullptr));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetImagePath(), nullptr);
    EXPECT_TRUE(messages_.empty());
    // A play request that the output refuses is reported with its error number.
    device_.SetRefusePlay(true);
    EXPECT_FALSE(player.Play(note_, "/pictures/a.jpg", 1, nullptr, nullptr));
    EXPECT_EQ(messages_, std::vector<std::string>({"錯誤 320: 無法播放音訊串。"}));
    EXPECT_TRUE(device_.Buffers().empty());
}

// ---- The viewer's commands

class ViewerAudioTest : public ViewerFixture {
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        audio::SetAudioDeviceForTesting(&device_);
        MakeViewer();
    }
    void TearDown() override
    {
        ViewerFixture::TearDown();
        audio::SetAudioDeviceForTesting(nullptr);
    }
    // The one buffer playing, or null.
    const audio::FakeAudioBuffer* Playing() const
    {
        for (const audio::FakeAudioBuffer* buffer : device_.Buffers())
            if (buffer->IsPlaying())
                return buffer;
        return nullptr;
    }
    CmdUI Update(UINT id)
    {
        CmdUI ui(id);
        pictures_->Commands().Update(ui);
        return ui;
    }

    audio::FakeAudioDevice device_;
};

TEST_F(ViewerAudioTest, BackquoteTwicePlaysThenStops)
{
    const std::string a = Ppm("a.ppm", 8, 6);
    const std::vector<BYTE> note = MakeNote(files_.file("a.wav"), 1111);
    Open({a}, 0);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_TRUE(pictures_->HasAnnotation());
    EXPECT_TRUE(Update(ID_VIEWER_PLAY_AUDIO).IsEnabled());
    EXPECT_FALSE(Update(ID_VIEWER_STOP_AUDIO).IsEnabled());

    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_TOGGLE_AUDIO));
    ASSERT_NE(Playing(), nullptr);
    EXPECT_EQ(*Playing()->Samples(), note);
    EXPECT_STREQ(pictures_->GetAudioPlayer().GetImagePath(), a.c_str());
    EXPECT_EQ(testsupport::ReadFile(pictures_->GetAudioTempPath()), testsupport::ReadFile(files_.file("a.wav")));
    EXPECT_EQ(Update(ID_VIEWER_PLAY_AUDIO).Check(), 1);
    EXPECT_TRUE(Update(ID_VIEWER_STOP_AUDIO).IsEnabled());

    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_TOGGLE_AUDIO));
    EXPECT_EQ(Playing(), nullptr);
    EXPECT_FALSE(pictures_->GetAudioPlayer().IsPlaying());
    EXPECT_EQ(Update(ID_VIEWER_PLAY_AUDIO).Check(), 0);
    EXPECT_TRUE(Exists(files_.file("a.wav")));
}

TEST_F(ViewerAudioTest, BackquoteOnAnotherPictureStopsTheOldNoteAndPlaysTheNew)
{
    const std::string a = Ppm("a.ppm", 8, 6);
    const std::string b = Ppm("b.ppm", 8, 6);
    MakeNote(files_.file("a.wav"), 1111);
    const std::vector<BYTE> noteB = MakeNote(files_.file("b.wav"), 2222);
    Open({a, b}, 0);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_TOGGLE_AUDIO));
    ASSERT_TRUE(pictures_->GetAudioPlayer().IsPlaying());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
    ASSERT_TRUE(WaitForLoad());
    ASSERT_EQ(pictures_->GetCurrentPath(), b);
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_TOGGLE_AUDIO));
    ASSERT_EQ(device_.Buffers().size(), 1u) << "the old note's player is closed";
    ASSERT_NE(Playing(), nullptr);
    EXPECT_EQ(*Playing()->Samples(), noteB);
    EXPECT_STREQ(pictures_->GetAudioPlayer().GetImagePath(), b.c_str());
}

TEST_F(ViewerAudioTest, TheToolButtonOnAPictureWithoutNoteStopsAPlayingOne)
{
    const std::string a = Ppm("a.ppm", 8, 6);
    const std::string c = Ppm("c.ppm", 8, 6);
    MakeNote(files_.file("a.wav"), 1111);
    Open({a, c}, 0);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_AUDIO_BUTTON));
    ASSERT_TRUE(pictures_->GetAudioPlayer().IsPlaying());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_FALSE(pictures_->HasAnnotation());
    EXPECT_FALSE(Update(ID_VIEWER_PLAY_AUDIO).IsEnabled());
    EXPECT_TRUE(Update(ID_VIEWER_AUDIO_BUTTON).IsEnabled());
    EXPECT_FALSE(Update(ID_VIEWER_DELETE_AUDIO).IsEnabled());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_AUDIO_BUTTON));
    EXPECT_FALSE(pictures_->GetAudioPlayer().IsPlaying());
    EXPECT_TRUE(device_.Buffers().empty()) << "nothing new plays";
    EXPECT_EQ(pictures_->PlayAnnotation(1), 0);
    EXPECT_EQ(pictures_->PlayAnnotation(-1), 1);
}

TEST_F(ViewerAudioTest, DeleteAsksFirstAndYesRemovesTheCompanion)
{
    const std::string a = Ppm("a.ppm", 8, 6);
    const std::string companion = files_.file("a.wav");
    MakeNote(companion, 1111);
    Open({a}, 0);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_PLAY_AUDIO));
    EXPECT_TRUE(Update(ID_VIEWER_DELETE_AUDIO).IsEnabled());

    pictures_->deleteAudioAnswer = IDNO;
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_DELETE_AUDIO));
    EXPECT_EQ(pictures_->deleteAudioQuestions, 1);
    EXPECT_TRUE(Exists(companion));
    EXPECT_TRUE(pictures_->GetAudioPlayer().IsPlaying()) << "No changes nothing";

    pictures_->deleteAudioAnswer = IDYES;
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_DELETE_AUDIO));
    EXPECT_EQ(pictures_->deleteAudioQuestions, 2);
    EXPECT_FALSE(Exists(companion));
    EXPECT_TRUE(Exists(a));
    EXPECT_FALSE(pictures_->GetAudioPlayer().IsPlaying());
    EXPECT_FALSE(pictures_->HasAnnotation());
    EXPECT_FALSE(Update(ID_VIEWER_DELETE_AUDIO).IsEnabled());
    // Without a note nothing is asked.
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_DELETE_AUDIO));
    EXPECT_EQ(pictures_->deleteAudioQuestions, 2);
}

TEST_F(ViewerAudioTest, EmbeddedAudioWinsOverTheCompanion)
{
    const std::string picture = Scripted("e.lvs", "w=8 h=6 audio");
    MakeNote(files_.file("e.wav"), 1111);
    Open({picture}, 0);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(pictures_->HasAnnotation());
    // The scripted decoder's audio is no wave: extracted, but it cannot be played.
    EXPECT_EQ(pictures_->PlayAnnotation(1), 0);
    EXPECT_EQ(testsupport::ReadFile(pictures_->GetAudioTempPath()), "LVXS audio");
    // Its removal needs the encoders' in-place writer, which the program does not have yet:
    // the picture keeps its audio and the companion stays.
    pictures_->deleteAudioAnswer = IDYES;
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_DELETE_AUDIO));
    EXPECT_TRUE(Exists(files_.file("e.wav")));
    EXPECT_TRUE(pictures_->HasAnnotation());
}

TEST_F(ViewerAudioTest, TheScratchFileIsPrivateAndGoesWithTheViewer)
{
    const std::string scratch = pictures_->GetAudioTempPath();
    ASSERT_FALSE(scratch.empty());
    EXPECT_EQ(scratch.rfind(NamedObjectFolder() + "/LumvexAudio", 0), 0u) << scratch;
    EXPECT_EQ(scratch.substr(scratch.size() - 4), ".wav");
    struct stat facts {};
    ASSERT_EQ(lstat(scratch.c_str(), &facts), 0);
    EXPECT_TRUE(S_ISREG(facts.st_mode));
    ASSERT_EQ(stat(NamedObjectFolder().c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0077, 0u) << "no one else may enter the folder";
    pictures_.reset();
    EXPECT_FALSE(Exists(scratch));
}

TEST_F(ViewerAudioTest, AutoPlayPlaysEachPicturesNoteWhenTheOptionSaysSo)
{
    const std::string a = Ppm("a.ppm", 8, 6);
    const std::string b = Ppm("b.ppm", 8, 6);
    const std::vector<BYTE> noteA = MakeNote(files_.file("a.wav"), 1111);
    Open({a, b}, 0);
    ASSERT_TRUE(WaitForLoad());
    pictures_->StartAutoPlay();
    ASSERT_NE(Playing(), nullptr);
    EXPECT_EQ(*Playing()->Samples(), noteA);
    // The next picture has none: the note stops.
    pictures_->ShowPicture(1, false);
    EXPECT_FALSE(pictures_->GetAudioPlayer().IsPlaying());
    pictures_->StopAutoPlay();
    {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        o->ssPlayAudio = 0;
    }
    pictures_->ShowPicture(0, false);
    pictures_->StartAutoPlay();
    EXPECT_FALSE(pictures_->GetAudioPlayer().IsPlaying());
}

} // namespace
