#pragma once
// What the writers' tests share: a plug-in manager over the standard picture plug-in and the
// host's scripted plug-ins, pictures made in memory, and the reference tools that judge the
// files written (compare, tiffinfo, exiftool, identify, pngcheck, jpegtran, convert).

#include "imaging/Dib.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "writing/WriterSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace writertest {

// The modules the tests load.
inline const char* const kQorStd = LUMVEX_QORSTD_MODULE;
inline const std::string kTestPlugInFiles[] = {std::string(LUMVEX_TEST_PLUGIN_DIR) + "/IEP_Script.zpm",
                                               std::string(LUMVEX_TEST_PLUGIN_DIR) + "/IEP_Audio.zpm",
                                               std::string(LUMVEX_TEST_PLUGIN_DIR) + "/IEP_Trans.zpm",
                                               std::string(LUMVEX_TEST_PLUGIN_DIR) + "/IDP_Script.zpm"};
inline const char* const kScriptEncoder = kTestPlugInFiles[0].c_str();
inline const char* const kAudioEncoder = kTestPlugInFiles[1].c_str();
inline const char* const kTransEncoder = kTestPlugInFiles[2].c_str();
inline const char* const kScriptDecoder = kTestPlugInFiles[3].c_str();

constexpr DWORD kScriptMulti = LVX_FORMAT_CODE('L', 'V', 'X', 'E');
constexpr DWORD kScriptSingle = LVX_FORMAT_CODE('L', 'V', 'X', 'F');

// The scripted encoders' block: a non-zero answer is what every call answers; -998 fails after
// writing.
struct ScriptParams {
    IepParamsHead head{sizeof(ScriptParams), 0};
    int32_t answer = 0;
    int32_t pixelFormats = 3;
};

using testsupport::ToolAnswer;

// Runs the tool with an argument vector and answers its exit status and output.
inline ToolAnswer RunCommand(const std::vector<std::string>& arguments)
{
    return testsupport::RunToolAnswer(arguments);
}
// Runs a tool that must succeed; a failure fails the test. Answers its output.
std::string MustRun(const std::vector<std::string>& arguments);
// The pixels in which two pictures (ImageMagick names, "file.tif[2]" for a page) differ; -1
// when they cannot be compared.
long long DifferentPixels(const std::string& a, const std::string& b);
// The pages tiffinfo finds.
int TiffPageCount(const std::string& path);
// exiftool's value of a tag ("Orientation"), as a number where it has one; "" when absent.
std::string ExifValue(const std::string& path, const std::string& tag);

// A 24-bit picture whose every pixel depends on its place and the seed.
DibPtr MakePicture(int width, int height, int seed);
// The picture as a binary PPM file, for the tools to compare with.
void WritePpm(const Dib& dib, const std::string& path);
std::string ReadBytes(const std::string& path);
// The names in the folder that begin with the prefix.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix);
// The temporary files a writer left in the folder: hidden ones of the writers' pattern (a
// backup name among them), or visible "qor..." ones.
std::vector<std::string> TemporariesLeft(const std::string& folder);

// A test with a plug-in manager over the modules it names.
class WriterTest : public ::testing::Test {
protected:
    // Starts the manager over the modules and scans every family; false when it did not start.
    bool Start(std::initializer_list<const char*> modules);
    IE_PlugIn* EncoderModule(const std::string& fileName) { return plugintest::FindEncoder(*manager_, fileName); }

    testsupport::TempDir plugIns_{"writer-plugins"};
    testsupport::TempDir journal_{"writer-journal"};
    testsupport::TempDir dir_{"writer-files"};
    std::unique_ptr<PlugInManager> manager_;
};

} // namespace writertest
