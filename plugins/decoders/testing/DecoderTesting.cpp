#include "plugins/decoders/testing/DecoderTesting.h"

#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace decodertest {

void RunPythonScript(const std::string& script, const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {"/usr/bin/python3", script};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(command);
    ASSERT_EQ(answer.status, 0) << script << ":\n" << answer.output;
}

Rgb ReadPnm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    const int channels = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
    if (!in || channels == 0 || maximum != 255 || width <= 0 || height <= 0)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * channels);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in)
        return {};
    Rgb rgb{width, height, {}};
    rgb.samples.reserve(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < bytes.size(); i += static_cast<std::size_t>(channels))
        for (int c = 0; c < 3; ++c)
            rgb.samples.push_back(bytes[i + (channels == 3 ? static_cast<std::size_t>(c) : 0)]);
    return rgb;
}

Rgb RgbFromPage(const pnmtest::Page& page)
{
    if (page.result != 0 || page.width <= 0 || page.height <= 0)
        return {};
    return Rgb{page.width, page.height, page.Rgb()};
}

Rgb RgbFromDib(const void* dib)
{
    return RgbFromPage(pnmtest::PageFromDib(dib, dib ? 0 : -1));
}

std::string CompareRgb(const Rgb& got, const Rgb& want)
{
    std::ostringstream out;
    if (got.width != want.width || got.height != want.height || got.samples.size() != want.samples.size())
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + " against " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    int shown = 0;
    for (int y = 0; y < want.height && shown < 5; ++y)
        for (int x = 0; x < want.width && shown < 5; ++x)
            if (std::memcmp(got.At(x, y), want.At(x, y), 3) != 0) {
                out << "(" << x << "," << y << ") " << int(got.At(x, y)[0]) << "," << int(got.At(x, y)[1]) << ","
                    << int(got.At(x, y)[2]) << " != " << int(want.At(x, y)[0]) << "," << int(want.At(x, y)[1])
                    << "," << int(want.At(x, y)[2]) << "; ";
                ++shown;
            }
    return out.str();
}

std::string Mutate(std::string bytes, std::mt19937& random, std::size_t headerBytes)
{
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0 && !bytes.empty(); --edits) {
        const std::size_t at = random() % bytes.size();
        switch (random() % 5) {
        case 0:
            bytes[at] = static_cast<char>(random());
            break;
        case 1:
            bytes[random() % std::min(bytes.size(), headerBytes)] = static_cast<char>(random());
            break;
        case 2: {
            // A length or count made large, small or zero.
            static const char kValues[] = {'\0', '\x01', '\x7F', '\x80', '\xFF'};
            bytes[at] = kValues[random() % sizeof(kValues)];
            break;
        }
        case 3:
            if (random() % 2)
                bytes.insert(at, 1, static_cast<char>(random()));
            else
                bytes.erase(at, 1 + random() % 4);
            break;
        default:
            bytes.resize(at);
            break;
        }
    }
    return bytes;
}

}  // namespace decodertest
