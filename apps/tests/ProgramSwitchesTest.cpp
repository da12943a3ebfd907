// The switches of the suite's programs that do their work and end without a window, each given
// to the program as an installer or a user gives it, from the case's home and settings: what
// the switch leaves behind is read afterwards where the desktop and the other programs read it.

#include "core/RegKey.h"
#include "photoeditor/FileAssociations.h"
#include "platform/shell/Associations.h"
#include "printlayout/host/FileTypeRegistration.h"
#include "testsupport/RunningProgram.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEndMilliseconds = 20000;

struct Ended {
    bool inTime = false;
    int code = -1;
    std::string output;
};

// Starts the program offscreen with the arguments and waits for its end.
Ended RunToEnd(const char* program, const QStringList& arguments)
{
    testsupport::RunningProgram running({}, program, arguments, {"QT_QPA_PLATFORM=offscreen"});
    Ended ended;
    ended.inTime = running.Started() && running.Ended(kEndMilliseconds / 1000);
    ended.output = running.Output();
    ended.code = ended.inTime ? running.ExitCode() : -1;
    return ended;
}

// A product setting as the print-layout programs read it: the machine's, else the user's.
std::string ProductSetting(const char* name)
{
    RegKey key;
    key.OpenReadKey(HKEY_LOCAL_MACHINE, tessaline::kProductSettingsKey);
    key.OpenFallbackReadKey(HKEY_CURRENT_USER, tessaline::kProductSettingsKey);
    std::unique_ptr<char[]> value(key.ReadString(name));
    return value ? std::string(value.get()) : std::string();
}

std::size_t PhotoEditorDefaults()
{
    return shell::UserTypesListing("[Default Applications]", kPhotoEditorDesktopId).size();
}

TEST(ProgramSwitches, EachSwitchDoesItsWorkAndTheProgramEnds)
{
    testsupport::TempDir install("lumvex-install");
    struct Case {
        const char* name;
        const char* program;
        QStringList arguments;
        int code;
        std::function<void()> check;
    };
    const QString key = QString::fromUtf8(tessaline::kProductSettingsKey);
    const QString folder = QString::fromStdString(install.path());
    const Case cases[] = {
        {"the installer's setting",
         TESSALINE31_PROGRAM,
         {"-SetRegKey", "-K", key, "-U", "TemplateDir", "-V", folder + "/Templates"},
         0,
         [&] { EXPECT_EQ(ProductSetting("TemplateDir"), install.file("Templates")); }},
        {"a setting outside the product's",
         TESSALINE31_PROGRAM,
         {"-SetRegKey", "-K", "SOFTWARE\\Other", "-U", "TemplateDir", "-V", "/elsewhere"},
         1,
         [&] { EXPECT_EQ(ProductSetting("TemplateDir"), install.file("Templates")); }},
        {"the project type registered",
         TESSALINE31_PROGRAM,
         {"-Install", folder},
         0,
         [&] {
             EXPECT_NE(shell::UserApplicationEntryValue(tessaline::kProjectDesktopId, "Exec").find(install.path()),
                       std::string::npos);
             EXPECT_NE(shell::UserApplicationEntryValue(tessaline::kProjectDesktopId, "MimeType")
                           .find(tessaline::kProjectMimeType),
                       std::string::npos);
         }},
        {"the project type removed",
         TESSALINE31_PROGRAM,
         {"-Uninstall"},
         0,
         [&] { EXPECT_EQ(shell::UserApplicationEntryValue(tessaline::kProjectDesktopId, "Exec"), ""); }},
        {"the photo editor takes every picture type",
         QORPHOTOEDITOR3_PROGRAM,
         {"/setassoc:auto:all"},
         0,
         [&] { EXPECT_GT(PhotoEditorDefaults(), 0u); }},
        {"the photo editor gives them back",
         QORPHOTOEDITOR3_PROGRAM,
         {"/uninstall"},
         0,
         [&] { EXPECT_EQ(PhotoEditorDefaults(), 0u); }},
        {"a kill with no photo editor running", QORPHOTOEDITOR3_PROGRAM, {"/kill"}, 0, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ended ended = RunToEnd(c.program, c.arguments);
        ASSERT_TRUE(ended.inTime) << ended.output;
        EXPECT_EQ(ended.code, c.code) << ended.output;
        c.check();
    }
}

} // namespace
