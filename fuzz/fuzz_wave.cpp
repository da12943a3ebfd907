// Wave files of voice notes: the input is written to a file and read as the program reads it,
// for its format, its samples, its samples as PCM for playing, and converted from ADPCM to a PCM
// file.
#include "platform/audio/WaveFile.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string FuzzFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/lumvex-fuzz-wave-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source = FuzzFolder() + "/input.wav";
    const std::string target = FuzzFolder() + "/output.wav";
    if (std::FILE* file = std::fopen(source.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    audio::WaveFile wave;
    if (wave.Open(source, nullptr, audio::WaveFile::kRead) == S_OK) {
        std::vector<BYTE> buffer(4096);
        DWORD read = 0;
        while (wave.Read(buffer.data(), static_cast<DWORD>(buffer.size()), &read) == S_OK && read > 0) {
        }
        wave.ResetFile();
    }
    BYTE format[16];
    audio::ReadWavFormat(source, format);
    audio::WAVEFORMATEX pcm{};
    std::vector<BYTE> samples;
    audio::ReadWaveAsPcm(source, &pcm, &samples);
    audio::ConvertWavToPcm(source, target);
    return 0;
}
