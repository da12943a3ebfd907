// A portrait photo stored sideways with orientation 6 is decoded upright; every road that
// writes a file from those pixels must say orientation 1, or other readers turn it again.
// Judged by exiftool and by ImageMagick's auto-orient.

#include "WriterTestSupport.h"

#include "core/RegKey.h"
#include "imaging/Geometry.h"
#include "plugins/host/Image.h"
#include "writing/BatchOutput.h"
#include "writing/ImageWriter.h"
#include "writing/PictureFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <dlfcn.h>
#include <link.h>

namespace upright_writing_test {

using namespace writertest;

// A 40 x 30 picture stored sideways: shown upright it is 30 wide and 40 high.
constexpr char kUprightSize[] = "30x40";

enum class Road { kSaveAs, kBatchOutput, kEditorSave, kPageCopy };

struct RoadCase {
    const char* name;
    Road road;
    const char* target; // the file written
    const char* shown;  // what the other readers look at
};

const RoadCase kUprightWritingRoads[] = {
    {"SaveAs", Road::kSaveAs, "written.jpg", "written.jpg"},
    {"BatchOutput", Road::kBatchOutput, "written.jpg", "written.jpg"},
    {"EditorSave", Road::kEditorSave, "written.jpg", "written.jpg"},
    {"PageCopy", Road::kPageCopy, "two.tif", "two.tif[0]"},
};

Dib* DecodedCopy(void* context, int page)
{
    Image* image = static_cast<Image*>(context);
    DecodedPage decoded;
    if (image->SetCurrentPage(page) != 0 || !decoded.Decode(*image, false, nullptr, nullptr))
        return nullptr;
    Dib* dib = decoded.Get();
    return CropDib(dib, RECT{0, 0, dib->GetWidth(), dib->GetHeight()}, nullptr, nullptr);
}

// The standard plug-in reads its "ExifRotate" switch once: the loaded module reads it again.
int ReloadUprightPlugIn(struct dl_phdr_info* info, size_t, void*)
{
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "IDE_QORStd"))
        return 0;
    if (void* module = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD)) {
        if (auto reload = reinterpret_cast<void (*)()>(dlsym(module, "ReloadOptions")))
            reload();
        dlclose(module);
    }
    return 0;
}

class UprightWriting : public WriterTest, public ::testing::WithParamInterface<RoadCase> {
protected:
    void SetUp() override { ASSERT_TRUE(Start({kQorStd})); }

    std::string MakeSidewaysJpeg(const std::string& name)
    {
        const std::string path = dir_.file(name);
        MustRun({"convert", "-size", "40x30", "-seed", "3", "plasma:", "-quality", "95", path});
        MustRun({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", "-Artist=Qor Tester", path});
        return path;
    }

    // The file at target written from the source's decoded page on the road.
    void Write(Road road, const std::string& source, const std::string& target)
    {
        Image image(*manager_, source.c_str());
        ASSERT_EQ(image.LoadAllPageInfo(), 0);
        switch (road) {
        case Road::kSaveAs: {
            ImageWriter writer(*manager_);
            ASSERT_EQ(writer.Open(QORSTD_FORMAT_JPEG, target.c_str()), 0);
            ASSERT_EQ(writer.WriteImage(0, 1, &image, nullptr, nullptr, nullptr), 0);
            ASSERT_EQ(writer.Close(nullptr, nullptr, false), 0);
            break;
        }
        case Road::kBatchOutput: {
            BatchWriteRequest request;
            request.sourcePath = source;
            request.targetPath = target;
            request.sourceImage = &image;
            request.pageCount = 1;
            request.pageCallback = &DecodedCopy;
            request.pageContext = &image;
            ASSERT_EQ(WriteBatchOutput(*manager_, request), 1) << request.errorText;
            break;
        }
        case Road::kEditorSave: {
            DibPtr picture(DecodedCopy(&image, 0));
            ASSERT_TRUE(picture);
            PageCompanions companions;
            companions.Gather(image, 0, 0);
            EncodeImageRecord record{};
            record.header = picture->header;
            record.bits = picture->bits;
            record.pixelFormat = picture->GetPixelFormat();
            companions.FillRecord(&record);
            ImageWriter writer(*manager_);
            ASSERT_EQ(writer.Open(QORSTD_FORMAT_JPEG, target.c_str()), 0);
            ASSERT_EQ(writer.WritePage(0, 1, &record, nullptr, nullptr, nullptr), 0);
            ASSERT_EQ(writer.Close(nullptr, nullptr, false), 0);
            break;
        }
        case Road::kPageCopy: {
            // Rewriting the second page of a sideways TIFF carries the first over decoded.
            MustRun({"convert", "-size", "40x30", "-seed", "3", "plasma:", "-seed", "4", "plasma:", "-depth", "8", target});
            MustRun({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", "-Artist=Qor Tester", target});
            DibPtr picture = MakePicture(40, 30, 9);
            EncodeImageRecord record{};
            record.header = picture->header;
            record.bits = picture->bits;
            record.pixelFormat = picture->GetPixelFormat();
            ImageWriter writer(*manager_);
            ASSERT_EQ(writer.Open(QORSTD_FORMAT_TIFF, target.c_str()), 0);
            ASSERT_EQ(writer.WritePage(1, 1, &record, nullptr, nullptr, nullptr), 0);
            ASSERT_EQ(writer.Close(nullptr, nullptr, false), 0);
            break;
        }
        }
    }

    std::string ShownSize(const std::string& path)
    {
        return MustRun({"convert", path, "-auto-orient", "-format", "%wx%h", "info:"});
    }

    void SetExifRotate(DWORD on)
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, "Software\\Qor Systems\\PlugIns\\IDE_QORStd");
        key.WriteDword("ExifRotate", on);
        dl_iterate_phdr(ReloadUprightPlugIn, nullptr);
        switched_ = on == 0;
    }
    // The module outlives the case: it goes back to the switch's default.
    void TearDown() override
    {
        if (switched_)
            SetExifRotate(1);
    }

    bool switched_ = false;
};

TEST_P(UprightWriting, TheWrittenFileSaysOrientationOneAndOtherReadersShowItUpright)
{
    const std::string source = MakeSidewaysJpeg("portrait.jpg");
    const std::string target = dir_.file(GetParam().target);
    ASSERT_NO_FATAL_FAILURE(Write(GetParam().road, source, target));
    EXPECT_EQ(ExifValue(target, "Orientation"), "1");
    EXPECT_EQ(ShownSize(dir_.file(GetParam().shown)), kUprightSize);
    // The rest of the metadata still goes along, and the source keeps its own tag.
    EXPECT_EQ(ExifValue(target, "Artist"), "Qor Tester");
    EXPECT_EQ(ExifValue(source, "Orientation"), "6");
}

INSTANTIATE_TEST_SUITE_P(Roads, UprightWriting, ::testing::ValuesIn(kUprightWritingRoads),
                         [](const ::testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

// With the decoder's turning switched off the pixels stay as stored, and so does the tag.
TEST_F(UprightWriting, PixelsKeptAsStoredKeepTheirOrientation)
{
    const std::string source = MakeSidewaysJpeg("portrait.jpg");
    SetExifRotate(0);
    const std::string target = dir_.file("written.jpg");
    ASSERT_NO_FATAL_FAILURE(Write(Road::kSaveAs, source, target));
    EXPECT_EQ(ExifValue(target, "Orientation"), "6");
    EXPECT_EQ(ShownSize(target), kUprightSize);
}

} // namespace upright_writing_test
