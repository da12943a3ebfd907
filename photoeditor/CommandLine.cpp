#include "photoeditor/CommandLine.h"

#include "photoeditor/Utilities.h"
#include "platform/files/Paths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>

namespace {

constexpr char kTempSwitch[] = "/[TEMP]";

bool SameWord(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

bool ReadWholeFile(const std::string& path, std::string* text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream all;
    all << file.rdbuf();
    *text = all.str();
    return true;
}

// Only a list file this suite wrote goes: a plain file of ours, directly in the folder where the
// suite writes its lists. A sender that names any other file keeps it.
bool IsOurListFile(const std::string& path, const std::string& listFolder)
{
    if (listFolder.empty() || std::string(files::FileName(path)).find(".tmp") == std::string::npos)
        return false;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(listFolder, error);
    if (error)
        return false;
    const std::filesystem::path parent = std::filesystem::canonical(files::ParentPath(path), error);
    return !error && parent == folder && files::IsOwnPlainFile(path);
}

int OpenListFile(const std::string& name, const std::string& folder, ICommandLineHost& host)
{
    const std::string path = FullPathAgainst(name, folder);
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        host.OpenStartWindow();
        return 1;
    }
    if (IsOurListFile(path, host.ListFileFolder()))
        std::remove(path.c_str());
    host.OpenFileList(text, -1);
    return 1;
}

void ClassifyWord(const std::string& word, const std::string& folder, ICommandLineHost& host,
                  std::vector<std::string>* files)
{
    std::string path = word;
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    path = FullPathAgainst(path, folder);
    if (host.IsArchiveFile(path))
        return; // folders and archives open nothing
    if (path.find_first_of("*?") != std::string::npos) {
        files->push_back(path);
        return;
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        files->push_back(path);
}

void WarnCannotOpen(const std::string& text, ICommandLineHost& host)
{
    const std::string format = LoadTextWithTitle(PhotoEditorInstance(), IDS_PE_CANNOT_OPEN, 256);
    host.ShowWarning(ReplaceAll(format, "%s", text));
}

} // namespace

std::string FullPathAgainst(const std::string& path, const std::string& folder)
{
    if (!path.empty() && path[0] == '/')
        return files::AbsolutePath(path);
    if (folder.empty())
        return files::AbsolutePath(path);
    return files::AbsolutePath(files::Join(folder, path));
}

std::vector<std::string> SplitCommandWords(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        if (text[at] == '"') {
            const std::size_t close = text.find('"', at + 1);
            const std::size_t end = close == std::string::npos ? text.size() : close;
            words.push_back(text.substr(at + 1, end - at - 1));
            at = close == std::string::npos ? end : close + 1;
            continue;
        }
        const std::size_t end = text.find_first_of(" \"", at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        words.push_back(text.substr(at, stop - at));
        at = stop;
    }
    return words;
}

bool IsAssociationSwitch(const std::string& text)
{
    return text.compare(0, 9, "/setassoc") == 0;
}

int AssociationModeFromText(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return 1;
    const std::string options = text.substr(colon);
    int mode = options.find(":auto") != std::string::npos ? 0 : 1;
    if (options.find(":unused") != std::string::npos)
        mode |= 2;
    if (options.find(":all") != std::string::npos)
        mode |= 4;
    return mode;
}

int ProcessCommandLine(const std::string& text, const std::string& folder, ICommandLineHost& host)
{
    if (text.empty()) {
        host.OpenStartWindow();
        return 1;
    }
    if (SameWord(text, "/dde"))
        return 1;
    if (SameWord(text, "/kill")) {
        host.CloseAllWindows();
        return 0;
    }
    // A whole line that names something needs no quotes around its spaces.
    const std::string whole = FullPathAgainst(text, folder);
    if (files::Exists(whole)) {
        host.OpenPath(whole, 0);
        return 1;
    }
    const std::vector<std::string> words = SplitCommandWords(text);
    if (words.size() == 2 && SameWord(words[0], "/filelist"))
        return OpenListFile(words[1], folder, host);
    std::vector<std::string> files;
    for (const std::string& word : words) {
        if (word.find(kTempSwitch) == std::string::npos)
            ClassifyWord(word, folder, host, &files);
    }
    if (files.empty()) {
        WarnCannotOpen(text, host);
        return 0;
    }
    const int temporary = text.find(kTempSwitch) != std::string::npos ? 1 : 0;
    for (const std::string& file : files)
        host.OpenPath(file, temporary);
    return 1;
}

bool ParseRequest(const std::string& data, RequestText* request)
{
    const std::size_t open = data.find('[');
    const std::size_t paren = data.find('(');
    if (open == std::string::npos || paren == std::string::npos || paren < open)
        return false;
    const std::size_t close = data.rfind(')');
    if (close == std::string::npos || close < paren)
        return false;
    request->name = data.substr(open + 1, paren - open - 1);
    if (request->name.size() >= 32)
        return false;
    request->argument = data.substr(paren + 1, close - paren - 1);
    return true;
}

bool ExecuteRequest(const std::string& data, RequestSender& sender, ICommandLineHost& host)
{
    RequestText request;
    if (!ParseRequest(data, &request))
        return false;
    if (SameWord(request.name, "cmd-line")) {
        ProcessCommandLine(request.argument, sender.folder, host);
        return true;
    }
    if (SameWord(request.name, "setdir")) {
        sender.folder = request.argument;
        return true;
    }
    if (!SameWord(request.name, "open") && !SameWord(request.name, "edit"))
        return false;
    std::string path = request.argument;
    if (!path.empty() && path[0] == '"')
        path = path.size() >= 2 ? path.substr(1, path.size() - 2) : std::string();
    if (path.size() > kMaxRequestPath) {
        // A path the request cannot carry whole is refused rather than opened cut short.
        const std::string format = LoadTextWithTitle(PhotoEditorInstance(), IDS_PE_OPEN_REFUSED, 256);
        host.ShowWarning(ReplaceAll(format, "%s", path));
        return false;
    }
    host.OpenPath(FullPathAgainst(path, sender.folder), 0);
    return true;
}
