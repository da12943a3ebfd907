// The filter texts of the search: each query phrase becomes a sub-expression by its field's data
// type and operator code; the date ranges become the calculation "DateExpr" (alone, they are read
// from the date column's tag instead); the file mask is a list of patterns matched on the
// lower-cased name.

#include "catalogue/operations/search/Search.h"
#include "catalogue/operations/search/TagIds.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/tables/AssetSideTable.h"
#include "catalogue/tables/AssetTable.h"
#include "core/PathUtils.h"
#include "platform/base/Time.h"
#include "platform/xbase/KeyWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Data type codes of the field rows.
enum : std::int32_t {
    kTypeInt32 = 0,
    kTypeInt64 = 1,
    kTypeFloat = 2,
    kTypeBool = 3,
    kTypeDate = 4,
    kTypeText = 5,
    kTypeMemo = 6,
    kTypeBytes = 7,
    kType64Value = 8,
    kTypeLookupList = 9,
    kTypeRational = 10,
};

std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, pattern, args);
    va_end(args);
    return text;
}

std::string Quoted(const std::string& value)
{
    std::string literal;
    CDBTableBase::QuoteForExpression(value, literal);
    return literal;
}

// The value read as a number and written in canonical form, so that no text but a number reaches
// the filter; false for anything else (blanks around the number are allowed).
bool CanonicalNumber(const std::string& value, std::string& out)
{
    std::size_t first = value.find_first_not_of(" \t");
    std::size_t last = value.find_last_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const std::string text = value.substr(first, last - first + 1);
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    std::int64_t whole = 0;
    auto [wholeEnd, wholeError] = std::from_chars(begin, end, whole);
    if (wholeError == std::errc() && wholeEnd == end) {
        out = std::to_string(whole);
        return true;
    }
    char* parsedEnd = nullptr;
    errno = 0;
    const double number = std::strtod(begin, &parsedEnd);
    if (parsedEnd != end || errno == ERANGE || !std::isfinite(number))
        return false;
    // Only decimal notation: strtod also reads hexadecimal floats, which the engine does not.
    for (const char* p = begin; p != end; ++p)
        if (!std::strchr("0123456789+-.eE", *p))
            return false;
    char buffer[64];
    auto [numberEnd, numberError] = std::to_chars(buffer, buffer + sizeof buffer, number);
    if (numberError != std::errc())
        return false;
    out.assign(buffer, numberEnd);
    // The engine reads no exponent: write such numbers out in full.
    if (out.find_first_of("eE") != std::string::npos)
        out = Format("%.17f", number);
    return true;
}

// The values 1..count of the phrase, each read as a number; false when one is not a number.
bool NumericValues(const CDBQueryPhraseRec& phrase, std::vector<std::string>& values)
{
    const std::int32_t count = phrase.GetValueCount();
    for (std::int32_t i = 1; i <= count; ++i) {
        std::string number;
        if (!CanonicalNumber(phrase.GetValue(i), number))
            return false;
        values.push_back(number);
    }
    return true;
}

std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            text += separator;
        text += parts[i];
    }
    return text;
}

struct DateFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

DateFields FieldsOf(const FILETIME& time)
{
    DateFields f;
    if (!time.dwLowDateTime && !time.dwHighDateTime)
        return f;
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&time, &st))
        return f;
    f = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
    return f;
}

std::string DateTimeCall(const DateFields& f)
{
    return Format("DATETIME( %d, %d, %d, %d, %d, %d, %d)", f.year, f.month, f.day, f.hour, f.minute, f.second,
                  f.milliseconds);
}

bool IsZeroFilterTime(const FILETIME& time)
{
    return !time.dwLowDateTime && !time.dwHighDateTime;
}

// The catalogue stores a missing date as the zero time, the first instant of 1601: a range with
// an upper bound alone starts just after it, so that missing dates stay out.
DateFields MissingDate()
{
    DateFields floor;
    floor.year = 1601;
    floor.month = 1;
    floor.day = 1;
    return floor;
}

// A date range as the numbers the range test compares the column's values with.
struct NumberRange {
    double low = 0;
    bool lowLeftOut = false; // low itself is outside
    bool bounded = false;    // high applies
    double high = 0;
};

// The number the engine gives a DATETIME call, as the range test evaluates it.
bool EngineDateTime(DATA4* data, const DateFields& fields, double& out)
{
    EXPR4* expr = expr4parse(data, DateTimeCall(fields).c_str());
    if (!expr)
        return false;
    out = expr4double(expr);
    expr4free(expr);
    return true;
}

// The Asset tag whose key is the date column alone, over every record in ascending order; null
// when there is none (a catalogue whose field is not indexed).
TAG4* DateColumnTag(CDBAssetTable& assets, const std::string& column)
{
    INDEX4* index = d4index(assets.GetDataHandle(), nullptr);
    if (!index)
        return nullptr;
    for (const TAG4INFO& info : i4tagInfo(index)) {
        if (!info.name)
            break;
        if (info.expression && strcasecmp(info.expression, column.c_str()) == 0 && (!info.filter || !*info.filter) &&
            !info.unique && !info.descending)
            return assets.FindTag(info.name);
    }
    return nullptr;
}

FILETIME ToFileTime(const DBFileTime& time) { return time.ToFileTime(); }

} // namespace

// The range test of a date column; empty when both bounds are zero.
std::string BuildDateRangeExpression(const std::string& column, const FILETIME& lower, const FILETIME& upper)
{
    const char* c = column.c_str();
    if (!IsZeroFilterTime(lower) && !IsZeroFilterTime(upper))
        return Format("(%s >= %s .AND. %s <= %s)", c, DateTimeCall(FieldsOf(lower)).c_str(), c,
                      DateTimeCall(FieldsOf(upper)).c_str());
    if (!IsZeroFilterTime(lower))
        return Format("%s >= %s", c, DateTimeCall(FieldsOf(lower)).c_str());
    if (!IsZeroFilterTime(upper))
        return Format("(%s > %s .AND. %s <= %s)", c, DateTimeCall(MissingDate()).c_str(), c,
                      DateTimeCall(FieldsOf(upper)).c_str());
    return {};
}

int CDBSearch::DescribeCriterion(const std::string& name, CDBFieldSetFieldRec& field, int& relationFlags)
{
    struct Criterion {
        const char* name;
        const char* column;
        std::int32_t type;
        std::int32_t size;
        int flags;
    };
    static const Criterion kCriteria[] = {
        {"CRC", "CRC", kTypeInt32, 0, 0},
        {"NAME", "NAME", kTypeText, 260, 0},
        {"FolderID", "FOLDER_ID", kTypeInt64, 0, 0},
        {"AssetID", "ASSET_ID", kTypeInt64, 0, 0},
        {"FileTypeID", "FILE_TP_ID", kTypeInt64, 0, SEARCH_RELATE_FILE_TYPE},
        {"SortOrder", "SORT_ORDER", kTypeInt32, 0, 0},
        {"AssetTypeID", nullptr, kTypeInt64, 0, SEARCH_RELATE_FILE_TYPE | SEARCH_RELATE_ASSET_TYPE},
    };
    for (const Criterion& c : kCriteria) {
        if (strcasecmp(c.name, name.c_str()) != 0)
            continue;
        field = CDBFieldSetFieldRec();
        field.columnName = c.column ? c.column : Format("%s->%s", "JoinAssetTypeFileType", "ASST_TP_ID");
        field.dataType = c.type;
        field.size = c.size;
        relationFlags |= c.flags;
        return DB_STATUS_SUCCESS;
    }
    return DB_STATUS_BAD_ARGUMENT;
}

int CDBSearch::ReadField(std::int64_t fieldId, CDBFieldSetFieldRec& field)
{
    IFieldSetInterface* fields = catalog_.GetFieldSetInterface();
    if (!fields)
        return DB_STATUS_TABLE_MISSING;
    return fields->GetFieldSetFieldInfo(fieldId, field);
}

int CDBSearch::BuildPhraseExpression(std::string& out)
{
    out.clear();
    for (const CDBQueryPhraseRec& phrase : phrases_) {
        std::string text;
        const int status = PhraseText(phrase, text);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (text.empty())
            continue;
        if (!out.empty())
            out += " .AND. ";
        out += text;
    }
    return DB_STATUS_SUCCESS;
}

int CDBSearch::PhraseText(const CDBQueryPhraseRec& phrase, std::string& text)
{
    CDBFieldSetFieldRec field;
    const std::int64_t fieldId = std::strtoll(phrase.fieldName.c_str(), nullptr, 10);
    int status = fieldId != 0 ? ReadField(fieldId, field) : DescribeCriterion(phrase.fieldName, field, relationFlags_);
    if (status != DB_STATUS_SUCCESS)
        return status;
    std::string prefix;
    if (fieldId != 0 && field.fieldTableId != 0 && field.dataType != kTypeLookupList) {
        CDBAssetSideTable* table = catalog_.Asset().GetSideTable(field.fieldTableId);
        if (!table || !table->IsOpen())
            return DB_STATUS_TABLE_MISSING;
        prefix = table->GetAlias() + "->";
        userTables_.emplace(field.fieldTableId, table);
    }
    switch (field.dataType) {
    case kTypeInt32:
    case kTypeInt64:
    case kTypeFloat:
    case kType64Value:
    case kTypeRational:
        return BuildNumericExpression(phrase, field, text, prefix);
    case kTypeBool:
        return BuildBooleanExpression(phrase, field, text, prefix);
    case kTypeDate:
        return BuildDateExpression(phrase, field, text, prefix);
    case kTypeText:
        return BuildStringExpression(phrase, field, text, prefix);
    case kTypeMemo:
        return BuildMemoExpression(phrase, field, text, prefix);
    case kTypeLookupList:
        return BuildLookupListCriterion(phrase, field);
    default:
        return DB_STATUS_BAD_CRITERION;
    }
}

int CDBSearch::BuildNumericExpression(const CDBQueryPhraseRec& phrase, const CDBFieldSetFieldRec& field,
                                      std::string& out, const std::string& prefix)
{
    out.clear();
    std::vector<std::string> values;
    if (!NumericValues(phrase, values))
        return DB_STATUS_BAD_CRITERION;
    const std::string column = prefix + field.columnName;
    const char* c = column.c_str();
    const std::size_t n = values.size();
    std::vector<std::string> parts;
    switch (phrase.operatorCode) {
    case QP_EQUAL:
    case QP_ANY:
    case QP_NOT_EQUAL: {
        const bool equal = phrase.operatorCode != QP_NOT_EQUAL;
        for (const std::string& v : values)
            parts.push_back(Format(equal ? "(%s = %s)" : "(%s <> %s)", c, v.c_str()));
        out = "(" + Join(parts, equal ? ".OR." : ".AND.") + ")";
        return DB_STATUS_SUCCESS;
    }
    case QP_LESS:
    case QP_LESS_EQUAL:
    case QP_GREATER:
    case QP_GREATER_EQUAL: {
        if (n != 1)
            return DB_STATUS_BAD_CRITERION;
        static const char* const kOps[] = {"<", "<=", ">", ">="};
        out = Format("(%s %s %s)", c, kOps[phrase.operatorCode - QP_LESS], values[0].c_str());
        return DB_STATUS_SUCCESS;
    }
    case QP_BETWEEN:
        if (n != 2)
            return DB_STATUS_BAD_CRITERION;
        out = Format("((%s >= %s) .AND. (%s <= %s))", c, values[0].c_str(), c, values[1].c_str());
        return DB_STATUS_SUCCESS;
    default:
        return DB_STATUS_BAD_CRITERION;
    }
}

int CDBSearch::BuildBooleanExpression(const CDBQueryPhraseRec& phrase, const CDBFieldSetFieldRec& field,
                                      std::string& out, const std::string& prefix)
{
    out.clear();
    if (phrase.operatorCode != QP_EQUAL && phrase.operatorCode != QP_NOT_EQUAL)
        return DB_STATUS_BAD_CRITERION;
    out = Format("(%s%s = %d)", prefix.c_str(), field.columnName.c_str(), phrase.operatorCode == QP_EQUAL ? 1 : -1);
    return DB_STATUS_SUCCESS;
}

int CDBSearch::BuildDateExpression(const CDBQueryPhraseRec& phrase, const CDBFieldSetFieldRec& field,
                                   std::string& out, const std::string& prefix)
{
    const std::string column = prefix + field.columnName;
    const FILETIME none{};
    switch (phrase.operatorCode) {
    case QP_LESS_EQUAL:
        out = BuildDateRangeExpression(column, none, ToFileTime(phrase.firstDate));
        return DB_STATUS_SUCCESS;
    case QP_GREATER_EQUAL:
        out = BuildDateRangeExpression(column, ToFileTime(phrase.firstDate), none);
        return DB_STATUS_SUCCESS;
    case QP_BETWEEN:
        out = BuildDateRangeExpression(column, ToFileTime(phrase.firstDate), ToFileTime(phrase.secondDate));
        return DB_STATUS_SUCCESS;
    default:
        out.clear();
        return DB_STATUS_BAD_CRITERION;
    }
}

int CDBSearch::BuildStringExpression(const CDBQueryPhraseRec& source, const CDBFieldSetFieldRec& field,
                                     std::string& out, const std::string& prefix)
{
    out.clear();
    CDBQueryPhraseRec phrase = source;
    phrase.UpperCaseValue();
    const std::int32_t count = phrase.GetValueCount();
    const std::string column = prefix + field.columnName;
    const char* c = column.c_str();
    const int width = 2 * field.size;
    auto padded = [&](std::int32_t i) { return Format("PADR(%s,%d)", Quoted(phrase.GetValue(i)).c_str(), width); };
    std::vector<std::string> parts;
    switch (phrase.operatorCode) {
    case QP_EQUAL:
    case QP_ANY:
    case QP_EXACT:
    case QP_NOT_EQUAL: {
        const bool equal = phrase.operatorCode != QP_NOT_EQUAL;
        for (std::int32_t i = 1; i <= count; ++i) {
            // Exact matches compare whole values too: an empty value would match only blank
            // names, which the caller never means.
            if (phrase.operatorCode == QP_EXACT && phrase.GetValue(i).empty())
                return DB_STATUS_BAD_CRITERION;
            parts.push_back(Format(equal ? "(UPPER(%s) = %s)" : "(UPPER(%s) <> %s)", c, padded(i).c_str()));
        }
        out = "(" + Join(parts, equal ? ".OR." : ".AND.") + ")";
        return DB_STATUS_SUCCESS;
    }
    case QP_LESS:
    case QP_LESS_EQUAL:
    case QP_GREATER:
    case QP_GREATER_EQUAL: {
        const bool needsValue = phrase.operatorCode == QP_LESS || phrase.operatorCode == QP_LESS_EQUAL;
        if (count != 1 || (needsValue && phrase.GetValue(1).empty()))
            return DB_STATUS_BAD_CRITERION;
        static const char* const kOps[] = {"<", "<=", ">", ">="};
        out = Format("(UPPER(%s) %s %s)", c, kOps[phrase.operatorCode - QP_LESS], padded(1).c_str());
        return DB_STATUS_SUCCESS;
    }
    case QP_BETWEEN:
        if (count != 2)
            return DB_STATUS_BAD_CRITERION;
        out = Format("((UPPER(%s) >= %s) .AND. (UPPER(%s) <= %s))", c, padded(1).c_str(), c, padded(2).c_str());
        return DB_STATUS_SUCCESS;
    case QP_CONTAINS:
        for (std::int32_t i = 1; i <= count; ++i) {
            if (phrase.GetValue(i).empty())
                return DB_STATUS_BAD_CRITERION;
            parts.push_back(Format("(%s $ UPPER(%s))", Quoted(phrase.GetValue(i)).c_str(), c));
        }
        out = "(" + Join(parts, ".OR.") + ")";
        return DB_STATUS_SUCCESS;
    default:
        return DB_STATUS_BAD_CRITERION;
    }
}

int CDBSearch::BuildMemoExpression(const CDBQueryPhraseRec& source, const CDBFieldSetFieldRec& field,
                                   std::string& out, const std::string& prefix)
{
    out.clear();
    CDBQueryPhraseRec phrase = source;
    phrase.UpperCaseValue();
    const std::int32_t count = phrase.GetValueCount();
    const std::string column = prefix + field.columnName;
    const char* c = column.c_str();
    const char mark = CDBQueryPhraseRec::kValueSeparator;
    std::vector<std::string> parts;
    switch (phrase.operatorCode) {
    case QP_EQUAL:
    case QP_ANY:
    case QP_NOT_EQUAL: {
        // A memo holds entries each ended by the mark; a value matches a whole entry anywhere in
        // the list, the list given a leading mark and a closing one in case its last lacks it.
        const bool equal = phrase.operatorCode != QP_NOT_EQUAL;
        for (std::int32_t i = 1; i <= count; ++i) {
            const std::string entry = Quoted(phrase.GetValue(i) + mark);
            const std::string test = Format("('%c'+%s $ '%c'+UPPER(%s)+'%c')", mark, entry.c_str(), mark, c, mark);
            parts.push_back(equal ? test : "(.NOT. " + test + ")");
        }
        out = "(" + Join(parts, equal ? ".OR." : ".AND.") + ")";
        return DB_STATUS_SUCCESS;
    }
    case QP_CONTAINS:
        for (std::int32_t i = 1; i <= count; ++i) {
            if (phrase.GetValue(i).empty())
                return DB_STATUS_BAD_CRITERION;
            parts.push_back(Format("(%s $ UPPER(%s))", Quoted(phrase.GetValue(i)).c_str(), c));
        }
        out = "(" + Join(parts, ".OR.") + ")";
        return DB_STATUS_SUCCESS;
    case QP_EXACT:
        // A text comparison runs over its right side only, so the value is compared both ways:
        // "RED" alone would take "RED CAR" too. A list's closing mark is no part of the value.
        for (std::int32_t i = 1; i <= count; ++i) {
            if (phrase.GetValue(i).empty())
                return DB_STATUS_BAD_CRITERION;
            const std::string value = Quoted(phrase.GetValue(i));
            const std::string marked = Quoted(phrase.GetValue(i) + mark);
            parts.push_back(Format("((UPPER(%s) = %s) .AND. ((%s = UPPER(%s)) .OR. (%s = UPPER(%s))))", c,
                                   value.c_str(), value.c_str(), c, marked.c_str(), c));
        }
        out = count > 1 ? "(" + Join(parts, ".OR.") + ")" : Join(parts, ".OR.");
        return DB_STATUS_SUCCESS;
    default:
        return DB_STATUS_BAD_CRITERION;
    }
}

int CDBSearch::BuildLookupListCriterion(const CDBQueryPhraseRec& phrase, const CDBFieldSetFieldRec& field)
{
    if (phrase.operatorCode != QP_ANY && phrase.operatorCode != QP_ALL)
        return DB_STATUS_BAD_CRITERION;
    relationFlags_ |= SEARCH_RELATE_LOOKUP;
    auto table = std::make_unique<CDBLookupValueIndexTable>(catalog_.Asset().GetConnection());
    int status = table->Create();
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBLookupValueIndexTable* criterion = table.get();
    if (!AddLookupValueIndexTable(indexTables_, table.get()))
        return DB_STATUS_BAD_ARGUMENT;
    table.release();
    criterion->allItems = phrase.operatorCode == QP_ALL ? 1 : 0;
    const std::int32_t count = phrase.GetValueCount();
    for (std::int32_t i = 1; i <= count; ++i) {
        const std::int64_t itemId = std::strtoll(phrase.GetValue(i).c_str(), nullptr, 10);
        if (itemId == 0)
            return DB_STATUS_BAD_CRITERION;
        if ((status = criterion->AddPair(field.fieldId, itemId)) != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

void CDBSearch::AppendToFilter(const std::string& text)
{
    if (text.empty())
        return;
    if (!filter_.empty())
        filter_ += " .AND. ";
    filter_ += text;
}

int CDBSearch::RegisterCalculation(const std::string& text, const char* name)
{
    CDBAssetTable& assets = catalog_.Asset();
    EXPR4* expr = expr4parse(assets.GetDataHandle(), text.c_str());
    if (!expr)
        return assets.ToStatus(-1);
    if (expr4calcCreate(assets.GetEngine(), expr, name) < 0) {
        expr4free(expr);
        return assets.ToStatus(-1);
    }
    return DB_STATUS_SUCCESS;
}

int CDBSearch::BuildDateRangeFilter()
{
    if (dateRanges_.empty())
        return DB_STATUS_SUCCESS;
    CDBFieldSetFieldRec field;
    int status = ReadField(dateFieldId_, field);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (field.dataType != kTypeDate)
        return DB_STATUS_BAD_ARGUMENT;
    std::string joined;
    for (const CCalendarDateRange& range : dateRanges_) {
        const std::string text = BuildDateRangeExpression(field.columnName, range.start, range.end);
        if (text.empty())
            continue;
        if (!joined.empty())
            joined += " .OR. ";
        joined += text;
    }
    if (joined.empty())
        return DB_STATUS_SUCCESS;
    // Alone in the filter query, the ranges are read from the date column's tag.
    if (phrases_.empty() && folderIds_.Count() == 0 && !restriction_) {
        bool done = false;
        if ((status = RunDateRangesFromTag(field.columnName, done)) != DB_STATUS_SUCCESS || done)
            return status;
    }
    if ((status = RegisterCalculation(joined, "DateExpr")) != DB_STATUS_SUCCESS)
        return status;
    AppendToFilter("DateExpr()");
    return DB_STATUS_SUCCESS;
}

// The records under each range's keys are marked, and the live ids of the marked records are read
// from ID_ND_TAG in id order, as the filter query gives them: no record is read.
int CDBSearch::RunDateRangesFromTag(const std::string& column, bool& done)
{
    done = false;
    CDBAssetTable& assets = catalog_.Asset();
    DATA4* data = assets.GetDataHandle();
    TAG4* tag = DateColumnTag(assets, column);
    if (!tag)
        return DB_STATUS_SUCCESS;
    std::vector<NumberRange> ranges;
    for (const CCalendarDateRange& range : dateRanges_) {
        NumberRange r;
        r.lowLeftOut = IsZeroFilterTime(range.start);
        r.bounded = !IsZeroFilterTime(range.end);
        if (r.lowLeftOut && !r.bounded)
            continue;
        if (!EngineDateTime(data, r.lowLeftOut ? MissingDate() : FieldsOf(range.start), r.low) ||
            (r.bounded && !EngineDateTime(data, FieldsOf(range.end), r.high)))
            return DB_STATUS_SUCCESS;
        ranges.push_back(r);
    }
    constexpr int kPastRange = 1;
    std::vector<char> marked(static_cast<std::size_t>(std::max(d4recCount(data), 0L)) + 1);
    for (const NumberRange& r : ranges) {
        const int rc = t4walkKeysDouble(tag, r.low, [&](const char* key, long recNo) {
            const double value = t4keyDouble(key);
            if (r.bounded && value > r.high)
                return kPastRange;
            if (recNo < 1 || (r.lowLeftOut && value <= r.low))
                return 0;
            if (static_cast<std::size_t>(recNo) >= marked.size())
                marked.resize(static_cast<std::size_t>(recNo) + 1);
            marked[static_cast<std::size_t>(recNo)] = 1;
            return 0;
        });
        if (rc != r4success && rc != kPastRange)
            return assets.ToStatus(rc);
    }
    std::vector<std::int64_t> ids;
    int status = tagids::WalkEntries(assets, "ID_ND_TAG", INT64_MIN, [&](const tagids::Entry& e) {
        if (static_cast<std::size_t>(e.recNo) < marked.size() && marked[static_cast<std::size_t>(e.recNo)])
            ids.push_back(e.id);
        return static_cast<int>(DB_STATUS_SUCCESS);
    });
    if (status != DB_STATUS_SUCCESS)
        return status;
    done = true;
    current_ = mainResult_.get();
    if ((status = mainResult_->Create()) != DB_STATUS_SUCCESS)
        return status;
    return mainResult_->AddIDArray(ids.data(), static_cast<std::int32_t>(ids.size()));
}

void CDBSearch::ParseFileMask(const char* mask, std::vector<std::string>& patterns, bool lowerCase)
{
    patterns.clear();
    if (!mask)
        return;
    const std::string text = mask;
    std::size_t i = 0;
    while (i < text.size()) {
        bool quoted = false;
        while (i < text.size() && (text[i] == ' ' || text[i] == ';' || text[i] == '"')) {
            quoted = text[i] == '"';
            ++i;
        }
        if (i >= text.size())
            break;
        std::size_t end = std::string::npos;
        if (quoted)
            end = text.find('"', i);
        if (end == std::string::npos)
            end = text.find_first_of(" ;", i);
        if (end == std::string::npos)
            end = text.size();
        std::string pattern = text.substr(i, end - i);
        // UTF-8 bytes of other characters are never blanks, semicolons or quotes, so the scan
        // cannot stop inside a character.
        if (lowerCase)
            for (char& ch : pattern)
                if (ch >= 'A' && ch <= 'Z')
                    ch = static_cast<char>(ch - 'A' + 'a');
        if (!pattern.empty())
            patterns.push_back(pattern);
        i = end < text.size() && quoted && text[end] == '"' ? end + 1 : end;
    }
}

bool CDBSearch::MatchesFileMask(const std::vector<std::string>& patterns, const std::string& source)
{
    if (patterns.empty())
        return true;
    std::string name = source;
    for (char& ch : name)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    for (const std::string& pattern : patterns) {
        const std::string used = pattern.find('*') == std::string::npos ? "*" + pattern + "*" : pattern;
        if (MatchWildcardMultibyte(name.c_str(), used.c_str()))
            return true;
    }
    return false;
}
