// The autorun pair and the album disc: exact "Autorun.inf" bytes, the launcher program, the
// files' modes, and album names that cannot be written into the line.

#include "discs/content/DiscExtras.h"
#include "discs/wizard/tests/WizardFixture.h"
#include "testsupport/Tools.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

unsigned ModeOf(const std::string& path)
{
    struct stat facts {};
    return ::stat(path.c_str(), &facts) == 0 ? facts.st_mode & 07777 : 0;
}

// A service's umask takes every bit from group and others.
class StrictUmask {
public:
    StrictUmask() : old_(::umask(077)) {}
    ~StrictUmask() { ::umask(old_); }

private:
    mode_t old_;
};

class AutorunTest : public wizardtest::WizardTest {
protected:
    void SetUp() override
    {
        choices_.standardDisc = 1;
        choices_.fromFileList = 1;
        choices_.keepStructure = 1;
        choices_.tempFolder = Folder("work");
    }
    std::string Work(const std::string& name) { return dir_.file("work/Create Disc/" + name); }
};

TEST_F(AutorunTest, AnAlbumDiscHoldsTheAlbumTheLauncherAndAutorun)
{
    struct Case {
        const char* album;
        bool built;
    };
    const Case cases[] = {
        {"My Album.exe", true},
        {"say \"hi\".exe", false},
        {"two\nlines.exe", false},
        {"cr\rreturn.exe", false},
    };
    StrictUmask umask;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.album);
        std::filesystem::remove_all(dir_.file("work/Create Disc"));
        layout_.FreeContentTree();
        DiscExtras extras(nullptr, nullptr, context_.GetEntry(Make(std::string("albums/") + c.album)));
        DiscBuild build(layout_, choices_, extras, true);
        EXPECT_EQ(build.Run(), c.built);
        if (!c.built) {
            EXPECT_EQ(layout_.errorCode, kBuildErrorNone) << "a failed step sets no code of its own";
            EXPECT_FALSE(std::filesystem::exists(Work("Autorun.inf")));
            continue;
        }
        EXPECT_EQ(Names(layout_.ContentRoot().children),
                  (std::vector<std::string>{c.album, "ShellExe.exe", "Autorun.inf"}));
        EXPECT_EQ(ReadAll(Work("Autorun.inf")), "[autorun]\r\nOPEN=ShellExe.exe \"My Album.exe\"");
        const testsupport::ToolAnswer kind = testsupport::RunToolAnswer({"file", "-b", Work("ShellExe.exe")});
        EXPECT_EQ(kind.output.rfind("PE32 executable", 0), 0u) << kind.output;
        EXPECT_EQ(ModeOf(Work("ShellExe.exe")), 0644u);
        EXPECT_EQ(ModeOf(Work("Autorun.inf")), 0644u);
    }
}

TEST_F(AutorunTest, TheSlideshowAutorunIsRewrittenWhole)
{
    DiscExtras extras(nullptr, nullptr);
    DiscBuild build(layout_, choices_, extras, false);
    build.Run(); // takes the work folder
    ASSERT_TRUE(build.CreateWorkFolder());
    std::ofstream(Work("Autorun.inf")) << std::string(200, 'x');
    ASSERT_TRUE(extras.WriteSlideshowAutorun(build));
    ASSERT_TRUE(extras.WriteSlideshowAutorun(build));
    EXPECT_EQ(ReadAll(Work("Autorun.inf")), "[autorun]\r\nOPEN=ShellExe.exe \"Slide show\\index.htm\"");
    // A link in its place is not followed.
    std::filesystem::remove(Work("Autorun.inf"));
    std::filesystem::create_symlink(dir_.file("elsewhere.txt"), Work("Autorun.inf"));
    EXPECT_FALSE(extras.WriteSlideshowAutorun(build));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("elsewhere.txt")));
}

TEST_F(AutorunTest, ExtractionRefusesAnyNameThatExists)
{
    StrictUmask umask;
    const std::string target = dir_.file("launcher.exe");
    ASSERT_TRUE(ExtractResourceToFile(DiscContentModule(), IDR_AUTORUN_LAUNCHER, target, kBinaryResourceType, true));
    EXPECT_EQ(ModeOf(target), 0644u);
    const BinaryResource* launcher = FindBinaryResource(DiscContentModule(), kBinaryResourceType, IDR_AUTORUN_LAUNCHER);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(ReadAll(target), std::string(reinterpret_cast<const char*>(launcher->data), launcher->size));

    std::ofstream(dir_.file("taken.exe")) << "mine";
    std::filesystem::create_symlink(dir_.file("nowhere"), dir_.file("link.exe"));
    for (const char* name : {"taken.exe", "link.exe"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ExtractResourceToFile(DiscContentModule(), IDR_AUTORUN_LAUNCHER, dir_.file(name),
                                           kBinaryResourceType, true));
    }
    EXPECT_EQ(ReadAll(dir_.file("taken.exe")), "mine");
    EXPECT_FALSE(std::filesystem::exists(dir_.file("nowhere")));
    EXPECT_FALSE(ExtractResourceToFile(DiscContentModule(), 568, dir_.file("none"), kBinaryResourceType, true));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("none")));
}

} // namespace
