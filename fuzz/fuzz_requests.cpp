// What other processes hand the program: the input is read as requests to the running photo
// editor, one a line (against a host that only notes what it is asked, the sender's folder a
// private one), as a file-list text and as the data of a category drop. A path the editor is
// asked to open is absolute and clean of "." and ".." parts; a list gives only plain paths of a
// line each, at most 259 bytes; a drop read gives the id that a drop of that id carries.
// Anything else is a finding.
#include "browser/trees/CategoryDrop.h"
#include "core/ShellUtils.h"
#include "fuzz/FuzzFolder.h"
#include "model/EntryClipboard.h"
#include "photoeditor/CommandLine.h"

#include <QMimeData>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.c_str());
    __builtin_trap();
}

void CheckPath(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        Fail("a path to open is not absolute", path);
    for (std::size_t at = 1; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string part = path.substr(at, end - at);
        if (part == "." || part == ".." || (part.empty() && end < path.size()))
            Fail("a path to open is not clean", path);
        at = end + 1;
    }
}

class NotingHost : public ICommandLineHost {
public:
    void OpenStartWindow() override {}
    void OpenPath(const std::string& path, int) override
    {
        // A pattern stays as the sender wrote it below its folder; the rest must be clean.
        if (path.find_first_of("*?") == std::string::npos)
            CheckPath(path);
    }
    void OpenFileList(const std::string&, int) override {}
    void CloseAllWindows() override {}
    bool IsArchiveFile(const std::string&) override { return false; }
    void ShowWarning(const std::string&) override {}
    std::string ListFileFolder() override { return fuzz::PrivatePath("lists"); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    NotingHost host;
    RequestSender sender{fuzz::FreshFolder("sender")};
    // One request a line, all from one sender, whose folder a "setdir" changes for the rest.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        RequestText request;
        if (ParseRequest(line, &request) && request.name.size() >= 32)
            Fail("a request name of 32 characters or more", request.name);
        ExecuteRequest(line, sender, host);
    }
    for (const std::string& path : ParseFileListText(text))
        if (path.empty() || path.size() > 259 || path.find('\n') != std::string::npos)
            Fail("a list path that is not a plain line", path);
    QMimeData drop;
    drop.setData(QString::fromLatin1(kCategoryDropMime), QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    std::int64_t id = 0, again = 0;
    if (ReadCategoryDrop(&drop, &id)) {
        std::unique_ptr<QMimeData> made(MakeCategoryDrop(id, true));
        if (!ReadCategoryDrop(made.get(), &again) || again != id)
            Fail("a drop does not carry its id", text);
    }
    return 0;
}
