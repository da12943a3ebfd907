// Command lines and the mailbox: the input's first line is a command line as Lumvex7, the
// composer and Tessaline31 get one; every further line a value of Lumvex7's mailbox, "name=text",
// as later starts leave them. The command line's tokens carry no double quote, join into a text
// that splits into the same tokens and keep their count when made absolute; the composer's values
// hold no "-", the host's project is no switch. The mailbox is read as the running program reads
// it: every value is taken out (none is left for the next start to find), and it hands on no
// more commands than it held, each a command line that splits as above.
// Anything else is a finding.
#include "app/CommandLine.h"
#include "app/InstanceGuard.h"
#include "core/RegKey.h"
#include "printlayout/composer/Switches.h"
#include "printlayout/host/HostSwitches.h"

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
    for (const std::string& commandLine : ran)
        CheckTokens(commandLine);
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
    if (end != std::string::npos)
        CheckMailbox(input.substr(end + 1));
    return 0;
}
