// The audio editor's sample arithmetic: how recordings join a loaded sound, which part a save
// keeps, when the marker commands refuse, and the names and texts the editor shows.

#include "dialogs/AudioEdits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

namespace {

using namespace audioedit;

std::vector<BYTE> Bytes16(std::initializer_list<int> samples)
{
    std::vector<BYTE> bytes;
    for (int s : samples) {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(s));
        bytes.push_back(static_cast<BYTE>(v));
        bytes.push_back(static_cast<BYTE>(v >> 8));
    }
    return bytes;
}

std::vector<int> Samples16(const std::vector<BYTE>& bytes)
{
    std::vector<int> samples;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8)));
    return samples;
}

std::vector<BYTE> Ramp(std::size_t n, BYTE first)
{
    std::vector<BYTE> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST(AudioFormats, SixteenCodesTheirRecordsAndLabels)
{
    struct Case {
        int code;
        DWORD rate;
        WORD bits;
        WORD channels;
        DWORD bytesPerSecond;
        const char* label;
    };
    for (const Case c :
         {Case{0, 8000, 8, 1, 8000, "8000 Hz, 8-bit Mono"}, Case{5, 11025, 16, 1, 22050, "11025 Hz, 16-bit Mono"},
          Case{10, 22050, 8, 2, 44100, "22050 Hz, 8-bit Stereo"},
          Case{15, 44100, 16, 2, 176400, "44100 Hz, 16-bit Stereo"}}) {
        SCOPED_TRACE(c.code);
        const audio::WAVEFORMATEX f = RecordingFormat(c.code);
        EXPECT_EQ(f.wFormatTag, audio::kWaveFormatPcm);
        EXPECT_EQ(f.nSamplesPerSec, c.rate);
        EXPECT_EQ(f.wBitsPerSample, c.bits);
        EXPECT_EQ(f.nChannels, c.channels);
        EXPECT_EQ(f.nBlockAlign, c.bits / 8 * c.channels);
        EXPECT_EQ(f.nAvgBytesPerSec, c.bytesPerSecond);
        EXPECT_EQ(FormatLabel(f), c.label);
        EXPECT_EQ(RecordingFormatCode(f), c.code);
    }
    audio::WAVEFORMATEX odd = RecordingFormat(3);
    odd.nSamplesPerSec = 48000;
    EXPECT_EQ(RecordingFormatCode(odd), -1);
}

TEST(AudioFormats, RecordingChecksGiveTheirMessages)
{
    auto with = [](int code, WORD bits) {
        audio::WAVEFORMATEX f = RecordingFormat(code);
        f.wBitsPerSample = bits;
        return f;
    };
    struct Case {
        audio::WAVEFORMATEX loaded;
        audio::WAVEFORMATEX recording;
        UINT message;
    };
    for (const Case& c : {Case{RecordingFormat(8), RecordingFormat(9), 1280u},  // 8 loaded, 16 recorded
                          Case{RecordingFormat(9), RecordingFormat(8), 1279u},  // 16 loaded, 8 recorded
                          Case{with(9, 24), RecordingFormat(9), 1278u},         // 24-bit loaded
                          Case{with(9, 32), RecordingFormat(9), 1278u},         // 32-bit loaded
                          Case{RecordingFormat(9), RecordingFormat(13), 1281u}, // rate differs
                          Case{RecordingFormat(9), RecordingFormat(11), 1281u}, // channels differ
                          Case{RecordingFormat(9), RecordingFormat(9), 0u}}) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(CheckRecordingFormat(c.loaded, c.recording), c.message);
    }
}

TEST(AudioJoins, AppendAddsAfterAndRefusesMixedDepths)
{
    std::vector<BYTE> loaded = Ramp(4, 0);
    EXPECT_TRUE(AppendRecording(&loaded, 8, Ramp(3, 100), 8));
    EXPECT_EQ(loaded, (std::vector<BYTE>{0, 1, 2, 3, 100, 101, 102}));
    EXPECT_FALSE(AppendRecording(&loaded, 8, Ramp(2, 50), 16));
    EXPECT_EQ(loaded.size(), 7u);
}

TEST(AudioJoins, InsertPlacesTheRecordingAtAnEvenOffset)
{
    // n = 10 loaded bytes, m = 4 recorded: n + m bytes, the first k loaded, the recording, the rest.
    struct Case {
        DWORD marker;
        DWORD offset;
    };
    for (const Case c : {Case{0, 0}, Case{3, 4}, Case{4, 4}, Case{9, 10}, Case{40, 10}}) {
        SCOPED_TRACE(c.marker);
        const DWORD offset = InsertOffset(c.marker, 10);
        EXPECT_EQ(offset, c.offset);
        std::vector<BYTE> loaded = Ramp(10, 0);
        const std::vector<BYTE> recording = Ramp(4, 200);
        if (offset >= 10) {
            EXPECT_FALSE(InsertRecording(&loaded, recording, offset)) << "past the end is Append's work";
            EXPECT_EQ(loaded, Ramp(10, 0));
            continue;
        }
        ASSERT_TRUE(InsertRecording(&loaded, recording, offset));
        std::vector<BYTE> expected = Ramp(offset, 0);
        expected.insert(expected.end(), recording.begin(), recording.end());
        for (DWORD i = offset; i < 10; ++i)
            expected.push_back(static_cast<BYTE>(i));
        EXPECT_EQ(loaded, expected);
    }
}

TEST(AudioJoins, RegionsOfMixAndOverwrite)
{
    struct Case {
        bool markers;
        DWORD start, end;
        std::size_t loaded, recording;
        DWORD wantStart, wantLength;
    };
    for (const Case c : {Case{false, 7, 9, 100, 500, 0, 100},   // no markers: the whole sound
                         Case{false, 0, 0, 100, 30, 0, 30},     // cut to the recording
                         Case{true, 11, 41, 100, 500, 12, 29},  // odd start raised
                         Case{true, 41, 11, 100, 500, 12, 29},  // markers ordered
                         Case{true, 20, 400, 100, 500, 20, 80}, // end held to the sound
                         Case{true, 99, 99, 100, 10, 99, 0}}) {
        SCOPED_TRACE(c.start * 1000 + c.end);
        const Region r = MixRegion(c.markers, c.start, c.end, c.loaded, c.recording);
        EXPECT_EQ(r.start, c.wantStart);
        EXPECT_EQ(r.length, c.wantLength);
    }
}

TEST(AudioJoins, SixteenBitMixIsAClippedSumAndOverwriteKeepsTheLength)
{
    std::vector<BYTE> loaded = Bytes16({30000, -30000, 100, 5});
    MixRecording(&loaded, 16, Bytes16({10000, -10000, -50}), 16, Region{0, 6}, true);
    EXPECT_EQ(Samples16(loaded), (std::vector<int>{32767, -32768, 50, 5}));

    loaded = Bytes16({1, 2, 3, 4});
    const std::vector<BYTE> longer = Bytes16({9, 8, 7, 6, 5, 4});
    MixRecording(&loaded, 16, longer, 16, MixRegion(true, 2, 8, loaded.size(), longer.size()), false);
    EXPECT_EQ(Samples16(loaded), (std::vector<int>{1, 9, 8, 7}));
}

TEST(AudioJoins, EightBitMixAveragesAndMixedDepthsChangeNothing)
{
    std::vector<BYTE> loaded = {255, 0, 128, 7};
    MixRecording(&loaded, 8, {255, 255, 128}, 8, Region{0, 3}, true);
    EXPECT_EQ(loaded, (std::vector<BYTE>{254, 127, 128, 7}));
    MixRecording(&loaded, 8, {1, 1}, 16, Region{0, 2}, false);
    EXPECT_EQ(loaded, (std::vector<BYTE>{254, 127, 128, 7}));
    // A region reaching past either buffer stays inside both.
    MixRecording(&loaded, 8, {9, 9}, 8, Region{2, 50}, false);
    EXPECT_EQ(loaded, (std::vector<BYTE>{254, 127, 9, 9}));
}

TEST(AudioSaves, PartBoundsAreEvenedHeldAndOrdered)
{
    struct Case {
        long long start, end;
        DWORD wantStart, wantEnd;
    };
    for (const Case c : {Case{0, 0, 0, 1000},      // an end of 0 is the whole sound
                         Case{3, 10, 4, 10},       // odd start raised
                         Case{4, 9, 4, 10},        // odd distance: end moved on
                         Case{-4, 2000, 0, 1000},  // outside: the whole sound
                         Case{600, 200, 200, 600}, // ordered
                         Case{1200, 200, 0, 200}}) {
        SCOPED_TRACE(c.start * 10000 + c.end);
        const Part p = SavedPart(c.start, c.end, 1000);
        EXPECT_EQ(p.start, c.wantStart);
        EXPECT_EQ(p.end, c.wantEnd);
    }
    const std::vector<BYTE> samples = Ramp(10, 0);
    EXPECT_EQ(TakePart(samples, Part{2, 6}, false), (std::vector<BYTE>{2, 3, 4, 5}));
    EXPECT_EQ(TakePart(samples, Part{2, 6}, true), (std::vector<BYTE>{0, 1, 6, 7, 8, 9}));
    EXPECT_EQ(TakePart(samples, Part{8, 40}, false), (std::vector<BYTE>{8, 9}));
}

TEST(AudioSaves, MarkerCommandsRefuseWithTheirMessages)
{
    EXPECT_EQ(StepBytes(50000), 1000u);
    struct Case {
        DWORD size;
        int start, end;
        UINT keep, remove;
    };
    for (const Case c :
         {Case{50000, 10, 10, 1291u, 1293u}, Case{50000, 0, 49, 0u, 1294u}, Case{5000, 0, 49, 1292u, 1294u},
          Case{5000, 1, 49, 1292u, 1295u}, Case{50000, 0, 48, 0u, 0u}, Case{50000, 30, 20, 0u, 0u}}) {
        SCOPED_TRACE(c.size + c.start * 100 + c.end);
        const DWORD step = StepBytes(c.size);
        EXPECT_EQ(CheckKeepMarked(c.start, c.end, step, c.size), c.keep);
        EXPECT_EQ(CheckRemoveMarked(c.start, c.end, step, c.size), c.remove);
    }
}

TEST(AudioTexts, PositionTextRoundsToTenthsAndSnapsToTheEnd)
{
    EXPECT_EQ(PositionText(0, 3), "00:00.0 / 00:03.0");
    EXPECT_EQ(PositionText(61.26, 125.0), "01:01.3 / 02:05.0");
    EXPECT_EQ(PositionText(2.97, 3.0), "00:03.0 / 00:03.0");
    EXPECT_EQ(PositionText(1.96, 5.0), "00:01.9 / 00:05.0") << "tenths never reach 10";
}

TEST(AudioTexts, WorkingAndCompanionNames)
{
    EXPECT_EQ(WorkingName("IMG_1.JPG", "", "/run/ed"), "/run/ed/IMG_1.wav");
    EXPECT_EQ(WorkingName("noext", "/x/y/old.wav", "/run/ed"), "/x/y/noext.wav");
    EXPECT_EQ(WorkingName("", "", "/run/ed"), "/run/ed/Image.wav");
    EXPECT_EQ(WorkingName("", "/a/b/c.wav", "/run/ed"), "/run/ed/wavImage.wav");
    EXPECT_EQ(WorkingName("", "/a.d/b", "/run/ed"), "/run/ed/Image.wav") << "never outside its own folder";
    EXPECT_EQ(CompanionPath("/pics", "a.b.jpg"), "/pics/a.b.wav");
    EXPECT_EQ(CompanionPath("/pics", "plain"), "/pics/plain.wav");
}

TEST(AudioTexts, TheOpenDialogStartsInTheLastFolderUnlessItHeldOnlyOurCopies)
{
    EXPECT_EQ(OpenStartFolder("/home/u/sounds", "/pics", "/tmp"), "/home/u/sounds");
    EXPECT_EQ(OpenStartFolder("", "/pics", "/tmp"), "/pics");
    EXPECT_EQ(OpenStartFolder("/tmp/lumvex-audio-x1", "/pics", "/tmp/"), "/pics");
    EXPECT_EQ(OpenStartFolder("/tmp", "/pics", "/tmp"), "/pics");
    EXPECT_EQ(OpenStartFolder("/tmpfiles/a", "/pics", "/tmp"), "/tmpfiles/a") << "a neighbour of the temporary folder";
}

} // namespace
