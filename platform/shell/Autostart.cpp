#include "platform/shell/Autostart.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"

#include <QString>

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace shell {

namespace {

bool IsPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool IsUtf8(std::string_view text)
{
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// An argument of only these characters needs no quotes.
bool IsPlainArgument(std::string_view argument)
{
    return !argument.empty() && argument.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                           "0123456789/_.,:+@=-") == std::string_view::npos;
}

std::string_view TrimEntryText(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::string RunningProgramPath()
{
    char path[PATH_MAX + 1];
    ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::string AutostartFolder()
{
    return files::Join(GetSpecialFolder(SpecialFolder::AppData), "autostart");
}

std::string AutostartEntryPath(std::string_view name)
{
    return files::Join(AutostartFolder(), std::string(name) + ".desktop");
}

std::string QuoteExecArgument(std::string_view argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    // The string-value escapes come last: a reader undoes them first.
    return EscapeDesktopValue(quoted);
}

LONG WriteAutostartEntry(std::string_view name, const std::string& program, const std::vector<std::string>& arguments)
{
    if (!IsPlainName(name) || !IsUtf8(name) || name.find_first_of("\n\r") != std::string_view::npos ||
        program.empty() || !IsUtf8(program))
        return ERROR_INVALID_PARAMETER;
    std::string exec = QuoteExecArgument(program);
    for (const std::string& argument : arguments) {
        if (!IsUtf8(argument))
            return ERROR_INVALID_PARAMETER;
        exec += " " + (IsPlainArgument(argument) ? argument : QuoteExecArgument(argument));
    }
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nExec=" + exec + "\n";
    LONG status = files::CreateFolders(AutostartFolder());
    return status == ERROR_SUCCESS ? files::AtomicWriteFile(AutostartEntryPath(name), entry) : status;
}

LONG RemoveAutostartEntry(std::string_view name)
{
    if (!IsPlainName(name))
        return ERROR_INVALID_PARAMETER;
    if (unlink(AutostartEntryPath(name).c_str()) != 0 && errno != ENOENT)
        return files::ErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

bool IsAutostartEntryOn(std::string_view name)
{
    std::string text;
    if (!IsPlainName(name) || files::ReadWholeFile(AutostartEntryPath(name), &text, 1 << 20) != ERROR_SUCCESS)
        return false;
    bool inMainGroup = false, hasCommand = false, hidden = false;
    for (std::string_view rest(text); !rest.empty();) {
        std::size_t end = rest.find('\n');
        std::string_view line = TrimEntryText(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        std::size_t equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos)
            continue;
        std::string_view key = TrimEntryText(line.substr(0, equals));
        std::string_view value = TrimEntryText(line.substr(equals + 1));
        if (key == "Exec")
            hasCommand = !value.empty();
        else if (key == "Hidden")
            hidden = value == "true";
    }
    return hasCommand && !hidden;
}

}  // namespace shell
