// Where a program finds the suite's data and its fellow programs: an installed suite's data lies
// in "share/lumvex" beside its "lib/lumvex", a build tree's beside the programs.

#include "platform/modules/Module.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(SuiteFolders, TheDataFolderOfEachLayout)
{
    testsupport::TempDir root("lumvex-layouts");
    const std::string installed = root.file("prefix");
    std::filesystem::create_directories(installed + "/lib/lumvex");
    std::filesystem::create_directories(installed + "/share/lumvex");
    const std::string noData = root.file("bare");
    std::filesystem::create_directories(noData + "/lib/lumvex");
    const std::string build = root.file("build/bin");
    std::filesystem::create_directories(build);
    std::filesystem::create_directories(root.file("build/share/lumvex"));
    const struct {
        const char* label;
        std::string programFolder;
        std::string expected;
    } cases[] = {
        {"installed", installed + "/lib/lumvex", installed + "/share/lumvex"},
        {"installed without data", noData + "/lib/lumvex", noData + "/lib/lumvex"},
        {"build tree", build, build},
        {"a folder only named like it", root.file("xlib/lumvex"), root.file("xlib/lumvex")},
        {"unknown", "", ""},
    };
    std::filesystem::create_directories(root.file("xlib/lumvex"));
    for (const auto& c : cases)
        EXPECT_EQ(modules::DataFolderOf(c.programFolder), c.expected) << c.label;
}

TEST(SuiteFolders, AFellowProgramIsAnExecutableFileBesideTheRunningOne)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_EQ(modules::SuiteProgram(self), "") << "a case's machine holds none of the build's programs";
    modules::SetSuiteProgramFolder("");
    EXPECT_EQ(modules::SuiteProgram(self), modules::ProgramFolder() + "/" + self);
    for (const char* name : {"", "no-such-program", "../bin", ".", "..", "/bin/sh"})
        EXPECT_EQ(modules::SuiteProgram(name), "") << name;

    testsupport::TempDir folder("lumvex-fellows");
    std::ofstream(folder.file("runs")) << "#!/bin/sh\n";
    std::filesystem::permissions(folder.file("runs"), std::filesystem::perms::owner_all);
    std::ofstream(folder.file("reads")) << "data";
    modules::SetSuiteProgramFolder(folder.path());
    EXPECT_EQ(modules::SuiteProgram("runs"), folder.file("runs"));
    EXPECT_EQ(modules::SuiteProgram("reads"), "") << "not executable";
}

} // namespace
