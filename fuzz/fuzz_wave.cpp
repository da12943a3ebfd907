// Wave files of voice notes: the input is written to a file and read as the program reads it,
// for its format, its samples, its samples as PCM for playing, and converted from ADPCM to a PCM
// file.
#include "fuzz/FuzzFolder.h"
#include "platform/audio/WaveFile.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source = fuzz::WriteInput("input.wav", data, size);
    const std::string target = fuzz::PrivatePath("output.wav");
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
