// Choosing a saver in an xscreensaver settings file: an entry found or appended and selected,
// "off" for no saver, every other resource kept, and no file made where there was none.

#include "platform/shell/Shell.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const char kSettings[] =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "mode:\t\trandom\n"
    "selected:\t-1\n"
    "\n"
    "programs:\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "  -\t\t\t\tdeco -root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
    "  \"Pictures\"\t\t/opt/lumvex/Lumvex.scr -root\t    \\n\\\n"
    "\n"
    "pointerPollTime:\t0:00:05\n";

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Resource(const std::string& text, const std::string& name)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name + ":", 0) == 0) {
            std::string value = line.substr(name.size() + 1);
            return value.substr(value.find_first_not_of(" \t"));
        }
    return "<none>";
}

TEST(XScreenSaver, SelectsTheProgramsEntryOrAppendsOne)
{
    testsupport::TempDir dir("lumvex-xscreensaver");
    const std::string file = dir.file(".xscreensaver");
    struct Case {
        const char* what;
        std::string program;
        std::string mode, selected;
        bool appended;
    };
    const Case cases[] = {
        {"listed behind a disabled and a GL entry", "/opt/lumvex/Lumvex.scr", "one", "3", false},
        {"not listed yet", "/usr/lib/lumvex/Lumvex.scr", "one", "4", true},
        {"no saver", "", "off", "-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary) << kSettings;
        ASSERT_TRUE(shell::SelectXScreenSaverProgram(file, c.program));
        const std::string text = Read(file);
        EXPECT_EQ(Resource(text, "mode"), c.mode);
        EXPECT_EQ(Resource(text, "selected"), c.selected);
        EXPECT_EQ(Resource(text, "timeout"), "0:10:00");
        EXPECT_EQ(Resource(text, "pointerPollTime"), "0:00:05") << "the resource after the list is kept";
        for (const char* entry : {"maze -root", "-\t\t\t\tdeco -root", "superquadrics -root"})
            EXPECT_NE(text.find(entry), std::string::npos) << entry;
        EXPECT_EQ(text.find("\"Lumvex\"") != std::string::npos, c.appended);
        // Selecting again finds the entry it appended, so the list does not grow.
        ASSERT_TRUE(shell::SelectXScreenSaverProgram(file, c.program));
        EXPECT_EQ(Read(file), text);
    }
}

TEST(XScreenSaver, AFileWithoutAListGetsOneAndNoFileIsMade)
{
    testsupport::TempDir dir("lumvex-xscreensaver");
    const std::string file = dir.file(".xscreensaver");
    EXPECT_FALSE(shell::SelectXScreenSaverProgram(file, "/opt/Lumvex.scr"));
    EXPECT_FALSE(std::filesystem::exists(file)) << "a desktop without xscreensaver gets no file";
    std::ofstream(file, std::ios::binary) << "timeout:\t0:05:00\n";
    ASSERT_TRUE(shell::SelectXScreenSaverProgram(file, "/opt/Lumvex.scr"));
    const std::string text = Read(file);
    EXPECT_EQ(Resource(text, "selected"), "0");
    EXPECT_EQ(Resource(text, "mode"), "one");
    EXPECT_NE(text.find("/opt/Lumvex.scr -root"), std::string::npos);
}

} // namespace
