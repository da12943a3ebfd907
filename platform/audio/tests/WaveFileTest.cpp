// Wave files made by sox and ffmpeg: their samples as WaveFile reads them, their ADPCM
// recordings converted to PCM (compared sample for sample with ffmpeg's decoding, whose MS
// ADPCM divides as ours does, where sox's floors), the converter's header checked by soxi and
// Python's wave module; 4-bit saves read back by sox within what sox's own encoder loses;
// files written by WaveFile read back; damaged headers refused; and
// thousands of mutated files read and converted without a fault.
// Skipped with a message where sox or ffmpeg is missing.

#include "platform/audio/Adpcm.h"
#include "platform/audio/WaveFile.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>

using namespace audio;

namespace {

bool HaveTool(const char* tool, const char* versionOption)
{
    return testsupport::RunToolAnswer({tool, versionOption}).status == 0;
}

bool Exists(const std::string& path)
{
    struct stat facts {};
    return stat(path.c_str(), &facts) == 0;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Le32(DWORD value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    return out;
}

// The first byte at which two sample runs differ (-1 when equal), and the lengths, rather than
// thousands of bytes in a failure message.
std::string Difference(const std::string& a, const std::string& b)
{
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (at.first == a.end() && at.second == b.end())
        return "equal";
    return "differ at byte " + std::to_string(at.first - a.begin()) + " of " + std::to_string(a.size()) + " and " +
           std::to_string(b.size());
}

DWORD Le32At(const std::string& bytes, std::size_t at)
{
    DWORD value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<BYTE>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

struct Fixture {
    const char* name;
    const char* tool; // "sox" or "ffmpeg"
    std::vector<std::string> arguments; // the encoding, before the output file
    WORD tag;
    WORD channels;
    WORD bits;
};

// Half a second of two tones, at 8000 Hz from sox and at ffmpeg's 44100 Hz.
const Fixture kFixtures[] = {
    {"sox-pcm8-mono.wav", "sox", {"-c", "1", "-b", "8", "-e", "unsigned-integer"}, 1, 1, 8},
    {"sox-pcm16-stereo.wav", "sox", {"-c", "2", "-b", "16"}, 1, 2, 16},
    {"sox-ms-mono.wav", "sox", {"-c", "1", "-e", "ms-adpcm"}, 2, 1, 4},
    {"sox-ms-stereo.wav", "sox", {"-c", "2", "-e", "ms-adpcm"}, 2, 2, 4},
    {"sox-ima-mono.wav", "sox", {"-c", "1", "-e", "ima-adpcm"}, 17, 1, 4},
    {"sox-ima-stereo.wav", "sox", {"-c", "2", "-e", "ima-adpcm"}, 17, 2, 4},
    {"ffmpeg-pcm8-stereo.wav", "ffmpeg", {"-ac", "2", "-c:a", "pcm_u8"}, 1, 2, 8},
    {"ffmpeg-pcm16-mono.wav", "ffmpeg", {"-ac", "1", "-c:a", "pcm_s16le"}, 1, 1, 16},
    {"ffmpeg-ms-mono.wav", "ffmpeg", {"-ac", "1", "-c:a", "adpcm_ms"}, 2, 1, 4},
    {"ffmpeg-ms-stereo.wav", "ffmpeg", {"-ac", "2", "-c:a", "adpcm_ms"}, 2, 2, 4},
    {"ffmpeg-ima-mono.wav", "ffmpeg", {"-ac", "1", "-c:a", "adpcm_ima_wav"}, 17, 1, 4},
    {"ffmpeg-ima-stereo.wav", "ffmpeg", {"-ac", "2", "-c:a", "adpcm_ima_wav"}, 17, 2, 4},
};

class WaveFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tools_ = HaveTool("sox", "--version") && HaveTool("ffmpeg", "-version");
        if (!tools_)
            return;
        fixtures_ = std::make_unique<testsupport::TempDir>("lumvex-wave");
        const std::string tones = fixtures_->file("tones.wav");
        testsupport::RunTool({"sox", "-n", "-r", "8000", "-c", "2", "-b", "16", tones, "synth", "0.5", "sine", "440",
                              "sine", "1250", "vol", "0.8"},
                             "", "/dev/null");
        for (const Fixture& fixture : kFixtures) {
            std::vector<std::string> command;
            if (std::string(fixture.tool) == "sox")
                command = {"sox", tones};
            else
                command = {"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=0.5,volume=0.8"};
            command.insert(command.end(), fixture.arguments.begin(), fixture.arguments.end());
            command.push_back(fixtures_->file(fixture.name));
            testsupport::RunTool(command, "", "/dev/null");
        }
    }
    static void TearDownTestSuite() { fixtures_.reset(); }

    void SetUp() override
    {
        if (!tools_)
            GTEST_SKIP() << "sox or ffmpeg is missing";
    }

    static std::string FixturePath(const char* name) { return fixtures_->file(name); }

    // ffmpeg's decoding of a file as raw samples: 16-bit, or the 8-bit bytes as they are.
    std::string FfmpegSamples(const std::string& path, bool eightBit = false)
    {
        return testsupport::RunTool({"ffmpeg", "-loglevel", "error", "-i", path, "-f", eightBit ? "u8" : "s16le", "-"},
                                    "", folder_.file("ffmpeg.raw"));
    }

    std::string WaveSamples(const std::string& path)
    {
        WaveFile wave;
        EXPECT_EQ(wave.Open(path, nullptr, WaveFile::kRead), S_OK) << path;
        std::string bytes(wave.GetSize(), '\0');
        DWORD read = 0;
        EXPECT_EQ(wave.Read(reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()) + 100, &read), S_OK);
        EXPECT_EQ(read, bytes.size());
        return bytes;
    }

    testsupport::TempDir folder_{"lumvex-wave-case"};
    static inline bool tools_ = false;
    static inline std::unique_ptr<testsupport::TempDir> fixtures_;
};

TEST_F(WaveFileTest, ReadsTheFormatAndSamplesOfEveryFixture)
{
    for (const Fixture& fixture : kFixtures) {
        SCOPED_TRACE(fixture.name);
        const std::string path = FixturePath(fixture.name);
        WaveFile wave;
        ASSERT_EQ(wave.Open(path, nullptr, WaveFile::kRead), S_OK);
        const WAVEFORMATEX* format = wave.GetFormat();
        EXPECT_EQ(format->wFormatTag, fixture.tag);
        EXPECT_EQ(format->nChannels, fixture.channels);
        EXPECT_EQ(format->wBitsPerSample, fixture.bits);
        EXPECT_EQ(std::to_string(format->nSamplesPerSec) + "\n", testsupport::RunTool({"soxi", "-r", path}, "", folder_.file("r")));
        EXPECT_FALSE(wave.IsFromMemory());
        if (fixture.tag == kWaveFormatPcm) {
            EXPECT_EQ(Difference(WaveSamples(path), FfmpegSamples(path, fixture.bits == 8)), "equal");
        }

        BYTE format16[16];
        ASSERT_EQ(ReadWavFormat(path, format16), 0);
        EXPECT_EQ(std::memcmp(format16, format, 16), 0);
    }
}

TEST_F(WaveFileTest, AdpcmConvertsToWhatFfmpegDecodes)
{
    for (const Fixture& fixture : kFixtures) {
        if (fixture.tag == kWaveFormatPcm)
            continue;
        SCOPED_TRACE(fixture.name);
        const std::string source = FixturePath(fixture.name);
        const std::string target = folder_.file("pcm.wav");
        ASSERT_EQ(ConvertWavToPcm(source, target), 0);
        const std::string converted = testsupport::ReadFile(target);
        ASSERT_GT(converted.size(), 44u);
        const std::string expected = FfmpegSamples(source);
        EXPECT_EQ(Difference(converted.substr(44), expected), "equal");
        // The header: RIFF and data sizes from the file's length, the source's channels and rate.
        EXPECT_EQ(Le32At(converted, 4), converted.size() - 8);
        EXPECT_EQ(Le32At(converted, 40), converted.size() - 44);
        const std::string frames = std::to_string((converted.size() - 44) / (2u * fixture.channels));
        EXPECT_EQ(testsupport::RunTool({"soxi", "-c", target}, "", folder_.file("c")), std::to_string(fixture.channels) + "\n");
        EXPECT_EQ(testsupport::RunTool({"soxi", "-b", target}, "", folder_.file("b")), "16\n");
        EXPECT_EQ(testsupport::RunTool({"soxi", "-s", target}, "", folder_.file("s")), frames + "\n");
        const std::string rate = testsupport::RunTool({"soxi", "-r", source}, "", folder_.file("r"));
        EXPECT_EQ(testsupport::RunTool({"python3", "-c",
                                        "import sys, wave\n"
                                        "w = wave.open(sys.argv[1])\n"
                                        "print(w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes())",
                                        target},
                                       "", folder_.file("py")),
                  std::to_string(fixture.channels) + " " + rate.substr(0, rate.size() - 1) + " 2 " + frames + "\n");
        // Read for playing, the same samples.
        WAVEFORMATEX format{};
        std::vector<BYTE> samples;
        ASSERT_TRUE(ReadWaveAsPcm(source, &format, &samples));
        EXPECT_EQ(format.wBitsPerSample, 16);
        EXPECT_EQ(Difference(std::string(samples.begin(), samples.end()), expected), "equal");
    }
}

TEST_F(WaveFileTest, PcmFilesAreNotConvertedAndLeaveNoTarget)
{
    for (const char* name : {"sox-pcm8-mono.wav", "ffmpeg-pcm16-mono.wav"}) {
        const std::string target = folder_.file("pcm.wav");
        EXPECT_EQ(ConvertWavToPcm(FixturePath(name), target), kConvertNotAdpcm) << name;
        EXPECT_FALSE(Exists(target));
    }
}

TEST_F(WaveFileTest, AStereoMsAdpcmBlockOf1024BytesGives2024Values)
{
    // ffmpeg's Microsoft ADPCM blocks are 1024 bytes, 1012 samples a channel in stereo.
    const std::string source = FixturePath("ffmpeg-ms-stereo.wav");
    const std::string wave = testsupport::ReadFile(source);
    WaveFile reader;
    ASSERT_EQ(reader.Open(source, nullptr, WaveFile::kRead), S_OK);
    ASSERT_EQ(reader.GetFormat()->nBlockAlign, 1024);
    std::vector<BYTE> block(1024);
    DWORD read = 0;
    ASSERT_EQ(reader.Read(block.data(), 1024, &read), S_OK);
    std::vector<std::int16_t> out(3000, 7);
    EXPECT_EQ(DecodeMsAdpcmBlock(block.data(), block.size(), 2, out.data(), 2024), 2024);
    EXPECT_EQ(out[2024], 7) << "written beyond the output block";

    const std::string target = folder_.file("pcm.wav");
    ASSERT_EQ(ConvertWavToPcm(source, target), 0);
    EXPECT_EQ((testsupport::ReadFile(target).size() - 44) % (2024 * 2), 0u);
    EXPECT_EQ((testsupport::ReadFile(target).size() - 44) / (2024 * 2), reader.GetSize() / 1024);
}

// ---- The 4-bit encoder

std::vector<int> Samples16(const std::string& bytes, std::size_t from = 0)
{
    std::vector<int> out;
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<std::int16_t>(
            static_cast<std::uint16_t>(static_cast<BYTE>(bytes[i]) | static_cast<BYTE>(bytes[i + 1]) << 8)));
    return out;
}

// The root mean square of the difference over the original's length, as a share of the
// original's own; and the largest difference.
struct ErrorSize {
    double relative = 0;
    int largest = 0;
};
ErrorSize Error(const std::vector<int>& original, const std::vector<int>& decoded)
{
    double error = 0, signal = 0;
    ErrorSize size;
    for (std::size_t i = 0; i < original.size() && i < decoded.size(); ++i) {
        const double d = original[i] - decoded[i];
        error += d * d;
        signal += static_cast<double>(original[i]) * original[i];
        size.largest = std::max(size.largest, std::abs(original[i] - decoded[i]));
    }
    size.relative = std::sqrt(error / std::max(signal, 1.0));
    return size;
}

struct FourBitCase {
    const char* rate;
    const char* channels;
    WORD blockAlign;
};

class FourBitSave : public WaveFileTest, public ::testing::WithParamInterface<FourBitCase> {};

INSTANTIATE_TEST_SUITE_P(Rates, FourBitSave,
                         ::testing::Values(FourBitCase{"8000", "1", 256}, FourBitCase{"22050", "2", 1024},
                                           FourBitCase{"44100", "1", 1024}));

TEST_P(FourBitSave, ReadsBackThroughSoxWithinTheAdpcmBound)
{
    const FourBitCase c = GetParam();
    {
        const std::string source = folder_.file("source.wav");
        // 0.6 s: several blocks and a short last one.
        testsupport::RunTool({"sox", "-n", "-r", c.rate, "-c", c.channels, "-b", "16", source, "synth", "0.6", "sine",
                              "440", "sine", "1250", "vol", "0.7"},
                             "", "/dev/null");
        const std::string target = folder_.file("four.wav");
        ASSERT_EQ(ConvertWavToImaAdpcm(source, target), kConvertOk);
        auto soxi = [&](const char* option) {
            return testsupport::RunTool({"soxi", option, target}, "", folder_.file("soxi"));
        };
        EXPECT_EQ(soxi("-e"), "IMA ADPCM\n");
        EXPECT_EQ(soxi("-b"), "4\n");
        EXPECT_EQ(soxi("-r"), std::string(c.rate) + "\n");
        EXPECT_EQ(soxi("-c"), std::string(c.channels) + "\n");
        WaveFile written;
        ASSERT_EQ(written.Open(target, nullptr, WaveFile::kRead), S_OK);
        EXPECT_EQ(written.GetFormat()->nBlockAlign, c.blockAlign);

        const std::vector<int> original = Samples16(WaveSamples(source));
        const std::vector<int> bySox = Samples16(testsupport::RunTool(
            {"sox", target, "-t", "raw", "-e", "signed-integer", "-b", "16", "-"}, "", folder_.file("sox.raw")));
        ASSERT_GE(bySox.size(), original.size());
        // The bound: what sox's own IMA encoder loses on the same sound.
        const std::string reference = folder_.file("reference.wav");
        testsupport::RunTool({"sox", source, "-e", "ima-adpcm", reference}, "", "/dev/null");
        const ErrorSize bound = Error(original, Samples16(testsupport::RunTool({"sox", reference, "-t", "raw", "-e",
                                                                                "signed-integer", "-b", "16", "-"},
                                                                               "", folder_.file("ref.raw"))));
        ASSERT_GT(bound.largest, 0);
        const ErrorSize soxError = Error(original, bySox);
        EXPECT_LT(soxError.relative, bound.relative * 1.1);
        EXPECT_LT(soxError.largest, bound.largest * 3 / 2);
        // Our own decoder and ffmpeg's, which expand codes as the encoder does.
        const std::string pcm = folder_.file("back.wav");
        ASSERT_EQ(ConvertWavToPcm(target, pcm), kConvertOk);
        const std::vector<int> byUs = Samples16(testsupport::ReadFile(pcm), 44);
        EXPECT_LT(Error(original, byUs).relative, bound.relative * 1.1);
        const std::vector<int> byFfmpeg = Samples16(FfmpegSamples(target));
        EXPECT_EQ(std::vector<int>(byUs.begin(), byUs.begin() + static_cast<long>(original.size())),
                  std::vector<int>(byFfmpeg.begin(), byFfmpeg.begin() + static_cast<long>(original.size())));
    }
}

TEST_F(WaveFileTest, FourBitSavesTakeOnly16BitPcmAndKeepTheOldTargetOnFailure)
{
    const std::string target = folder_.file("four.wav");
    for (const char* name : {"sox-pcm8-mono.wav", "sox-ima-mono.wav"}) {
        WriteBytes(target, "the old annotation");
        EXPECT_EQ(ConvertWavToImaAdpcm(FixturePath(name), target), kConvertNotPcm16) << name;
        EXPECT_EQ(testsupport::ReadFile(target), "the old annotation");
    }
    EXPECT_EQ(ConvertWavToImaAdpcm(folder_.file("none.wav"), target), kConvertReadError);
    EXPECT_EQ(ConvertWavToImaAdpcm(FixturePath("sox-pcm16-stereo.wav"), folder_.file("no/such/folder.wav")),
              kConvertReadError);
    EXPECT_EQ(testsupport::ReadFile(target), "the old annotation");
}

TEST(ImaEncoder, BlocksRefuseLayoutsThatHoldNoSamples)
{
    std::vector<std::int16_t> in(2000, 100);
    std::vector<BYTE> out(1024);
    ImaEncoderState state;
    EXPECT_EQ(ImaAdpcmSamplesPerBlock(256, 1), 505u);
    EXPECT_EQ(ImaAdpcmSamplesPerBlock(1024, 2), 1017u);
    EXPECT_EQ(EncodeImaAdpcmBlock(in.data(), 1, 1, &state, out.data(), 7), -1) << "no room for one group";
    EXPECT_EQ(EncodeImaAdpcmBlock(in.data(), 506, 1, &state, out.data(), 256), -1) << "more frames than fit";
    EXPECT_EQ(EncodeImaAdpcmBlock(in.data(), 0, 1, &state, out.data(), 256), -1);
    EXPECT_EQ(EncodeImaAdpcmBlock(in.data(), 10, 3, &state, out.data(), 256), -1);
    // A short block decodes to its samples and then its last one held.
    in[9] = -2000;
    ASSERT_EQ(EncodeImaAdpcmBlock(in.data(), 10, 1, &state, out.data(), 256), 256);
    std::vector<std::int16_t> back(505);
    ASSERT_EQ(DecodeImaAdpcmBlock(out.data(), 256, 1, back.data(), back.size()), 505);
    EXPECT_EQ(back[0], 100);
    EXPECT_NEAR(back[400], -2000, 40);
}

// ---- Writing

TEST_F(WaveFileTest, WrittenFilesReadBackEqualWithFactZero)
{
    struct Case {
        const char* source;
        DWORD mode;
    };
    for (const Case& c : {Case{"sox-pcm16-stereo.wav", WaveFile::kCreate}, Case{"sox-ima-stereo.wav", WaveFile::kCreate},
                          Case{"ffmpeg-ms-mono.wav", WaveFile::kWrite}, Case{"sox-pcm8-mono.wav", WaveFile::kWrite}}) {
        SCOPED_TRACE(c.source);
        WaveFile in;
        ASSERT_EQ(in.Open(FixturePath(c.source), nullptr, WaveFile::kRead), S_OK);
        const std::string samples = WaveSamples(FixturePath(c.source));
        const std::string target = folder_.file("written.wav");
        if (c.mode == WaveFile::kWrite)
            WriteBytes(target, std::string(samples.size() + 5000, 'x')); // longer than what is written
        else
            std::remove(target.c_str());
        {
            WaveFile out;
            ASSERT_EQ(out.Open(target, in.GetFormat(), c.mode), S_OK);
            // In pieces, one of them odd.
            DWORD written = 0;
            ASSERT_EQ(out.Write(3, reinterpret_cast<const BYTE*>(samples.data()), &written), S_OK);
            EXPECT_EQ(written, 3u);
            ASSERT_EQ(out.Write(static_cast<DWORD>(samples.size() - 3),
                                reinterpret_cast<const BYTE*>(samples.data()) + 3, &written),
                      S_OK);
            ASSERT_EQ(out.Close(), S_OK);
        }
        WaveFile back;
        ASSERT_EQ(back.Open(target, nullptr, WaveFile::kRead), S_OK);
        const WAVEFORMATEX* format = in.GetFormat();
        ASSERT_EQ(std::memcmp(back.GetFormat(), format, 18 + format->cbSize), 0);
        EXPECT_EQ(Difference(WaveSamples(target), samples), "equal");
        const std::string bytes = testsupport::ReadFile(target);
        const std::size_t fact = bytes.find("fact");
        ASSERT_NE(fact, std::string::npos);
        EXPECT_EQ(Le32At(bytes, fact + 8), 0u);
        EXPECT_EQ(Le32At(bytes, 4), bytes.size() - 8) << "the RIFF chunk ends the file";
        EXPECT_EQ(testsupport::RunTool({"soxi", "-c", target}, "", folder_.file("c")),
                  std::to_string(format->nChannels) + "\n");
    }
}

TEST_F(WaveFileTest, WriteModeNeedsAnExistingFileAndReadingModeRefusesWrites)
{
    WaveFile in;
    ASSERT_EQ(in.Open(FixturePath("sox-pcm16-stereo.wav"), nullptr, WaveFile::kRead), S_OK);
    WaveFile out;
    EXPECT_EQ(out.Open(folder_.file("missing.wav"), in.GetFormat(), WaveFile::kWrite), E_FAIL);
    EXPECT_FALSE(Exists(folder_.file("missing.wav")));
    DWORD written = 1;
    const BYTE byte = 0;
    EXPECT_EQ(in.Write(1, &byte, &written), CO_E_NOTINITIALIZED);
    EXPECT_EQ(written, 0u);
}

// ---- Waves among the program's data

TEST_F(WaveFileTest, AWaveNamedAmongTheProgramsDataIsReadFromMemory)
{
    testsupport::TempDir data("lumvex-wave-data");
    ASSERT_EQ(mkdir(data.file("WAV").c_str(), 0700), 0);
    WriteBytes(data.file("WAV/chime"), testsupport::ReadFile(FixturePath("sox-ima-mono.wav")));
    WriteBytes(data.file("secret.wav"), testsupport::ReadFile(FixturePath("sox-ima-mono.wav")));
    WaveFile::SetDataFolder(data.path());
    WaveFile wave;
    ASSERT_EQ(wave.Open("chime", nullptr, WaveFile::kRead), S_OK);
    EXPECT_TRUE(wave.IsFromMemory());
    EXPECT_EQ(wave.GetFormat()->wFormatTag, kWaveFormatImaAdpcm);
    std::vector<BYTE> first(wave.GetSize());
    DWORD read = 0;
    ASSERT_EQ(wave.Read(first.data(), wave.GetSize(), &read), S_OK);
    ASSERT_EQ(wave.ResetFile(), S_OK);
    std::vector<BYTE> again(wave.GetSize());
    ASSERT_EQ(wave.Read(again.data(), wave.GetSize(), &read), S_OK);
    EXPECT_EQ(first, again);
    EXPECT_EQ(Difference(std::string(first.begin(), first.end()), WaveSamples(FixturePath("sox-ima-mono.wav"))), "equal");
    DWORD written = 0;
    EXPECT_EQ(wave.Write(1, first.data(), &written), E_NOTIMPL);
    // A name is a plain name inside the WAVE or WAV folder.
    WaveFile outside;
    EXPECT_EQ(outside.Open("../secret.wav", nullptr, WaveFile::kRead), E_FAIL);
    EXPECT_EQ(outside.Open("nothing", nullptr, WaveFile::kRead), E_FAIL);
    WaveFile::SetDataFolder("");
}

// ---- Damaged files

class DamagedWaveTest : public WaveFileTest {
protected:
    // A Microsoft ADPCM file of one mono block of 7 + n bytes, whose fields the cases change.
    std::string MsAdpcm(WORD blockAlign, WORD samplesPerBlock, BYTE predictor, DWORD dataSize = 0)
    {
        std::string fmt = std::string("\x02\x00\x01\x00", 4) + Le32(8000) + Le32(4096) +
                          std::string(reinterpret_cast<const char*>(&blockAlign), 2) + std::string("\x04\x00\x20\x00", 4) +
                          std::string(reinterpret_cast<const char*>(&samplesPerBlock), 2) + std::string("\x07\x00", 2) +
                          std::string(28, '\0');
        std::string block(64, '\x31');
        block[0] = static_cast<char>(predictor);
        block[1] = 16;
        block[2] = 0;
        std::string data = "data" + Le32(dataSize ? dataSize : static_cast<DWORD>(block.size())) + block;
        std::string body = "WAVEfmt " + Le32(static_cast<DWORD>(fmt.size())) + fmt + data;
        return "RIFF" + Le32(static_cast<DWORD>(body.size())) + body;
    }
    int Convert(const std::string& bytes)
    {
        const std::string source = folder_.file("damaged.wav");
        WriteBytes(source, bytes);
        const int result = ConvertWavToPcm(source, folder_.file("out.wav"));
        if (result != 0) {
            EXPECT_FALSE(Exists(folder_.file("out.wav")));
        }
        std::remove(folder_.file("out.wav").c_str());
        return result;
    }
};

TEST_F(DamagedWaveTest, TheConverterRefusesWhatWouldHangOrOverflow)
{
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    };
    const Case cases[] = {
        {"a sound file", MsAdpcm(64, 116, 0), 0},
        {"a block align of 0", MsAdpcm(0, 116, 0), kConvertBadHeader},
        {"0 samples a block", MsAdpcm(64, 0, 0), kConvertBadHeader},
        {"more samples a block than a block holds", MsAdpcm(64, 60000, 0), kConvertBadHeader},
        {"a block shorter than its header", MsAdpcm(5, 1, 0), kConvertBadHeader},
        {"a predictor index of 7", MsAdpcm(64, 116, 7), kConvertBadHeader},
        {"a data chunk longer than the file", MsAdpcm(64, 116, 0, 100000), kConvertBadHeader},
        {"an empty data chunk", MsAdpcm(64, 116, 0).substr(0, 70) + "data" + Le32(0), kConvertEmptyData},
        {"not RIFF", "RIFX" + MsAdpcm(64, 116, 0).substr(4), kConvertBadHeader},
        {"a short file", MsAdpcm(64, 116, 0).substr(0, 12), kConvertReadError},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.bytes), c.result) << c.what;
    EXPECT_EQ(ConvertWavToPcm(folder_.file("none.wav"), folder_.file("out.wav")), kConvertReadError);
    EXPECT_FALSE(Exists(folder_.file("out.wav")));
}

TEST_F(DamagedWaveTest, TheReaderChecksEverySizeAgainstTheFile)
{
    const std::string good = testsupport::ReadFile(FixturePath("sox-ms-mono.wav"));
    ASSERT_EQ(good.compare(12, 4, "fmt "), 0);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string longExtra = good;
    longExtra[36] = '\x7F'; // cbSize beyond the 50-byte chunk
    std::string longData = good;
    const std::size_t data = good.find("data");
    longData.replace(data + 4, 4, Le32(static_cast<DWORD>(good.size())));
    std::string longRiff = good;
    longRiff.replace(4, 4, Le32(static_cast<DWORD>(good.size())));
    std::string shortFormat = good;
    shortFormat.replace(16, 4, Le32(12));
    const Case cases[] = {{"an extra format size beyond its chunk", longExtra},
                          {"a data chunk beyond the file", longData},
                          {"a RIFF chunk beyond the file", longRiff},
                          {"a format chunk shorter than 16 bytes", shortFormat},
                          {"no data chunk", good.substr(0, data)}};
    for (const Case& c : cases) {
        WriteBytes(folder_.file("damaged.wav"), c.bytes);
        WaveFile wave;
        EXPECT_EQ(wave.Open(folder_.file("damaged.wav"), nullptr, WaveFile::kRead), E_FAIL) << c.what;
        EXPECT_EQ(wave.GetFormat(), nullptr) << c.what;
    }
    BYTE format[16];
    EXPECT_EQ(ReadWavFormat(folder_.file("none.wav"), format), -1);
    WriteBytes(folder_.file("short.wav"), good.substr(0, 30));
    EXPECT_EQ(ReadWavFormat(folder_.file("short.wav"), format), -1);
    WriteBytes(folder_.file("list.wav"), "RIFF" + good.substr(4, 8) + "LIST" + good.substr(16));
    EXPECT_EQ(ReadWavFormat(folder_.file("list.wav"), format), -3);
}

// Thousands of files, each a fixture with a few bytes changed, cut short or grown: reading,
// reading for playing and converting never fault (the sanitizers watch).
TEST_F(DamagedWaveTest, MutatedFilesNeverFault)
{
    std::mt19937 random(20261215);
    const std::string source = folder_.file("mutated.wav");
    const std::string target = folder_.file("out.wav");
    int converted = 0;
    for (const Fixture& fixture : kFixtures) {
        const std::string original = testsupport::ReadFile(FixturePath(fixture.name));
        // The headers matter most: most changes land in the first hundred bytes.
        for (int round = 0; round < 200; ++round) {
            std::string bytes = original;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < changes; ++i) {
                const std::size_t span = random() % 3 == 0 ? bytes.size() : std::min<std::size_t>(bytes.size(), 100);
                bytes[random() % span] = static_cast<char>(random());
            }
            if (round % 10 == 0)
                bytes.resize(random() % bytes.size());
            WriteBytes(source, bytes);
            WaveFile wave;
            if (wave.Open(source, nullptr, WaveFile::kRead) == S_OK) {
                std::vector<BYTE> buffer(4096);
                DWORD read = 0;
                while (wave.Read(buffer.data(), static_cast<DWORD>(buffer.size()), &read) == S_OK && read > 0) {
                }
            }
            BYTE format[16];
            ReadWavFormat(source, format);
            WAVEFORMATEX pcm{};
            std::vector<BYTE> samples;
            ReadWaveAsPcm(source, &pcm, &samples);
            if (ConvertWavToPcm(source, target) == 0)
                ++converted;
        }
    }
    EXPECT_GT(converted, 0);
}

} // namespace
