#pragma once
// The fixture of the disc tests: the folder model started over a plug-in manager with the
// standard picture plug-in (JPEG and the other common formats), a temporary folder, the
// index-file generator and a few readers of pictures.

#include "imaging/Dib.h"
#include "model/FolderFactory.h"
#include "model/testing/TestContext.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

class DiscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        decoding_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        decoding_->AddDecoderFormat("jpg", 4);
        decoding_->AddDecoderFormat("tif", 4);
        model_ = std::make_unique<modeltest::FolderModelScope>(decoding_.get());
    }
    void TearDown() override
    {
        model_.reset();
        decoding_.reset();
        manager_.reset();
    }

    std::string Path(const std::string& name) const { return dir_.file(name); }
    void WriteBytes(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    // Writes the files that the JSON description names (see tests/data/disc_index.py).
    void Generate(const std::string& json) const
    {
        const std::string description = Path("description.json");
        std::ofstream(description, std::ios::trunc) << json;
        testsupport::ToolAnswer answer = testsupport::RunToolAnswer(
            {"python3", std::string(LUMVEX_TEST_DATA_DIR) + "/disc_index.py", description});
        ASSERT_EQ(answer.status, 0) << answer.output;
    }
    // A JPEG file of netpbm's pattern, and djpeg's decoding of it as binary anymap bytes.
    std::string MakeJpeg(const std::string& name, int width, int height) const
    {
        const std::string pattern = Path(name + ".ppm");
        testsupport::RunTool({"ppmpat", "-poles", "-randomseed=7", std::to_string(width), std::to_string(height)}, "",
                             pattern);
        testsupport::RunTool({"cjpeg"}, pattern, Path(name));
        return Path(name);
    }
    std::string Djpeg(const std::string& jpeg) const
    {
        return testsupport::RunTool({"djpeg", "-pnm", jpeg}, "", Path("djpeg.ppm"));
    }

    // The current page's bitmap of the image as a picture of its own.
    static std::unique_ptr<Dib, void (*)(Dib*)> PageDib(Image& image)
    {
        std::unique_ptr<Dib, void (*)(Dib*)> dib(new Dib, &DeleteDib);
        HBITMAP bitmap = image.GetPageBitmap(-1);
        if (!bitmap || !dib->FromBitmap(bitmap))
            dib.reset();
        return dib;
    }
    // The picture as binary anymap bytes ("P6", width, height, 255, rows from the top).
    static std::string AsPpm(const Dib& dib)
    {
        std::ostringstream out;
        out << "P6\n" << dib.GetWidth() << " " << dib.GetHeight() << "\n255\n";
        for (LONG y = 0; y < dib.GetHeight(); ++y)
            for (LONG x = 0; x < dib.GetWidth(); ++x) {
                const DWORD colour = dib.GetPixel(x, y);
                out << static_cast<char>(colour >> 16) << static_cast<char>(colour >> 8) << static_cast<char>(colour);
            }
        return out.str();
    }

    testsupport::TempDir dir_{"lumvex-disc"};

private:
    testsupport::TempDir plugIns_{"lumvex-disc-plugins"}, journal_{"lumvex-disc-journal"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<modeltest::TestPlugIns> decoding_;
    std::unique_ptr<modeltest::FolderModelScope> model_;
};
