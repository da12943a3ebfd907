#include "maintenance/exchange/LegacyRecords.h"

#include <algorithm>

namespace {

// The widths of the catalogue's folder-root columns NAME, SYS_PATH and DB_RT_PATH, in bytes.
constexpr std::size_t kLegacyNameWidth = 520;
constexpr std::size_t kSystemPathWidth = 520;
constexpr std::size_t kRootPathWidth = 600;

std::string BeforeLastBackslash(const std::string& path)
{
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

LegacyRootFields Cut(LegacyRootFields fields)
{
    fields.name = CutUtf8(fields.name, kLegacyNameWidth);
    fields.systemPath = CutUtf8(fields.systemPath, kSystemPathWidth);
    fields.dbRootPath = CutUtf8(fields.dbRootPath, kRootPathWidth);
    return fields;
}

}  // namespace

LegacyRootFields RootFieldsFor(const CImageDBNode& node, const LegacyTextDecoder& decoder)
{
    const std::string name = PathComponent(decoder.ToUtf8(node.name));
    LegacyRootFields fields;
    switch (node.kind) {
    case 20:
    case 22:
        fields.name = BeforeLastBackslash(PathComponent(decoder.ToUtf8(node.systemPath)));
        fields.rootType = node.kind == 20 ? "Local" : "Removable";
        break;
    case 21:
        fields.name = "\\\\" + name;
        fields.rootType = "Remote";
        break;
    default:
        fields.rootType = "Local";
        break;
    }
    fields.systemPath = fields.name;
    fields.dbRootPath = fields.rootType + "\\" + name;
    fields.discId = SerialText(node.serial);
    return Cut(fields);
}

LegacyRootFields DiscRootFields(const std::string& discId, const std::string& discName)
{
    LegacyRootFields fields;
    fields.name = fields.systemPath = PathComponent(discName);
    fields.rootType = "Ambryx";
    fields.dbRootPath = "Ambryx\\" + fields.name;
    fields.discId = discId;
    return Cut(fields);
}

std::vector<std::string> SplitLegacyKeywords(const std::string& utf8)
{
    std::vector<std::string> keywords;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t end = std::min(utf8.find_first_of(" \t\r\n", at), utf8.size());
        std::string piece = utf8.substr(at, end - at);
        std::replace(piece.begin(), piece.end(), ';', '_');
        std::replace(piece.begin(), piece.end(), ',', '_');
        while (!piece.empty() && piece.back() == '_')
            piece.pop_back();
        if (!piece.empty() && std::find(keywords.begin(), keywords.end(), piece) == keywords.end())
            keywords.push_back(piece);
        at = end + 1;
    }
    return keywords;
}
