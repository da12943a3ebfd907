// Sounds and the wave player on a fake output: which buffer a sound plays in, lost buffers,
// the fill rules, the errors, the loader's use count, and the player's mode notices.

#include "platform/audio/FakeAudioDevice.h"
#include "platform/audio/Sound.h"
#include "platform/audio/WavePlayer.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

using namespace audio;

namespace {

// A wave of n 16-bit mono samples 1, 2, 3, ... (or of ADPCM format, whose bytes are not
// decoded here).
std::vector<BYTE> MakeWave(const std::string& path, int samples, WORD tag = kWaveFormatPcm)
{
    std::vector<BYTE> format(18 + 2, 0);
    auto* f = reinterpret_cast<WAVEFORMATEX*>(format.data());
    f->wFormatTag = tag;
    f->nChannels = 1;
    f->nSamplesPerSec = 8000;
    f->wBitsPerSample = tag == kWaveFormatPcm ? 16 : 4;
    f->nBlockAlign = tag == kWaveFormatPcm ? 2 : 256;
    f->nAvgBytesPerSec = 16000;
    f->cbSize = tag == kWaveFormatPcm ? 0 : 2;
    std::vector<BYTE> bytes;
    for (int i = 1; i <= samples; ++i) {
        bytes.push_back(static_cast<BYTE>(i));
        bytes.push_back(static_cast<BYTE>(i >> 8));
    }
    WaveFile wave;
    EXPECT_EQ(wave.Open(path, f, WaveFile::kCreate), S_OK);
    DWORD written = 0;
    EXPECT_EQ(wave.Write(static_cast<DWORD>(bytes.size()), bytes.data(), &written), S_OK);
    EXPECT_EQ(wave.Close(), S_OK);
    return bytes;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetAudioDeviceForTesting(&device_);
        sound_ = std::make_unique<SoundDevice>();
        samples_ = MakeWave(wave_, 100);
    }
    void TearDown() override
    {
        sound_.reset();
        SetAudioDeviceForTesting(nullptr);
    }

    std::unique_ptr<CSound> MakeSound(DWORD buffers)
    {
        EXPECT_EQ(sound_->Initialize(nullptr, 2, 2, 22050, 16), S_OK);
        std::unique_ptr<CSound> sound;
        EXPECT_EQ(sound_->CreateSound(&sound, wave_, 0, buffers), S_OK);
        return sound;
    }
    static std::vector<BYTE> Contents(AudioBuffer* buffer)
    {
        return std::vector<BYTE>(buffer->GetData(), buffer->GetData() + buffer->GetSize());
    }

    FakeAudioDevice device_;
    testsupport::TempDir folder_{"lumvex-sound"};
    std::string wave_ = folder_.file("note.wav");
    std::vector<BYTE> samples_;
    std::unique_ptr<SoundDevice> sound_;
};

TEST_F(SoundTest, TwoBuffersPlayedThreeTimesRestartOneBusyBuffer)
{
    std::unique_ptr<CSound> sound = MakeSound(2);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->GetBufferBytes(0), 200);
    EXPECT_EQ(sound->GetBufferBytes(2), 0);
    EXPECT_EQ(sound->GetBuffer(2), nullptr);
    // The duplicate plays the first buffer's samples.
    EXPECT_EQ(Contents(sound->GetBuffer(0)), samples_);
    EXPECT_EQ(Contents(sound->GetBuffer(1)), samples_);
    EXPECT_FALSE(sound->IsPlaying());

    for (int i = 0; i < 3; ++i) {
        device_.Buffers()[static_cast<std::size_t>(i % 2)]->SetPosition(40); // somewhere inside
        ASSERT_EQ(sound->Play(0, 0), S_OK);
    }
    const FakeAudioBuffer* first = device_.Buffers()[0];
    const FakeAudioBuffer* second = device_.Buffers()[1];
    EXPECT_EQ(first->Plays() + second->Plays(), 3);
    EXPECT_TRUE(first->Plays() == 2 || second->Plays() == 2);
    const FakeAudioBuffer* restarted = first->Plays() == 2 ? first : second;
    EXPECT_EQ(restarted->StartPositions(), std::vector<DWORD>({0, 0})) << "a busy buffer starts again from the start";
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->Stop(), S_OK);
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(SoundTest, TheFirstFreeBufferPlaysAndLoopingIsPassedOn)
{
    std::unique_ptr<CSound> sound = MakeSound(3);
    ASSERT_EQ(sound->Play(0, DSBPLAY_LOOPING), S_OK);
    EXPECT_EQ(device_.Buffers()[0]->Plays(), 1);
    EXPECT_TRUE(device_.Buffers()[0]->IsLooping());
    device_.Buffers()[0]->Stop();
    ASSERT_EQ(sound->Play(0, 0), S_OK);
    EXPECT_EQ(device_.Buffers()[0]->Plays(), 2) << "the first buffer is free again";
    EXPECT_EQ(device_.Buffers()[1]->Plays(), 0);
}

TEST_F(SoundTest, ALostBufferIsRestoredFilledAndEveryBufferReset)
{
    std::unique_ptr<CSound> sound = MakeSound(2);
    FakeAudioBuffer* first = device_.Buffers()[0];
    std::fill(first->GetData(), first->GetData() + first->GetSize(), BYTE{0x55});
    device_.Buffers()[1]->SetPosition(60);
    first->Lose();
    device_.SetRestoreFailures(2);
    ASSERT_EQ(sound->Play(0, 0), S_OK);
    EXPECT_EQ(device_.RestoreAttempts(), 3);
    EXPECT_EQ(Contents(first), samples_);
    EXPECT_EQ(device_.Buffers()[1]->GetPosition(), 0u);
    EXPECT_EQ(first->Plays(), 1);

    // An output that never comes back is reported, not waited for.
    first->Stop();
    first->Lose();
    device_.SetRestoreFailures(1000000);
    EXPECT_EQ(sound->Play(0, 0), DSERR_BUFFERLOST);
}

TEST_F(SoundTest, FillingRepeatsTheWaveOrEndsInSilence)
{
    std::unique_ptr<CSound> sound = MakeSound(1);
    std::unique_ptr<AudioBuffer> larger = device_.CreateBuffer(PcmFormat{1, 8000, 16}, 500);
    std::fill(larger->GetData(), larger->GetData() + 500, BYTE{0x55});
    ASSERT_EQ(sound->FillBuffer(*larger, true), S_OK);
    std::vector<BYTE> expected = samples_;
    expected.insert(expected.end(), samples_.begin(), samples_.end());
    expected.insert(expected.end(), samples_.begin(), samples_.begin() + 100);
    EXPECT_EQ(Contents(larger.get()), expected);
    ASSERT_EQ(sound->FillBuffer(*larger, false), S_OK);
    expected = samples_;
    expected.resize(500, 0);
    EXPECT_EQ(Contents(larger.get()), expected);
    std::unique_ptr<AudioBuffer> eightBit = device_.CreateBuffer(PcmFormat{1, 8000, 8}, 300);
    ASSERT_EQ(sound->FillBuffer(*eightBit, false), S_OK);
    EXPECT_EQ(eightBit->GetData()[299], 0x80) << "8-bit silence";
}

TEST_F(SoundTest, CreateSoundErrors)
{
    std::unique_ptr<CSound> sound;
    EXPECT_EQ(sound_->CreateSound(&sound, wave_, 0, 1), CO_E_NOTINITIALIZED);
    ASSERT_EQ(sound_->Initialize(nullptr, 2, 2, 22050, 16), S_OK);
    EXPECT_EQ(sound_->GetPrimaryBufferFormat().samplesPerSec, 22050u);
    EXPECT_EQ(sound_->SetPrimaryBufferFormat(0, 22050, 16), E_INVALIDARG);
    EXPECT_EQ(sound_->CreateSound(&sound, "", 0, 1), E_INVALIDARG);
    EXPECT_EQ(sound_->CreateSound(nullptr, wave_, 0, 1), E_INVALIDARG);
    EXPECT_EQ(sound_->CreateSound(&sound, wave_, 0, 0), E_INVALIDARG);
    EXPECT_EQ(sound_->CreateSound(&sound, folder_.file("none.wav"), 0, 1), E_FAIL);
    MakeWave(folder_.file("empty.wav"), 0);
    EXPECT_EQ(sound_->CreateSound(&sound, folder_.file("empty.wav"), 0, 1), E_FAIL);
    MakeWave(folder_.file("adpcm.wav"), 100, kWaveFormatImaAdpcm);
    EXPECT_EQ(sound_->CreateSound(&sound, folder_.file("adpcm.wav"), 0, 1), DSERR_BADFORMAT);
    EXPECT_EQ(sound, nullptr);
    EXPECT_TRUE(device_.Buffers().empty()) << "nothing of a failed sound stays";
}

TEST_F(SoundTest, AWaveNamedAmongTheProgramsDataPlaysFromMemory)
{
    testsupport::TempDir data("lumvex-sound-data");
    ASSERT_EQ(mkdir(data.file("WAVE").c_str(), 0700), 0);
    const std::vector<BYTE> samples = MakeWave(data.file("WAVE/click"), 30);
    WaveFile::SetDataFolder(data.path());
    ASSERT_EQ(sound_->Initialize(nullptr, 2, 2, 22050, 16), S_OK);
    std::unique_ptr<CSound> sound;
    ASSERT_EQ(sound_->CreateSound(&sound, "click", 0, 1), S_OK);
    WaveFile::SetDataFolder("");
    EXPECT_EQ(Contents(sound->GetBuffer(0)), samples);
    ASSERT_EQ(sound->Play(0, 0), S_OK);
    EXPECT_TRUE(sound->IsPlaying());
}

TEST_F(SoundTest, TheLoaderCountsItsUsersAndAnswersFalseWithoutOutput)
{
    sound_.reset();
    SetAudioDeviceForTesting(&device_);
    {
        SoundDevice one;
        SoundDevice two;
        EXPECT_EQ(AudioOutputLoader::UseCount(), 2);
    }
    EXPECT_EQ(AudioOutputLoader::UseCount(), 0);
    device_.SetAvailable(false);
    EXPECT_FALSE(AudioOutputLoader::Load());
    EXPECT_EQ(AudioOutputLoader::UseCount(), 0);
    SoundDevice none;
    EXPECT_EQ(none.Initialize(nullptr, 2, 2, 22050, 16), E_FAIL);
    EXPECT_EQ(AudioOutputLoader::UseCount(), 0);
}

// ---- The wave player

class WavePlayerTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        player_.SetModeHandler([this](int mode) { modes_.push_back(mode); });
    }
    WavePlayer player_;
    std::vector<int> modes_;
};

TEST_F(WavePlayerTest, TellsPlayingThenStoppedAtTheEnd)
{
    ASSERT_TRUE(player_.Open(wave_));
    ASSERT_EQ(device_.Buffers().size(), 1u);
    EXPECT_EQ(*device_.Buffers()[0]->Samples(), samples_);
    EXPECT_EQ(player_.GetMode(), WavePlayer::kModeStopped);
    ASSERT_EQ(player_.PlayFromStart(), 0);
    EXPECT_TRUE(modes_.empty()) << "told later, as a posted notice";
    EXPECT_EQ(player_.GetMode(), WavePlayer::kModePlaying);
    ASSERT_TRUE(uitest::RunUntil([&] { return !modes_.empty(); }));
    device_.Buffers()[0]->Finish();
    EXPECT_EQ(player_.GetMode(), WavePlayer::kModeStopped);
    ASSERT_TRUE(uitest::RunUntil([&] { return modes_.size() == 2; }));
    EXPECT_EQ(modes_, std::vector<int>({WavePlayer::kModePlaying, WavePlayer::kModeStopped}));
}

TEST_F(WavePlayerTest, ClosingTellsNothingAndDropsWhatWasNotYetTold)
{
    ASSERT_TRUE(player_.Open(wave_));
    ASSERT_EQ(player_.PlayFromStart(), 0);
    player_.Close();
    EXPECT_TRUE(device_.Buffers().empty());
    EXPECT_EQ(player_.GetMode(), WavePlayer::kModeNotReady);
    uitest::RunPending();
    EXPECT_TRUE(modes_.empty());
}

TEST_F(WavePlayerTest, WhatCannotPlay)
{
    EXPECT_FALSE(player_.Open(folder_.file("none.wav")));
    EXPECT_FALSE(player_.CanPlay());
    MakeWave(folder_.file("empty.wav"), 0);
    EXPECT_FALSE(player_.Open(folder_.file("empty.wav")));
    ASSERT_TRUE(player_.Open(wave_));
    device_.SetRefusePlay(true);
    EXPECT_EQ(player_.PlayFromStart(), WavePlayer::kErrorOutputsInUse);
    device_.SetAvailable(false);
    EXPECT_FALSE(player_.Open(wave_));
    uitest::RunPending();
    EXPECT_TRUE(modes_.empty());
}

} // namespace

namespace {

// The real output, where the machine has one: a tenth of a second plays to its end.
TEST(QtAudioOutputTest, AShortBufferPlaysToItsEnd)
{
    uitest::TestApplication();
    SetAudioDeviceForTesting(nullptr);
    if (!TheAudioDevice().IsAvailable())
        GTEST_SKIP() << "no sound output on this machine";
    std::unique_ptr<AudioBuffer> buffer = TheAudioDevice().CreateBuffer(PcmFormat{1, 8000, 16}, 1600);
    ASSERT_TRUE(buffer);
    bool ended = false;
    buffer->SetEndHandler([&] { ended = true; });
    ASSERT_TRUE(buffer->Play(false));
    EXPECT_TRUE(uitest::RunUntil([&] { return ended; }, 5000));
    EXPECT_FALSE(buffer->IsPlaying());
}

} // namespace
