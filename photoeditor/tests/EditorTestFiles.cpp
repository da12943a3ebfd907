#include "EditorTestFiles.h"

#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "plugins/interface/LumvexPlugIn.h"
#include "writing/ImageWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace editortest {

TestPlugIns::TestPlugIns() : TestPlugIns({LUMVEX_QORSTD_MODULE}) {}

TestPlugIns::TestPlugIns(std::initializer_list<const char*> modules)
    : manager_(plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), modules))
{
    if (manager_)
        manager_->ScanFolders(PlugInManager::kAllFamilies);
}

TestPlugIns::~TestPlugIns() = default;

Dib* MakePicture(int width, int height, int seed)
{
    Dib* dib = NewDib(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* pixel = dib->Row(y) + x * 3;
            pixel[0] = static_cast<BYTE>(x * 5 + seed * 40);
            pixel[1] = static_cast<BYTE>(y * 3 + seed * 17);
            pixel[2] = static_cast<BYTE>((x + y) * seed);
        }
    return dib;
}

std::string WritePictureFile(PlugInManager& manager, const std::string& path, int width, int height, int seed,
                             int pages)
{
    if (pages <= 1) {
        std::unique_ptr<Dib, void (*)(Dib*)> picture(MakePicture(width, height, seed), DeleteDib);
        EXPECT_EQ(SaveDib(manager, picture.get(), QORSTD_FORMAT_BMP, nullptr, path.c_str(), nullptr, nullptr), 0);
        return path;
    }
    ImageWriter writer(manager);
    EXPECT_EQ(writer.Open(QORSTD_FORMAT_TIFF, path.c_str()), 0);
    for (int page = 0; page < pages; ++page) {
        std::unique_ptr<Dib, void (*)(Dib*)> picture(MakePicture(width, height, seed + page), DeleteDib);
        EncodeImageRecord record{};
        record.header = picture->header;
        record.bits = picture->bits;
        record.pixelFormat = picture->GetPixelFormat();
        EXPECT_EQ(writer.WritePage(page, 1, &record, nullptr, nullptr, nullptr), 0);
    }
    EXPECT_EQ(writer.Close(nullptr, nullptr, false), 0);
    return path;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool SamePixels(const Dib& a, const Dib& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (LONG y = 0; y < a.GetHeight(); ++y)
        for (LONG x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

} // namespace editortest
