// The editor's sound through the fake input: recordings stored block by block, joined to the
// loaded sound by each mode, the marked part kept or removed, and the annotation written back;
// the editor's own files never outlive it.

// The folder model's headers first: a catalogue record names a field "slots", which Qt's
// headers make a word of their own.
#include "model/testing/TestContext.h"

#include "dialogs/AudioEditSession.h"
#include "platform/audio/FakeAudioDevice.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>

namespace {

using namespace audioedit;

constexpr int kMono16At8000 = 1; // 16000 bytes a second

std::vector<BYTE> Constant16(std::size_t frames, int value)
{
    std::vector<BYTE> bytes;
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    for (std::size_t i = 0; i < frames; ++i) {
        bytes.push_back(static_cast<BYTE>(v));
        bytes.push_back(static_cast<BYTE>(v >> 8));
    }
    return bytes;
}

int Sample16(const std::vector<BYTE>& bytes, std::size_t at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8));
}

class AudioSession : public ::testing::Test {
protected:
    void SetUp() override { audio::SetCaptureSystemForTesting(&device_); }
    void TearDown() override { audio::SetCaptureSystemForTesting(nullptr); }

    // Records bytes of sound into the session's recording target, fed in pieces that do not
    // match the notification blocks.
    void Record(AudioEditSession& session, const std::vector<BYTE>& sound, int code = kMono16At8000)
    {
        AudioRecorder recorder;
        ASSERT_TRUE(recorder.MakeBuffer("", RecordingFormat(code)));
        ASSERT_EQ(recorder.StartRecording(session.RecordingTarget()), AudioRecorder::kStarted);
        auto* ring = device_.CaptureBuffers().back();
        for (std::size_t at = 0; at < sound.size(); at += 1500)
            ring->Feed(std::vector<BYTE>(sound.begin() + static_cast<long>(at),
                                         sound.begin() + static_cast<long>(std::min(sound.size(), at + 1500))));
        ASSERT_TRUE(recorder.StopRecording());
    }

    audio::FakeAudioDevice device_;
};

TEST_F(AudioSession, RecordInsertMixOverwriteKeepAndRemove)
{
    AudioEditSession session;
    session.SetPicture("/nowhere", "IMG_7.jpg");
    EXPECT_EQ(AudioRecorder::NotifySize(RecordingFormat(kMono16At8000)), 2000u);

    // 2 s: 32000 bytes, fed in pieces across the ring's blocks.
    Record(session, Constant16(16000, 1000));
    ASSERT_EQ(session.FinishRecording(RecordMode::Replace, Markers{}, nullptr), 0u);
    ASSERT_EQ(session.Samples().size(), 32000u);
    EXPECT_EQ(session.RecordingTarget(), session.OwnFolder() + "/IMG_7.wav");

    // 1 s inserted at the start marker 11: step 640, offset 7040; the marker then stands on it
    // in steps of 960 bytes.
    Record(session, Constant16(8000, -5));
    int startStep = -1;
    ASSERT_EQ(session.FinishRecording(RecordMode::Insert, Markers{true, 11, 49}, &startStep), 0u);
    ASSERT_EQ(session.Samples().size(), 32000u + 16000u);
    EXPECT_EQ(Sample16(session.Samples(), 7038), 1000);
    EXPECT_EQ(Sample16(session.Samples(), 7040), -5);
    EXPECT_EQ(Sample16(session.Samples(), 7040 + 15998), -5);
    EXPECT_EQ(Sample16(session.Samples(), 7040 + 16000), 1000);
    EXPECT_EQ(startStep, 7040 / 960);

    // Mixed over steps 0 to 5 (4800 of the 16000 bytes recorded): 1000 + 32000 clipped.
    Record(session, Constant16(8000, 32000));
    ASSERT_EQ(session.FinishRecording(RecordMode::Mix, Markers{true, 0, 5}, nullptr), 0u);
    ASSERT_EQ(session.Samples().size(), 48000u);
    EXPECT_EQ(Sample16(session.Samples(), 0), 32767);
    EXPECT_EQ(Sample16(session.Samples(), 4798), 32767);
    EXPECT_EQ(Sample16(session.Samples(), 4800), 1000);

    // Overwritten without markers by a short recording: the length stays.
    Record(session, Constant16(100, 7));
    ASSERT_EQ(session.FinishRecording(RecordMode::Overwrite, Markers{}, nullptr), 0u);
    ASSERT_EQ(session.Samples().size(), 48000u);
    EXPECT_EQ(Sample16(session.Samples(), 198), 7);
    EXPECT_EQ(Sample16(session.Samples(), 200), 32767);

    // Keeping steps 10 to 20 (step 960): 9600 bytes; removing 5 to 10 of those (step 192).
    ASSERT_EQ(session.KeepMarked(10, 20), 0u);
    EXPECT_EQ(session.Samples().size(), 9600u);
    ASSERT_EQ(session.RemoveMarked(5, 10), 0u);
    EXPECT_EQ(session.Samples().size(), 9600u - 960u);
    // Equal markers change nothing.
    EXPECT_EQ(session.KeepMarked(3, 3), 1291u);
    EXPECT_EQ(session.Samples().size(), 8640u);
}

TEST_F(AudioSession, ARecordingLongerThanTheRingIsStoredWhole)
{
    // 8 s against a ring of 6.25 s: only the blocks stored as they fill keep it whole.
    AudioEditSession session;
    std::vector<BYTE> sound(128000);
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] = static_cast<BYTE>(i * 7 / 3);
    Record(session, sound);
    ASSERT_EQ(session.FinishRecording(RecordMode::Replace, Markers{}, nullptr), 0u);
    EXPECT_TRUE(session.Samples() == sound);
}

TEST_F(AudioSession, RefusedJoinsKeepTheLoadedSound)
{
    AudioEditSession session;
    Record(session, Constant16(1000, 9));
    ASSERT_EQ(session.FinishRecording(RecordMode::Replace, Markers{}, nullptr), 0u);
    Record(session, std::vector<BYTE>(300, 0x80), 0);
    EXPECT_EQ(session.FinishRecording(RecordMode::Append, Markers{}, nullptr), 1297u);
    EXPECT_EQ(session.Samples(), Constant16(1000, 9)) << "the recording took the working file's place";
}

TEST_F(AudioSession, UnsupportedAnnotationsAndFourBitOnes)
{
    testsupport::TempDir folder("lumvex-audio-open");
    AudioEditSession session;
    session.SetPicture(folder.path(), "pic.jpg");
    const std::string deep = folder.file("deep.wav");
    testsupport::RunTool({"sox", "-n", "-r", "8000", "-c", "1", "-b", "24", deep, "synth", "0.2", "sine", "440"}, "",
                         "/dev/null");
    if (!std::filesystem::exists(deep))
        GTEST_SKIP() << "sox is missing";
    EXPECT_EQ(session.Open(deep), 1284u);
    EXPECT_EQ(session.Open(folder.file("none.wav")), 1284u);

    const std::string ima = folder.file("ima.wav");
    testsupport::RunTool({"sox", "-n", "-r", "8000", "-c", "1", "-e", "ima-adpcm", ima, "synth", "0.2", "sine", "440"},
                         "", "/dev/null");
    ASSERT_EQ(session.Open(ima), 0u);
    EXPECT_TRUE(session.WasFourBit());
    EXPECT_EQ(session.Format().wBitsPerSample, 16);
    EXPECT_EQ(session.WorkingFile().rfind(session.OwnFolder() + "/", 0), 0u) << "the conversion is the editor's own";
}

TEST_F(AudioSession, CompanionWrittenWholeOrNotAtAll)
{
    testsupport::TempDir folder("lumvex-audio-back");
    std::string own;
    {
        AudioEditSession session;
        own = session.OwnFolder();
        struct stat facts {};
        ASSERT_EQ(stat(own.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 0777, 0700u);
        session.SetPicture(folder.path(), "pic.jpg");
        Record(session, Constant16(8000, 1234));
        ASSERT_EQ(session.FinishRecording(RecordMode::Replace, Markers{}, nullptr), 0u);
        ASSERT_EQ(session.WriteCompanion(false), folder.file("pic.wav"));
        EXPECT_EQ(testsupport::RunTool({"soxi", "-b", folder.file("pic.wav")}, "", folder.file("b")), "16\n");
        ASSERT_EQ(session.WriteCompanion(true), folder.file("pic.wav"));
        EXPECT_EQ(testsupport::RunTool({"soxi", "-e", folder.file("pic.wav")}, "", folder.file("e")), "IMA ADPCM\n");
        // A folder that cannot be written keeps the old annotation and reports the failure.
        chmod(folder.path().c_str(), 0500);
        if (access(folder.path().c_str(), W_OK) != 0) {
            EXPECT_EQ(session.WriteCompanion(false), "");
            EXPECT_EQ(testsupport::RunTool({"soxi", "-e", folder.file("pic.wav")}, "", "/dev/null"), "IMA ADPCM\n");
        }
        chmod(folder.path().c_str(), 0700);
    }
    EXPECT_FALSE(std::filesystem::exists(own)) << "the editor's files outlived it";
}

// The folder model's plug-in answers with an encoder that stores audio and answers as told.
class AnsweringPlugIns : public FolderModelPlugIns {
public:
    bool CanEmbedAudio(const std::string&) override { return true; }
    int EmbedAudio(const std::string& path, const char* sound, AudioProgress, void*) override
    {
        picture = path;
        embedded = testsupport::ReadFile(sound);
        return answer;
    }
    int answer = 0;
    std::string picture;
    std::string embedded;
};

TEST_F(AudioSession, EmbeddingRemovesTheCompanionOnlyWhenItWorked)
{
    testsupport::TempDir folder("lumvex-audio-embed");
    AudioEditSession session;
    session.SetPicture(folder.path(), "pic.lvs");
    Record(session, Constant16(800, 77));
    ASSERT_EQ(session.FinishRecording(RecordMode::Replace, Markers{}, nullptr), 0u);
    EXPECT_FALSE(session.CanEmbed()) << "no encoder answers before the program hands the model its plug-ins";
    AnsweringPlugIns plugIns;
    modeltest::FolderModelScope scope(&plugIns);
    ASSERT_TRUE(session.CanEmbed());
    struct Case {
        int answer;
        UINT message;
        bool companionStays;
    };
    for (const Case c : {Case{0, 0u, false}, Case{-9, 0u, true}, Case{-5, 0u, true}, Case{-2, 1289u, true}}) {
        SCOPED_TRACE(c.answer);
        plugIns.answer = c.answer;
        const std::string companion = session.WriteCompanion(false);
        ASSERT_EQ(companion, folder.file("pic.wav"));
        EXPECT_EQ(session.EmbedCompanion(companion), c.message);
        EXPECT_EQ(plugIns.picture, folder.file("pic.lvs"));
        EXPECT_EQ(std::filesystem::exists(companion), c.companionStays);
        EXPECT_EQ(plugIns.embedded.size(), 44u + 1600u + 12u) << "the whole sound went to the encoder";
    }
}

} // namespace
