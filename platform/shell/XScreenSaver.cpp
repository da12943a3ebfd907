// xscreensaver keeps its choice in a resource file of "name: value" lines whose long values
// continue over lines ending in a backslash. "programs:" holds the savers, each ended by a
// literal "\n" and optionally led by "-" (disabled), a visual ("GL:") and a quoted name;
// "selected:" counts entries from 0.

#include "platform/files/AtomicFile.h"
#include "platform/shell/Shell.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace shell {
namespace {

bool EndsWithBackslash(const std::string& line)
{
    return !line.empty() && line.back() == '\\';
}

std::string TrimSaverEntry(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

bool IsResource(const std::string& line, const char* name)
{
    const std::string prefix = std::string(name) + ":";
    return line.compare(0, prefix.size(), prefix) == 0;
}

// The program an entry runs: its command's first word.
std::string EntryProgram(std::string entry)
{
    entry = TrimSaverEntry(entry);
    if (!entry.empty() && entry[0] == '-')
        entry = TrimSaverEntry(entry.substr(1));
    // A visual name ends in a colon before the command: "GL:".
    if (const std::size_t colon = entry.find(':'); colon != std::string::npos) {
        const std::string visual = entry.substr(0, colon);
        if (!visual.empty() && visual.find_first_of(" \t\"") == std::string::npos)
            entry = TrimSaverEntry(entry.substr(colon + 1));
    }
    if (!entry.empty() && entry[0] == '"') {
        const std::size_t close = entry.find('"', 1);
        entry = close == std::string::npos ? std::string() : TrimSaverEntry(entry.substr(close + 1));
    }
    return entry.substr(0, entry.find_first_of(" \t"));
}

// The entries of the programs value (its lines already joined).
std::vector<std::string> SplitEntries(const std::string& value)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = value.find("\\n", start);
        const std::string entry = TrimSaverEntry(value.substr(start, end == std::string::npos ? end : end - start));
        if (!entry.empty())
            entries.push_back(entry);
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return entries;
}

void SetResource(std::vector<std::string>& lines, const char* name, const std::string& value)
{
    const std::string line = std::string(name) + ":\t\t" + value;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsResource(lines[i], name) && (i == 0 || !EndsWithBackslash(lines[i - 1]))) {
            lines[i] = line;
            return;
        }
    }
    lines.push_back(line);
}

} // namespace

std::string XScreenSaverSettingsFile()
{
    return GetSpecialFolder(SpecialFolder::Home) + "/.xscreensaver";
}

bool SelectXScreenSaverProgram(const std::string& settingsFile, const std::string& program)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(settingsFile, error))
        return false;
    std::ifstream in(settingsFile, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);

    if (program.empty()) {
        SetResource(lines, "mode", "off");
    } else {
        // The programs block: its first line and every line continued from the one before.
        std::size_t first = lines.size(), last = lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (IsResource(lines[i], "programs") && (i == 0 || !EndsWithBackslash(lines[i - 1]))) {
                first = i;
                last = i;
                while (last + 1 < lines.size() && EndsWithBackslash(lines[last]))
                    ++last;
                break;
            }
        }
        std::string value;
        for (std::size_t i = first; i <= last && i < lines.size(); ++i) {
            std::string part = i == first ? lines[i].substr(std::string("programs:").size()) : lines[i];
            if (EndsWithBackslash(part))
                part.pop_back();
            value += part;
        }
        std::vector<std::string> entries = SplitEntries(value);
        std::size_t selected = entries.size();
        for (std::size_t i = 0; i < entries.size() && selected == entries.size(); ++i)
            if (EntryProgram(entries[i]) == program)
                selected = i;
        if (selected == entries.size())
            entries.push_back("\"Lumvex\"  " + program + " -root");
        std::vector<std::string> block{"programs:\t\t\t\t\t\t\t      \\"};
        for (const std::string& entry : entries)
            block.push_back("\t\t\t\t" + entry + "\t\t\t    \\n\\");
        block.push_back("");
        if (first < lines.size()) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                        lines.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        } else {
            first = lines.size();
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), block.begin(), block.end());
        SetResource(lines, "mode", "one");
        SetResource(lines, "selected", std::to_string(selected));
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return files::AtomicWriteFile(settingsFile, text) == ERROR_SUCCESS;
}

} // namespace shell
