#pragma once
// Pictures and helpers shared by the imaging tests: the generated fixture that
// data/reference.py also draws, the reference results it wrote, and drawing into an image.

#include "imaging/Dib.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pictures {

struct DibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using DibPtr = std::unique_ptr<Dib, DibDeleter>;

// Channel c (0 blue, 1 green, 2 red) of the fixture at (x, y from the top).
inline BYTE FixtureValue(int x, int y, int c)
{
    const std::uint32_t n = static_cast<std::uint32_t>(((x + 1) * 7919) ^ ((y + 1) * 104729) ^ ((c + 1) * 1299709));
    return static_cast<BYTE>(static_cast<std::uint32_t>(n * 2654435761u) >> 24);
}

inline DibPtr Fixture24(int width, int height)
{
    DibPtr dib(NewDib(width, height, 24));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib->SetPixel24(x, y, FixtureValue(x, y, 0) | (FixtureValue(x, y, 1) << 8) | (FixtureValue(x, y, 2) << 16));
    return dib;
}

// Reference results by "name width height", values top row first, from a file of the data
// folder that reference.py or effects_reference.py wrote.
inline const std::vector<int>& Reference(const std::string& name, int width, int height,
                                         const std::string& file = "reference.txt")
{
    static std::map<std::string, std::map<std::string, std::vector<int>>> files;
    auto loaded = files.find(file);
    if (loaded == files.end()) {
        std::map<std::string, std::vector<int>> out;
        std::ifstream in(std::filesystem::path(LUMVEX_TEST_DATA_DIR) / file);
        std::string line, key;
        while (std::getline(in, line)) {
            if (line.rfind("case ", 0) == 0) {
                key = line.substr(5);
                continue;
            }
            std::istringstream values(line);
            int v;
            while (values >> v)
                out[key].push_back(v);
        }
        loaded = files.emplace(file, std::move(out)).first;
    }
    static const std::vector<int> none;
    auto it = loaded->second.find(name + " " + std::to_string(width) + " " + std::to_string(height));
    EXPECT_NE(it, loaded->second.end()) << "no reference for " << name << " " << width << "x" << height;
    return it == loaded->second.end() ? none : it->second;
}

// The picture's values top row first: bytes of 8-bit pictures, words of 16-bit ones, blue,
// green, red of 24-bit ones.
inline std::vector<int> Values(const Dib& dib)
{
    std::vector<int> out;
    for (LONG y = 0; y < dib.GetHeight(); ++y) {
        const BYTE* row = dib.Row(y);
        for (LONG x = 0; x < dib.GetWidth(); ++x) {
            switch (dib.header->biBitCount) {
            case 8:
                out.push_back(row[x]);
                break;
            case 16:
                out.push_back(row[2 * x] | (row[2 * x + 1] << 8));
                break;
            case 24:
                for (int c = 0; c < 3; ++c)
                    out.push_back(row[3 * x + c]);
                break;
            default:
                ADD_FAILURE() << "no values for this depth";
                return out;
            }
        }
    }
    return out;
}

// An image the renderers draw into, with a device context over it.
class Canvas {
public:
    Canvas(int width, int height) : image_(width, height, QImage::Format_RGB32)
    {
        image_.fill(qRgb(1, 2, 3));
        painter_ = std::make_unique<QPainter>(&image_);
        dc_ = std::make_unique<DeviceContext>(*painter_);
    }
    HDC dc() { return dc_.get(); }
    const QImage& Finish()
    {
        dc_.reset();
        painter_.reset();
        return image_;
    }
    // Blue, green, red of the rectangle, top row first.
    std::vector<int> Values(int x0, int y0, int width, int height)
    {
        const QImage& image = Finish();
        std::vector<int> out;
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x) {
                const QRgb p = image.pixel(x, y);
                out.insert(out.end(), {qBlue(p), qGreen(p), qRed(p)});
            }
        return out;
    }

private:
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<DeviceContext> dc_;
};

} // namespace pictures
