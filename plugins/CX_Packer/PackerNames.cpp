#include "plugins/CX_Packer/PackerNames.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cctype>

namespace packer {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return QString::fromUtf8(a.c_str()).compare(QString::fromUtf8(b.c_str()), Qt::CaseInsensitive) == 0;
}

// Where the extension of the path's file name starts; npos when it has none.
std::size_t ExtensionStart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

} // namespace

std::string CommonPrefix(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return {};
    std::string prefix = paths[0];
    for (const std::string& path : paths) {
        std::size_t n = 0;
        while (n < prefix.size() && n < path.size() && prefix[n] == path[n])
            ++n;
        prefix.resize(n);
    }
    return prefix;
}

std::string CommonFolder(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return {};
    const std::string prefix = paths.size() == 1 ? paths[0] : CommonPrefix(paths);
    const std::size_t slash = prefix.rfind('/');
    return slash == std::string::npos ? std::string() : prefix.substr(0, slash + 1);
}

std::string RelativeName(const std::string& path, const std::string& commonFolder)
{
    std::string name = path.compare(0, commonFolder.size(), commonFolder) == 0 ? path.substr(commonFolder.size()) : path;
    while (!name.empty() && name[0] == '/')
        name.erase(0, 1);
    return name;
}

std::string FileNamePart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReplaceExtension(const std::string& path, const std::string& extension)
{
    const std::size_t dot = ExtensionStart(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

std::string DefaultArchiveName(const std::vector<Selected>& selection, const std::string& extension)
{
    if (selection.empty())
        return {};
    if (selection.size() == 1) {
        std::string path = selection[0].path;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return selection[0].folder ? path + extension : ReplaceExtension(path, extension);
    }
    std::vector<std::string> paths;
    for (const Selected& entry : selection)
        paths.push_back(entry.path);
    std::string common = CommonPrefix(paths);
    if (!common.empty() && common.back() == '/') {
        // The root of the file system has no name of its own to give.
        if (common == "/")
            return "/archive" + extension;
        const std::string folder = common.substr(0, common.size() - 1);
        return common + FileNamePart(folder) + extension;
    }
    return ReplaceExtension(common, extension);
}

std::string MakeUniqueArchiveName(const std::string& name, const std::vector<Selected>& selection,
                                  const std::function<bool(const std::string&)>& exists)
{
    bool clashes = false;
    for (const Selected& entry : selection)
        clashes = clashes || SameIgnoringCase(entry.path, name);
    if (!clashes)
        return name;
    const std::size_t dot = ExtensionStart(name);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    long counter = 1;
    // A counter already there goes on from its number.
    if (!stem.empty() && stem.back() == ']') {
        const std::size_t open = stem.rfind('[');
        const std::string digits = open == std::string::npos ? "" : stem.substr(open + 1, stem.size() - open - 2);
        if (!digits.empty() && digits.size() < 9 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            counter = std::stol(digits);
            stem.resize(open);
        }
    }
    std::string candidate;
    for (;; ++counter) {
        candidate = stem + "[" + std::to_string(counter) + "]" + extension;
        bool selected = false;
        for (const Selected& entry : selection)
            selected = selected || SameIgnoringCase(entry.path, candidate);
        if (!selected && !(exists && exists(candidate)))
            return candidate;
    }
}

bool IsWeakPassword(const std::string& utf8)
{
    const QString text = QString::fromUtf8(utf8.c_str());
    const QList<uint> characters = text.toUcs4();
    if (characters.size() <= 7)
        return true;
    auto all = [&](auto test) { return std::all_of(characters.begin(), characters.end(), test); };
    const bool lower = all([](uint c) { return QChar::isLower(c); });
    const bool upper = all([](uint c) { return QChar::isUpper(c); });
    const bool digits = all([](uint c) { return c >= '0' && c <= '9'; });
    return lower || upper || digits;
}

int CompressionRatio(std::uint64_t total, std::uint64_t packed)
{
    if (total == 0)
        return 0;
    return 100 - static_cast<int>(static_cast<double>(packed) / static_cast<double>(total) * 100.0);
}

void Log::Append(const std::string& text)
{
    if (count_ + text.size() > kLimit) {
        std::size_t cut = text_.size() * 3 / 4;
        const std::size_t line = text_.find('\n', cut);
        cut = line == std::string::npos ? text_.size() : line + 1;
        text_ = "...\r\n" + text_.substr(cut);
        count_ = text_.size();
    }
    text_ += text;
    count_ += text.size();
}

} // namespace packer
