// ID_LayoutDoc.zpm loaded by the plug-in manager as the programs load it: project names and
// projects the engine cannot draw, and a three-page project seen as a three-page picture.

#include "plugins/decoders/testing/DecoderPlugInTest.h"

#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace layout_doc_plug_in_test {

namespace {

std::string Project(int pages, const char* version = "15")
{
    const std::string page =
        "<PageDefinition><Template><Version>3.0</Version><Page><Name>Card</Name><Properties>"
        "<String id=\"Width\">2in</String><String id=\"Height\">1in</String>"
        "<String id=\"Orientation\">Portrait</String></Properties></Page><ToolList/></Template></PageDefinition>\n";
    std::string text = std::string("<QORTessalineDocument") + version + ">\n";
    for (int i = 0; i < pages; ++i)
        text += page;
    return text + "</QORTessalineDocument" + version + ">\n";
}

class LayoutDocPlugIn : public decodertest::DecoderPlugInTest {
protected:
    LayoutDocPlugIn() : DecoderPlugInTest(LUMVEX_DECODER_MODULE) {}
    static void SetUpTestSuite() { uitest::TestApplication(); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = work_.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(LayoutDocPlugIn, OpensProjectsByTheirLastExtension)
{
    const struct {
        const char* name;
        std::string text;
        int32_t result;
    } cases[] = {
        {"lower.plp", Project(1), 0},
        {"upper.PLP", Project(1), 0},
        {"copy.plp.bak", Project(1), -6},
        {"noext", Project(1), -6},
        {"old.plp", Project(2, "14"), -1},
        {"a-Install.plp", Project(1), 0},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.name, c.text);
        EXPECT_EQ(OpenResult(path, c.text), c.result) << c.name;
    }
}

TEST_F(LayoutDocPlugIn, ThreePagesAreThreePicturePages)
{
    const std::string path = Write("three.plp", Project(3));
    Image image(*manager_, path.c_str());
    ASSERT_EQ(image.GetPageCount(), 3);
    ASSERT_EQ(image.SetCurrentPage(2), 0);
    ASSERT_EQ(image.Decode(DecodeOptions{}), 1);
    EXPECT_EQ(image.GetDisplayWidth(-1), 192);
    EXPECT_EQ(image.GetDisplayHeight(-1), 96);
}

} // namespace

} // namespace layout_doc_plug_in_test
