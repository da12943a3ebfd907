#include "datamanager/metadata/MetadataUtility.h"

#include "core/MetadataValue.h"
#include "datamanager/metadata/MetadataManager.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "platform/base/Time.h"
#include "platform/locale/Locale.h"

namespace DataManager {

namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string current;
    for (char c : text) {
        if (c == '<' || c == '>') {
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        tokens.push_back(current);
    return tokens;
}

// The calendar fields of the stored time as they stand, with no zone conversion.
std::string DateTimeText(const FILETIME& date, const FieldTextStyle& style)
{
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&date, &st))
        return {};
    char dateText[260] = "";
    char timeText[260] = "";
    FormatDateText(st, style.customDateTime ? style.dateFormat.c_str() : nullptr, dateText, sizeof dateText);
    FormatTimeText(st, style.customDateTime ? style.timeFormat.c_str() : nullptr, timeText, sizeof timeText);
    std::string piece = dateText;
    if (piece[0] && timeText[0])
        piece += ' ';
    return piece + timeText;
}

class Expansion {
public:
    explicit Expansion(const FieldTextStyle& style) : style_(style) {}

    void Literal(const std::string& text) { Append(text); }
    void Field(const std::string& name, const std::string& text)
    {
        if (style_.withLabels)
            out_ += name + ":" + Separator();
        Append(text);
    }
    const std::string& Text() const { return out_; }

private:
    std::string Separator() const { return style_.separator ? style_.separator : ""; }
    void Append(const std::string& text) { out_ += text + Separator(); }

    const FieldTextStyle& style_;
    std::string out_;
};

// The placeholder's piece; false when the placeholder gives none.
bool FieldPiece(CMetadataManager& manager, const std::string& token, const DirEntryRefCountPtr& entry,
                const FieldTextStyle& style, Expansion* expansion)
{
    const std::size_t colon = token.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string groupName = token.substr(0, colon);
    const std::string fieldName = token.substr(colon + 1);
    const int group = manager.GetGroupByName(groupName);
    const int tag = manager.GetFieldByName(groupName, fieldName);
    MetadataValue value;
    if (tag == -1 || !entry || !entry->GetPropertyValue(group, tag, &value, kLoadCacheOnly))
        return false;
    if (!value.IsValid()) {
        expansion->Field(fieldName, "");
        return true;
    }
    FILETIME date{};
    if (value.GetType() == 4) {
        if (!value.GetDateTime(&date) || FileTimeToU64(date) == 0)
            return false;
        expansion->Field(fieldName, DateTimeText(date, style));
        return true;
    }
    std::string text;
    if (!value.Format(&text))
        return false;
    expansion->Field(fieldName, text);
    return true;
}

} // namespace

std::string CMetadataUtility::FormatFieldToken(CMetadataManager& manager, int group, int tag)
{
    std::string groupName, fieldName;
    manager.GetGroupName(group, &groupName);
    manager.GetFieldNameByIndex(tag, &fieldName);
    return "<" + groupName + ":" + fieldName + ">";
}

std::string CMetadataUtility::FormatFieldList(CMetadataManager& manager, const std::vector<int>& groups,
                                              const std::vector<int>& tags)
{
    std::string out;
    for (std::size_t i = 0; i < groups.size() && i < tags.size(); ++i)
        out += FormatFieldToken(manager, groups[i], tags[i]);
    return out;
}

void CMetadataUtility::GetFieldText(CMetadataManager& manager, const std::string& text, std::string* out,
                                    const DirEntryRefCountPtr& entry, const FieldTextStyle& style)
{
    const std::string marked = ReplaceAll(ReplaceAll(text, "<", "<|"), ">", "|>");
    Expansion expansion(style);
    for (const std::string& token : Tokens(marked)) {
        const bool opens = token.front() == '|';
        const bool closes = token.back() == '|';
        if (opens && closes)
            FieldPiece(manager, token.size() >= 2 ? token.substr(1, token.size() - 2) : std::string(), entry, style,
                       &expansion);
        else if (opens)
            expansion.Literal(token.substr(1));
        else
            expansion.Literal(closes ? token.substr(0, token.size() - 1) : token);
    }
    *out = expansion.Text();
}

int CMetadataUtility::CopyAssetRecord(const DirEntryRefCountPtr& source, const DirEntryRefCountPtr& target)
{
    if (!source || !target || source->IsExcluded() || target->IsExcluded())
        return 1;
    RefCountPtr<CVirtualFolder> folder = target->GetFolder();
    ::CDataManagerContext* context = source->GetContext();
    ::CDBFSAccess* access = context ? context->GetDBFSAccess() : nullptr;
    std::int64_t folderId = 0, folderAssetId = 0;
    if (!folder || !access || !folder->GetDatabaseIDs(&folderId, &folderAssetId, context, 1))
        return 1;
    std::int64_t assetId = source->GetAssetID(2);
    if (assetId > 0)
        access->CopyAsset(&assetId, folderId, target->GetName());
    return 1;
}

} // namespace DataManager
