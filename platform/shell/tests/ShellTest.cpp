#include "platform/shell/Shell.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/files/Trash.h"
#include "platform/shell/Associations.h"
#include "platform/shell/Help.h"

#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (old)
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// A stub program that writes each of its arguments, ended by a zero byte, to $STUB_OUT.
std::string MakeStub(const testsupport::TempDir& dir)
{
    std::string path = dir.file("stub-open");
    files::AtomicWriteFile(path, "#!/bin/sh\nprintf '%s\\000' \"$@\" > \"$STUB_OUT\"\n");
    chmod(path.c_str(), 0755);
    return path;
}

// What a detached stub wrote once it holds `expected` (or at the deadline): nothing tells when a
// detached program has written its file.
std::string WaitForStub(const std::string& path, const std::string& expected)
{
    std::string args;
    testsupport::WaitUntil([&] {
        files::ReadWholeFile(path, &args);
        return args == expected;
    });
    return args;
}

int Reap(pid_t pid)
{
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(KnownFolders, UserDirsFileAndDefaults)
{
    const char* text = "# written by xdg-user-dirs-update\n"
                       "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                       "XDG_PICTURES_DIR=\"/data/\\\"odd\\\" pics\"\n"
                       "XDG_MUSIC_DIR=\"relative/music\"\n"
                       "XDG_VIDEOS_DIR=\"$OTHER/videos\"\n"
                       "XDG_DOCUMENTS_DIR=$HOME/unquoted\n"
                       "  XDG_DOWNLOAD_DIR = \"$HOME/Downloads/../Incoming\"  \n";
    auto dirs = shell::ParseUserDirs(text, "/home/u");
    // A line damaged by a NUL names no folder.
    const char damaged[] = "XDG_PICTURES_DIR=\"/srv/\0pics\"\n";
    EXPECT_EQ(shell::ParseUserDirs(std::string_view(damaged, sizeof damaged - 1), "/home/u").count("PICTURES"), 0u);
    EXPECT_EQ(dirs["DESKTOP"], "/home/u/Schreibtisch");
    EXPECT_EQ(dirs["PICTURES"], "/data/\"odd\" pics");
    EXPECT_EQ(dirs["DOWNLOAD"], "/home/u/Incoming");
    EXPECT_EQ(dirs.count("MUSIC"), 0u);
    EXPECT_EQ(dirs.count("VIDEOS"), 0u);
    EXPECT_EQ(dirs.count("DOCUMENTS"), 0u);

    testsupport::TempDir home;
    ScopedEnv h("HOME", home.path());
    ScopedEnv c("XDG_CONFIG_HOME", home.file("config"));
    EXPECT_EQ(shell::GetSpecialFolder(shell::SpecialFolder::Pictures), home.file("Pictures"));
    ASSERT_EQ(files::CreateFolders(home.file("config")), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(home.file("config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"),
              ERROR_SUCCESS);
    EXPECT_EQ(shell::GetSpecialFolder(shell::SpecialFolder::Pictures), home.file("Bilder"));
    EXPECT_EQ(shell::GetSpecialFolder(shell::SpecialFolder::Desktop), home.file("Desktop"));
    EXPECT_EQ(shell::GetSpecialFolder(shell::SpecialFolder::AppData), home.file("config"));
    EXPECT_EQ(shell::GetSpecialFolder(shell::SpecialFolder::Temp), std::string(std::getenv("TMPDIR")));
}

TEST(ShellVerbs, OpenPassesTheNameAsOneArgumentUnchanged)
{
    testsupport::TempDir dir;
    ScopedEnv program("LUMVEX_OPEN_PROGRAM", MakeStub(dir));
    ScopedEnv out("STUB_OUT", dir.file("args"));
    const std::string names[] = {
        dir.file("-rf \"quoted\" 'single' $(touch x) ;&|*.jpg"),
        "https://example.com/a b?c=d&e",
    };
    for (const std::string& name : names) {
        pid_t pid = 0;
        ASSERT_EQ(shell::ShellOpen(name, "open", &pid), ERROR_SUCCESS);
        EXPECT_EQ(Reap(pid), 0);
        std::string args;
        ASSERT_EQ(files::ReadWholeFile(dir.file("args"), &args), ERROR_SUCCESS);
        EXPECT_EQ(args, name + std::string(1, '\0'));
    }
    EXPECT_FALSE(files::Exists(dir.file("x"))) << "no shell ever saw the name";

    pid_t pid = 0;
    ASSERT_EQ(shell::ShellOpen("-v", "edit", &pid), ERROR_SUCCESS);
    EXPECT_EQ(Reap(pid), 0);
    std::string args;
    ASSERT_EQ(files::ReadWholeFile(dir.file("args"), &args), ERROR_SUCCESS);
    EXPECT_EQ(args, std::string("./-v") + '\0') << "a relative name is never taken for an option";
    EXPECT_EQ(shell::ShellOpen("a", "delete"), ERROR_INVALID_PARAMETER);
}

TEST(ShellVerbs, DetachedStartReportsAMissingProgram)
{
    testsupport::TempDir dir;
    EXPECT_EQ(shell::StartProcess({dir.file("no-such-program")}), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(shell::StartProcess({}), ERROR_INVALID_PARAMETER);
    // A detached start returns once the program runs; the stub then writes its file.
    ScopedEnv out("STUB_OUT", dir.file("args"));
    ASSERT_EQ(shell::StartProcess({MakeStub(dir), "one"}), ERROR_SUCCESS);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child is left to reap";
    EXPECT_EQ(WaitForStub(dir.file("args"), std::string("one") + '\0'), std::string("one") + '\0');
}

TEST(Shortcuts, SymbolicLinksAndDesktopLinksReadBack)
{
    testsupport::TempDir dir;
    std::string target = dir.file("My Photos/a 100%.jpg");
    ASSERT_EQ(files::CreateFolders(dir.file("My Photos")), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(target, "x"), ERROR_SUCCESS);

    shell::ShortcutTarget read;
    ASSERT_EQ(shell::CreateShortcutFile(target, dir.file("link"), ""), ERROR_SUCCESS);
    ASSERT_EQ(shell::ReadShortcutFile(dir.file("link"), &read), ERROR_SUCCESS);
    EXPECT_EQ(read.path, target);

    ASSERT_EQ(shell::CreateShortcutFile(target, dir.file("a.desktop"), "Line one\nExec=rm -rf /"), ERROR_SUCCESS);
    ASSERT_EQ(shell::ReadShortcutFile(dir.file("a.desktop"), &read), ERROR_SUCCESS);
    EXPECT_EQ(read.path, target);
    EXPECT_TRUE(read.url.empty());
    std::string text;
    ASSERT_EQ(files::ReadWholeFile(dir.file("a.desktop"), &text), ERROR_SUCCESS);
    EXPECT_EQ(text.find("\nExec="), std::string::npos) << "the description cannot add keys";
    EXPECT_NE(text.find("URL=file://" + files::PercentEncodePath(target) + "\n"), std::string::npos) << text;
    EXPECT_EQ(shell::CreateShortcutFile(target, dir.file("a.desktop"), ""), ERROR_FILE_EXISTS);

    ASSERT_EQ(symlink("My Photos/a 100%.jpg", dir.file("relative").c_str()), 0);
    ASSERT_EQ(shell::ReadShortcutFile(dir.file("relative"), &read), ERROR_SUCCESS);
    EXPECT_EQ(read.path, target);

    ASSERT_EQ(files::AtomicWriteFile(dir.file("site.url"), "[InternetShortcut]\r\nURL=https://example.com/x\r\n"),
              ERROR_SUCCESS);
    ASSERT_EQ(shell::ReadShortcutFile(dir.file("site.url"), &read), ERROR_SUCCESS);
    EXPECT_EQ(read.url, "https://example.com/x");
    EXPECT_TRUE(read.path.empty());

    // Only a Link entry with a file or web address is a shortcut.
    const struct {
        const char* text;
        LONG result;
    } entries[] = {
        {"[Desktop Entry]\nType=Application\nExec=x\n", ERROR_BAD_PATHNAME},
        {"[Desktop Entry]\nType=Application\nURL=file:///etc/hosts\nExec=x\n", ERROR_BAD_PATHNAME},
        {"[Desktop Entry]\nURL=file:///etc/hosts\n", ERROR_BAD_PATHNAME},
        {"[Desktop Entry]\nType=Link\nURL=not an address\n", ERROR_BAD_PATHNAME},
        {"[Desktop Entry]\nType=Link\nURL=https://example.com/\n", ERROR_SUCCESS},
    };
    for (const auto& entry : entries) {
        ASSERT_EQ(files::AtomicWriteFile(dir.file("entry.desktop"), entry.text), ERROR_SUCCESS);
        EXPECT_EQ(shell::ReadShortcutFile(dir.file("entry.desktop"), &read), entry.result) << entry.text;
    }
}

TEST(ShellFolders, ParseAndDisplayNames)
{
    testsupport::TempDir dir;
    ASSERT_EQ(files::CreateFolders(dir.file("album/sub")), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(dir.file("album/sub/a.jpg"), "x"), ERROR_SUCCESS);

    shell::ShellFolder desktop;
    EXPECT_TRUE(desktop.IsDesktop());
    DWORD attributes = shell::SFGAO_FOLDER | shell::SFGAO_FILESYSTEM;
    LPITEMIDLIST albumList = desktop.ParseDisplayName(dir.file("album"), &attributes);
    ASSERT_NE(albumList, nullptr);
    EXPECT_EQ(attributes, shell::SFGAO_FOLDER | shell::SFGAO_FILESYSTEM);
    EXPECT_EQ(desktop.DisplayNameOf(albumList, shell::SHGDN_FORPARSING), dir.file("album"));
    EXPECT_EQ(desktop.ParseDisplayName("relative", nullptr), nullptr);
    EXPECT_EQ(desktop.ParseDisplayName(dir.file("missing"), nullptr), nullptr);

    std::unique_ptr<shell::ShellFolder> album(shell::ShellFolder::Bind(albumList));
    ASSERT_NE(album, nullptr);
    attributes = shell::SFGAO_FOLDER;
    LPITEMIDLIST item = album->ParseDisplayName("sub/a.jpg", &attributes);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(attributes, 0u) << "a file is not a folder";
    EXPECT_EQ(shell::ItemIdListCount(item), 2);
    EXPECT_EQ(album->DisplayNameOf(item, shell::SHGDN_NORMAL), "a.jpg");
    EXPECT_EQ(album->DisplayNameOf(item, shell::SHGDN_FORPARSING), dir.file("album/sub/a.jpg"));
    EXPECT_EQ(album->ParseDisplayName("../album2", nullptr), nullptr) << "names stay inside the folder";
    EXPECT_EQ(shell::ShellFolder::Bind(item), nullptr) << "a relative list is not a folder";

    LPITEMIDLIST fileList = shell::ItemIdListFromPath(dir.file("album/sub/a.jpg"));
    EXPECT_EQ(shell::ShellFolder::Bind(fileList), nullptr) << "a file is not a folder";
    for (LPITEMIDLIST l : {albumList, item, fileList})
        shell::FreeItemIdList(l);
}

TEST(ShellFolders, AttributesOfItemsAndPlaces)
{
    testsupport::TempDir dir;
    ASSERT_EQ(files::CreateFolders(dir.file("album")), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(dir.file("album/a.jpg"), "x"), ERROR_SUCCESS);
    ASSERT_EQ(symlink(dir.file("album").c_str(), dir.file("link").c_str()), 0);
    const DWORD all = shell::SFGAO_CANCOPY | shell::SFGAO_CANMOVE | shell::SFGAO_CANRENAME | shell::SFGAO_CANDELETE |
                      shell::SFGAO_LINK | shell::SFGAO_FOLDER | shell::SFGAO_FILESYSTEM;
    const DWORD moves = shell::SFGAO_CANMOVE | shell::SFGAO_CANRENAME | shell::SFGAO_CANDELETE;
    const struct {
        LPITEMIDLIST list;
        DWORD attributes;
    } cases[] = {
        {shell::ItemIdListFromPath(dir.file("album/a.jpg")), shell::SFGAO_FILESYSTEM | shell::SFGAO_CANCOPY | moves},
        {shell::ItemIdListFromPath(dir.file("album")),
         shell::SFGAO_FILESYSTEM | shell::SFGAO_FOLDER | shell::SFGAO_CANCOPY | moves},
        {shell::ItemIdListFromPath(dir.file("link")),
         shell::SFGAO_FILESYSTEM | shell::SFGAO_FOLDER | shell::SFGAO_LINK | shell::SFGAO_CANCOPY | moves},
        {shell::ItemIdListFromPath("/"), shell::SFGAO_FILESYSTEM | shell::SFGAO_FOLDER | shell::SFGAO_CANCOPY},
        {shell::ItemIdListFromRecord({shell::ShellRoot::Computer, ""}), shell::SFGAO_FOLDER},
    };
    for (const auto& c : cases) {
        DWORD attributes = all;
        EXPECT_TRUE(shell::GetItemAttributes(c.list, &attributes));
        EXPECT_EQ(attributes, c.attributes) << shell::PathFromItemIdList(c.list);
        shell::FreeItemIdList(c.list);
    }
    LPITEMIDLIST missing = shell::ItemIdListFromPath(dir.file("missing"));
    DWORD attributes = all;
    EXPECT_FALSE(shell::GetItemAttributes(missing, &attributes));
    shell::FreeItemIdList(missing);

    LPITEMIDLIST desktop = shell::AllocItemIdList(2);
    EXPECT_EQ(shell::PathFromItemIdList(desktop), shell::GetSpecialFolder(shell::SpecialFolder::Desktop));
    shell::FreeItemIdList(desktop);
}

TEST(FileTypes, NamesAndIcons)
{
    testsupport::TempDir dir;
    EXPECT_EQ(shell::FileMimeType(dir.file("a.jpg")), "image/jpeg");
    EXPECT_FALSE(shell::FileTypeName(dir.file("a.jpg")).empty());
    EXPECT_EQ(shell::FileMimeType(dir.path()), "inode/directory");
    EXPECT_TRUE(shell::IsKnownExtension("jpg"));
    EXPECT_TRUE(shell::IsKnownExtension("PNG"));
    EXPECT_FALSE(shell::IsKnownExtension("qzxw"));
    EXPECT_FALSE(shell::IsKnownExtension(""));

    int argc = 1;
    char name[] = "shell_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    EXPECT_FALSE(shell::FileTypeIcon(dir.file("a.jpg")).isNull());
    EXPECT_FALSE(shell::FileTypeIcon(dir.file("a.unknown-type")).isNull());
    EXPECT_FALSE(shell::FileTypeIcon(dir.path()).isNull());
}

TEST(HelpPages, TopicsOpenTheirPagesOrTheContents)
{
    testsupport::TempDir dir;
    const std::string help = dir.file("help pages");
    ASSERT_EQ(files::CreateFolders(help), ERROR_SUCCESS);
    EXPECT_EQ(shell::HelpPagePath(help, 7), "") << "nothing installed";
    EXPECT_EQ(shell::OpenHelpPage(help, 7), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(files::AtomicWriteFile(help + "/index.html", "<html></html>"), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(help + "/7.html", "<html></html>"), ERROR_SUCCESS);
    EXPECT_EQ(shell::HelpPagePath(help, 7), help + "/7.html");
    EXPECT_EQ(shell::HelpPagePath(help, 8), help + "/index.html");
    EXPECT_EQ(shell::HelpPagePath(help, shell::kHelpContents), help + "/index.html");
    EXPECT_EQ(shell::HelpPagePath("", 7), "");

    ScopedEnv program("LUMVEX_OPEN_PROGRAM", MakeStub(dir));
    ScopedEnv out("STUB_OUT", dir.file("args"));
    ASSERT_EQ(shell::OpenHelpPage(help, 7), ERROR_SUCCESS);
    // The browser runs detached; it writes its arguments when it has started.
    const std::string expected = "file://" + dir.path() + "/help%20pages/7.html" + std::string(1, '\0');
    EXPECT_EQ(WaitForStub(dir.file("args"), expected), expected);
}

TEST(Associations, DefaultsAreReadInTheDesktopsOrderAndChangedOnlyInTheUsersFile)
{
    testsupport::TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
    ScopedEnv data("XDG_DATA_HOME", dir.file("data"));
    ScopedEnv configDirs("XDG_CONFIG_DIRS", dir.file("etc"));
    ScopedEnv dataDirs("XDG_DATA_DIRS", dir.file("usr") + ":" + dir.file("usr2"));
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
    for (const char* folder : {"config", "etc", "usr/applications", "usr2/applications"})
        ASSERT_EQ(files::CreateFolders(dir.file(folder)), ERROR_SUCCESS);

    EXPECT_EQ(shell::DefaultApplicationFor("image/png"), "");
    ASSERT_EQ(files::AtomicWriteFile(dir.file("usr2/applications/mimeapps.list"),
                                     "[Default Applications]\nimage/png=system.desktop;\nimage/gif=system.desktop\n"),
              ERROR_SUCCESS);
    EXPECT_EQ(shell::DefaultApplicationFor("image/png"), "system.desktop");
    const std::string user = "# mine\n[Added Associations]\nimage/png=added.desktop;\n\n"
                             "[Default Applications]\nimage/png = ;mine.desktop;other.desktop;\nimage/tiff=t.desktop;\n"
                             "\n[Removed Associations]\nimage/bmp=x.desktop;\n";
    ASSERT_EQ(files::AtomicWriteFile(dir.file("config/mimeapps.list"), user), ERROR_SUCCESS);
    EXPECT_EQ(shell::DefaultApplicationFor("image/png"), "mine.desktop") << "the user's file first";
    EXPECT_EQ(shell::DefaultApplicationFor("image/bmp"), "");
    ASSERT_EQ(
        files::AtomicWriteFile(dir.file("etc/kde-mimeapps.list"), "[Default Applications]\nimage/gif=k.desktop\n"),
        ERROR_SUCCESS);
    EXPECT_EQ(shell::DefaultApplicationFor("image/gif"), "k.desktop") << "the desktop's own file first";

    // Only the named types change; every other line stays.
    ASSERT_EQ(shell::SetDefaultApplication("lumvex7.desktop", {"image/png", "image/jpeg"}), ERROR_SUCCESS);
    EXPECT_EQ(shell::DefaultApplicationFor("image/png"), "lumvex7.desktop");
    EXPECT_EQ(shell::DefaultApplicationFor("image/jpeg"), "lumvex7.desktop");
    EXPECT_EQ(shell::DefaultApplicationFor("image/tiff"), "t.desktop");
    std::string text;
    ASSERT_EQ(files::ReadWholeFile(dir.file("config/mimeapps.list"), &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "# mine\n[Added Associations]\nimage/png=added.desktop;\n\n"
                    "[Default Applications]\nimage/tiff=t.desktop;\n\nimage/png=lumvex7.desktop;\n"
                    "image/jpeg=lumvex7.desktop;\n[Removed Associations]\nimage/bmp=x.desktop;\n");

    // Names that would add lines or groups are refused, and nothing is written.
    EXPECT_EQ(shell::SetDefaultApplication("a.desktop\n[x]", {"image/png"}), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(shell::SetDefaultApplication("a.desktop", {"image/png\nimage/gif=evil.desktop"}),
              ERROR_INVALID_PARAMETER);
    std::string after;
    ASSERT_EQ(files::ReadWholeFile(dir.file("config/mimeapps.list"), &after), ERROR_SUCCESS);
    EXPECT_EQ(after, text);

    // A user without a defaults file gets one.
    ASSERT_EQ(unlink(dir.file("config/mimeapps.list").c_str()), 0);
    ASSERT_EQ(shell::SetDefaultApplication("lumvex7.desktop", {"image/webp"}), ERROR_SUCCESS);
    ASSERT_EQ(files::ReadWholeFile(dir.file("config/mimeapps.list"), &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "[Default Applications]\nimage/webp=lumvex7.desktop;\n");
}

TEST(Associations, ApplicationEntriesOfTheUserAndTheSystem)
{
    testsupport::TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir.file("data"));
    ScopedEnv dataDirs("XDG_DATA_DIRS", dir.file("usr"));
    EXPECT_FALSE(shell::HasApplicationEntry("lumvex7.desktop"));
    ASSERT_EQ(files::CreateFolders(dir.file("usr/applications")), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(dir.file("usr/applications/packaged.desktop"), "[Desktop Entry]\n"),
              ERROR_SUCCESS);
    EXPECT_TRUE(shell::HasApplicationEntry("packaged.desktop"));

    ASSERT_EQ(
        shell::WriteApplicationEntry("lumvex7.desktop", "Lumvex", "/opt/my apps/Lumvex7", {"image/png", "image/jpeg"}),
        ERROR_SUCCESS);
    EXPECT_TRUE(shell::HasApplicationEntry("lumvex7.desktop"));
    std::string text;
    ASSERT_EQ(files::ReadWholeFile(dir.file("data/applications/lumvex7.desktop"), &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "[Desktop Entry]\nType=Application\nName=Lumvex\nExec=\"/opt/my apps/Lumvex7\" %F\n"
                    "MimeType=image/png;image/jpeg;\nTerminal=false\n");
    EXPECT_EQ(shell::WriteApplicationEntry("../x.desktop", "Lumvex", "/bin/true", {}), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(shell::WriteApplicationEntry("x.desktop", "Lumvex", "/bin/true\nExec=evil", {}), ERROR_INVALID_PARAMETER);
}

TEST(Associations, OneLineOfTheUsersDefaultsChangesAndEveryOtherByteStays)
{
    testsupport::TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
    ASSERT_EQ(files::CreateFolders(dir.file("config")), ERROR_SUCCESS);
    const std::string path = dir.file("config/mimeapps.list");
    // CRLF endings, a line that is no key, a duplicate key and no newline at the end.
    const std::string original = "[Default Applications]\r\nimage/png=a.desktop;\r\nthis line is = [broken\r\n"
                                 "garbage without equals\r\nimage/png=second.desktop;\r\n\r\n[Other]\r\nx=1";
    ASSERT_EQ(files::AtomicWriteFile(path, original), ERROR_SUCCESS);
    std::string value;
    ASSERT_TRUE(shell::UserAssociationLine("[Default Applications]", "image/png", &value));
    EXPECT_EQ(value, "a.desktop;");
    EXPECT_FALSE(shell::UserAssociationLine("[Added Associations]", "image/png", &value));

    const std::string mine = "mine.desktop;";
    ASSERT_EQ(shell::SetUserAssociationLine("[Default Applications]", "image/png", &mine), ERROR_SUCCESS);
    ASSERT_EQ(shell::SetUserAssociationLine("[Default Applications]", "image/gif", &mine), ERROR_SUCCESS);
    ASSERT_EQ(shell::SetUserAssociationLine("[Added Associations]", "image/gif", &mine), ERROR_SUCCESS);
    std::string text;
    ASSERT_EQ(files::ReadWholeFile(path, &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "[Default Applications]\r\nimage/png=mine.desktop;\r\nthis line is = [broken\r\n"
                    "garbage without equals\r\nimage/png=second.desktop;\r\nimage/gif=mine.desktop;\r\n\r\n"
                    "[Other]\r\nx=1\r\n\r\n[Added Associations]\r\nimage/gif=mine.desktop;\r\n");
    EXPECT_EQ(shell::UserTypesListing("[Default Applications]", "mine.desktop"),
              (std::vector<std::string>{"image/png", "image/gif"}));

    // Removing the added lines and putting the old value back gives the file as it was, but
    // for the ending of its last line.
    const std::string old = "a.desktop;";
    ASSERT_EQ(shell::SetUserAssociationLine("[Default Applications]", "image/png", &old), ERROR_SUCCESS);
    ASSERT_EQ(shell::SetUserAssociationLine("[Default Applications]", "image/gif", nullptr), ERROR_SUCCESS);
    ASSERT_EQ(shell::SetUserAssociationLine("[Added Associations]", "image/gif", nullptr), ERROR_SUCCESS);
    ASSERT_EQ(files::ReadWholeFile(path, &text), ERROR_SUCCESS);
    EXPECT_EQ(text, original + "\r\n");

    // Nothing can end the line or start a group.
    const std::string twoLines = "a.desktop;\nimage/gif=evil.desktop;";
    EXPECT_EQ(shell::SetUserAssociationLine("[Default Applications]", "image/png", &twoLines),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(shell::SetUserAssociationLine("[Default Applications]", "image/png]\n[x", &old), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(shell::SetUserAssociationLine("Default Applications", "image/png", &old), ERROR_INVALID_PARAMETER);
}

// The program of an application entry is the entry's own word: an entry whose Exec= would run a
// picture, its name or its file in the program's place starts nothing, and a file name never
// changes how the command is cut.
TEST(Associations, CommandsNeverRunAFileAsTheProgram)
{
    const struct {
        const char* exec;
        std::vector<std::vector<std::string>> commands;
    } cases[] = {
        {"viewer --new %F", {{"viewer", "--new", "/p/a b.jpg", "/p/c.jpg"}}},
        {"\"/opt/my viewer/run\" %f", {{"/opt/my viewer/run", "/p/a b.jpg"}, {"/opt/my viewer/run", "/p/c.jpg"}}},
        {"%F", {}},
        {"%f --x", {}},
        {"\"%c\" %u", {}},
        {"%k", {}},
        {"\"\" %F", {}},
        {"\"unbalanced %F", {}},
    };
    for (const auto& c : cases) {
        const shell::ApplicationEntry entry{"fuzz.viewer.desktop", "Viewer", c.exec, "/apps/fuzz.viewer.desktop"};
        EXPECT_EQ(shell::ApplicationCommands(entry, {"/p/a b.jpg", "/p/c.jpg"}), c.commands) << c.exec;
    }
}
