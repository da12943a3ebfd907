// Command lines and the mailbox: the input's first line is a command line as Lumvex7, the
// composer and Tessaline31 get one; every further line a value of Lumvex7's mailbox, "name=text",
// as later starts leave them. The command line's tokens carry no double quote, join into a text
// that splits into the same tokens and keep their count when made absolute; the composer's values
// hold no "-", the host's project is no switch. The line is run as the running program runs it,
// against a stand-in of the program that notes what it is asked (and refuses every other
// request, to reach the refusals): one line asks for one window at most and tells one message
// at most, an answer of 1 tells nothing and follows no refused window, every path handed on is
// absolute (a drive letter passes as it is) and a folder opened exists, and a message is UTF-8
// where the line is. The mailbox is read as the running program reads it: every value is taken
// out (none is left for the next start to find), and it hands on no more commands than it held,
// each a command line that splits and runs as above.
// Anything else is a finding.
#include "app/CommandLine.h"
#include "app/InstanceGuard.h"
#include "core/RegKey.h"
#include "printlayout/composer/Switches.h"
#include "printlayout/host/HostSwitches.h"

#include "platform/files/Paths.h"

#include <QString>

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kFuzzCommandLinesRoot[] = "Software\\Qor Systems\\Lumvex\\70";

void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.c_str());
    __builtin_trap();
}

void CheckTokens(const std::string& text)
{
    const std::vector<std::string> tokens = SplitCommandLine(text);
    std::string joined;
    for (const std::string& token : tokens)
        if (token.find('"') != std::string::npos)
            Fail("a token holds a double quote", token);
    if (!JoinCommandLine(tokens, &joined))
        Fail("tokens of a command line cannot be joined", text);
    if (SplitCommandLine(joined) != tokens)
        Fail("joined tokens split otherwise", text + " -> " + joined);
    if (WithAbsolutePaths(tokens).size() != tokens.size())
        Fail("paths made absolute changed their count", text);
}

bool IsUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8() ==
           QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The running program as a command line sees it: every request is noted; every other one is
// refused.
class NotingHost : public ICommandLineHost {
public:
    explicit NotingHost(bool grant) : grant_(grant) {}

    bool OpenBrowser(const char* folder) override
    {
        if (folder && !files::Exists(folder))
            Fail("a browser is opened in a folder that is not there", folder);
        return Window(folder ? folder : "");
    }
    bool ShowViewer() override { return Window(""); }
    void CloseProgram() override { Window(""); }
    bool IsArchiveExtension(const std::string& extension) override { return strcasecmp(extension.c_str(), "zip") == 0; }
    bool PostToBrowser(UINT, DeviceRequest request) override
    {
        const std::string& text = request.text;
        const bool letter = text.size() >= 2 && text[1] == ':';
        if (request.kind == 0 && !letter)
            Path(text);
        return Window("");
    }
    bool OpenInViewer(const std::vector<std::string>& files, bool, const ViewerSwitches&) override
    {
        if (files.empty())
            Fail("a viewer is asked to open no file", "");
        for (const std::string& file : files)
            Path(file);
        return Window("");
    }
    int SynchroniseFolder(const std::string& folder, const ViewerSwitches&) override
    {
        Path(folder);
        return Window("") ? 1 : -1;
    }
    void Print(const PrintRequest&, const std::vector<std::string>& entries, bool) override
    {
        for (const std::string& entry : entries)
            Path(entry);
        Window("");
    }
    void Tell(const std::string& text, UINT) override { told.push_back(text); }

    int windows = 0;
    std::vector<std::string> told;

private:
    bool Window(const std::string& path)
    {
        if (!path.empty())
            Path(path);
        ++windows;
        return grant_;
    }
    static void Path(const std::string& path)
    {
        if (path.empty() || path.front() != '/')
            Fail("a path is handed on that is not absolute", path);
    }

    bool grant_;
};

// Command lines from outside carry no NUL: an argument vector cannot, nor a text value of the
// mailbox. Every other request is refused, so that the refusals are run too.
void CheckRun(const std::string& text)
{
    if (text.find('\0') != std::string::npos)
        return;
    const bool grant = text.size() % 2 == 0;
    NotingHost host(grant);
    CommandLine parser;
    const int result = parser.RunText(host, text);
    if (host.windows > 1)
        Fail("one command line asks for several windows", text);
    if (host.told.size() > 1)
        Fail("one command line tells several messages", text);
    if (result == 1 && (!host.told.empty() || (host.windows == 1 && !grant)))
        Fail("a command line answers 1 after a refused window or with a message", text);
    for (const std::string& message : host.told)
        if (IsUtf8(text) && !IsUtf8(message))
            Fail("a message of a UTF-8 line is not UTF-8", text);
}

void CheckSwitches(const std::string& text)
{
    const DesignerOptions options = ParseDesignerOptions(text);
    if (options.helpPath.find('-') != std::string::npos || options.startTemplate.find('-') != std::string::npos)
        Fail("a composer value holds a switch", text);
    const tessaline::HostSwitches host = tessaline::ParseHostSwitches(SplitCommandLine(text));
    if (host.action == tessaline::HostAction::RunProgram && !host.file.empty() && host.file.front() == '-')
        Fail("the host's project is a switch", host.file);
}

// The guard of the running program, its mailbox made once; its watcher is stopped, so that
// each input's values are read here and nowhere else.
SingleInstanceGuard& Guard(std::vector<std::string>* ran)
{
    static SingleInstanceGuard* guard = [] {
        auto* made = new SingleInstanceGuard(nullptr);
        if (!made->Setup(kFuzzCommandLinesRoot, ""))
            std::abort();
        made->Stop();
        return made;
    }();
    guard->SetCommandRunner([ran](const std::string& commandLine) {
        ran->push_back(commandLine);
        return 1;
    });
    return *guard;
}

DWORD MailboxValues(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD values = 0;
    RegQueryInfoKey(key, nullptr, nullptr, &values, nullptr, nullptr);
    RegCloseKey(key);
    return values;
}

void CheckMailbox(const std::string& values)
{
    std::vector<std::string> ran;
    SingleInstanceGuard& guard = Guard(&ran);
    RegKey key;
    key.Open(HKEY_CURRENT_USER, guard.GetMailboxPath().c_str());
    std::size_t written = 0;
    for (std::size_t at = 0; at < values.size();) {
        std::size_t end = values.find('\n', at);
        if (end == std::string::npos)
            end = values.size();
        const std::string line = values.substr(at, end - at);
        const std::size_t equals = line.find('=');
        const std::string name = equals == std::string::npos ? std::to_string(written) : line.substr(0, equals);
        const std::string text = equals == std::string::npos ? line : line.substr(equals + 1);
        written += key.WriteString(name.c_str(), text.c_str()) == ERROR_SUCCESS;
        at = end + 1;
    }
    key.Close();
    guard.ReadMailbox();
    guard.Stop(); // hands on what was queued
    if (MailboxValues(guard.GetMailboxPath()) != 0)
        Fail("the mailbox keeps values after its read", values);
    if (ran.size() > written)
        Fail("the mailbox handed on more commands than it held", values);
    for (const std::string& commandLine : ran) {
        CheckTokens(commandLine);
        CheckRun(commandLine);
    }
    guard.SetCommandRunner([](const std::string&) { return 1; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\n');
    const std::string commandLine = input.substr(0, end);
    CheckTokens(commandLine);
    CheckSwitches(commandLine);
    CheckRun(commandLine);
    if (end != std::string::npos)
        CheckMailbox(input.substr(end + 1));
    return 0;
}
