#include "browser/search/SearchConditions.h"

#include "browser/search/SearchResources.h"
#include "core/DBRecords.h"
#include "core/ShellUtils.h"
#include "model/DataManagerContext.h"
#include "platform/base/Time.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace {

const std::vector<typQueryPhraseOper> kNumberOperators = {QP_EQUAL,         QP_NOT_EQUAL,     QP_LESS,   QP_LESS_EQUAL,
                                                          QP_GREATER,       QP_GREATER_EQUAL, QP_BETWEEN};

std::string IntText(std::int64_t value)
{
    return std::to_string(value);
}

// Reads the leading number of a text that ValidateNumberText passed; "" reads as 0.
double ReadDouble(const std::string& text)
{
    const char* begin = text.c_str();
    if (*begin == '+')
        ++begin;
    double value = 0;
    std::from_chars(begin, text.c_str() + text.size(), value);
    return value;
}

bool CheckNumber(HWND owner, const std::string& text)
{
    if (ValidateNumberText(nullptr, nullptr, text.c_str()))
        return true;
    ResourceMessageBox(SearchModule(), IDS_SEARCH_NOT_A_NUMBER, MB_OK | MB_ICONINFORMATION, owner);
    return false;
}

// Between keeps its two values in order: a first value above the second, or a second below
// the first, is refused.
template <typename T>
bool StoreValue(typQueryPhraseOper op, T value, bool second, T& value1, T& value2)
{
    if (op == QP_BETWEEN && (second ? value < value1 : value > value2))
        return false;
    (second ? value2 : value1) = value;
    return true;
}

double RationalValue(const Rational& r)
{
    return static_cast<double>(r.numerator) / r.denominator;
}

std::tuple<int, int, int, int, int, int> DateKey(const SYSTEMTIME& st)
{
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond * 1000 + st.wMilliseconds};
}

DBFileTime DateToFileTime(const SearchDate& date)
{
    FILETIME ft{};
    if (date.status != SearchDate::Valid || !SystemTimeToFileTime(&date.time, &ft))
        return DBFileTime();
    return DBFileTime(ft);
}

} // namespace

std::string FormatSearchDouble(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string FormatSearchDate(const SYSTEMTIME& st)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04u %02u:%02u:%02u", st.wMonth, st.wDay, st.wYear, st.wHour,
                  st.wMinute, st.wSecond);
    return buffer;
}

std::vector<std::string> SplitAnyText(const std::string& text)
{
    std::vector<std::string> values;
    auto isSeparator = [](char c) { return c == ' ' || c == ';' || c == ','; };
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close != std::string::npos) {
                values.push_back(text.substr(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
        }
        std::size_t end = i;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        values.push_back(text.substr(i, end - i));
        i = end;
    }
    return values;
}

// ---- CSearchProperty ----

CSearchProperty::CSearchProperty(CDataManagerContext* context_, int kind_, int group_, const MetadataField* field_,
                                 std::vector<typQueryPhraseOper> operators_, HWND owner_)
    : operators(std::move(operators_)), context(context_), kind(kind_), op(operators.front()), owner(owner_),
      group(group_), field(field_)
{
}

CSearchProperty::~CSearchProperty() = default;

void CSearchProperty::SetOperator(typQueryPhraseOper oper)
{
    op = oper;
    Normalize();
}

std::string CSearchProperty::DisplayName() const
{
    std::string name = field ? field->GetName() : std::string();
    if (Tag() == kFileSizeTag)
        name += std::string(" ") + SearchString(IDS_SEARCH_BYTES_SUFFIX);
    else if (Tag() == kDurationTag)
        name += std::string(" ") + SearchString(IDS_SEARCH_MINUTES_SUFFIX);
    return name;
}

std::string CSearchProperty::OperatorText(typQueryPhraseOper oper) const
{
    if (kind == kSearchDate && oper == QP_LESS_EQUAL)
        return SearchString(IDS_SEARCH_DATE_BEFORE);
    if (kind == kSearchDate && oper == QP_GREATER_EQUAL)
        return SearchString(IDS_SEARCH_DATE_AFTER);
    return SearchString(IDS_SEARCH_LIST_SEPARATOR + UINT(oper));
}

std::string CSearchProperty::FieldName() const
{
    if (!field)
        return "0";
    return IntText(static_cast<std::uint32_t>(field->fieldId & 0xFFFFFFFFu));
}

// ---- integer ----

CIntSearchProperty::CIntSearchProperty(CDataManagerContext* context, int group, const MetadataField* field, HWND owner)
    : CSearchProperty(context, kSearchInt, group, field, kNumberOperators, owner)
{
    Normalize();
}

bool CIntSearchProperty::AddToPhrase(CDBQueryPhraseRec& phrase) const
{
    // A rating at most n would find unrated pictures (rating 0) too; users mean rated ones.
    if (Tag() == kRatingTag && (op == QP_LESS || op == QP_LESS_EQUAL) && value1 > 0) {
        if (value1 == 1) {
            phrase.Set(FieldName().c_str(), QP_EQUAL, op == QP_LESS ? "0" : "1");
        } else {
            phrase.Set(FieldName().c_str(), QP_BETWEEN, "1");
            phrase.AppendValue(IntText(op == QP_LESS ? value1 - 1 : value1).c_str());
        }
        return true;
    }
    phrase.Set(FieldName().c_str(), op, IntText(value1).c_str());
    if (op == QP_BETWEEN)
        phrase.AppendValue(IntText(value2).c_str());
    return true;
}

void CIntSearchProperty::Normalize()
{
    if (op == QP_BETWEEN && value2 < value1)
        value2 = value1;
}

std::string CIntSearchProperty::GetValueText(bool second) const
{
    return IntText(second ? value2 : value1);
}

bool CIntSearchProperty::SetValueText(const std::string& text, bool second)
{
    if (!CheckNumber(owner, text))
        return false;
    // A number past the field's range is held at its end rather than wrapped round.
    const long long read = std::strtoll(text.c_str(), nullptr, 10);
    const auto value = static_cast<std::int32_t>(std::clamp<long long>(read, INT32_MIN, INT32_MAX));
    if (group == 2 && Tag() == kRatingTag && (read < 0 || read > 5)) {
        ResourceMessageBox(SearchModule(), IDS_SEARCH_BAD_RATING, MB_OK | MB_ICONINFORMATION, owner);
        return false;
    }
    return StoreValue(op, value, second, value1, value2);
}

// ---- floating point ----

CDoubleSearchProperty::CDoubleSearchProperty(CDataManagerContext* context, int group, const MetadataField* field,
                                             HWND owner)
    : CSearchProperty(context, kSearchDouble, group, field, kNumberOperators, owner)
{
    Normalize();
}

bool CDoubleSearchProperty::AddToPhrase(CDBQueryPhraseRec& phrase) const
{
    phrase.Set(FieldName().c_str(), op, FormatSearchDouble(value1).c_str());
    if (op == QP_BETWEEN)
        phrase.AppendValue(FormatSearchDouble(value2).c_str());
    return true;
}

void CDoubleSearchProperty::Normalize()
{
    if (op == QP_BETWEEN && value2 < value1)
        value2 = value1;
}

std::string CDoubleSearchProperty::GetValueText(bool second) const
{
    const double value = second ? value2 : value1;
    if (value == static_cast<double>(static_cast<std::int64_t>(value))) {
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
        return std::string(buffer, result.ptr);
    }
    return FormatSearchDouble(value);
}

bool CDoubleSearchProperty::SetValueText(const std::string& text, bool second)
{
    if (!CheckNumber(owner, text))
        return false;
    return StoreValue(op, ReadDouble(text), second, value1, value2);
}

// ---- boolean ----

CBooleanSearchProperty::CBooleanSearchProperty(CDataManagerContext* context, int group, const MetadataField* field,
                                               HWND owner)
    : CSearchProperty(context, kSearchBoolean, group, field, {QP_EQUAL, QP_NOT_EQUAL}, owner)
{
}

bool CBooleanSearchProperty::AddToPhrase(CDBQueryPhraseRec& phrase) const
{
    phrase.Set(FieldName().c_str(), op, "");
    return true;
}

std::string CBooleanSearchProperty::GetValueText(bool) const
{
    return SearchString(op == QP_EQUAL ? IDS_SEARCH_TRUE : IDS_SEARCH_FALSE);
}

// ---- date ----

CDateSearchProperty::CDateSearchProperty(CDataManagerContext* context, int group, const MetadataField* field,
                                         HWND owner)
    : CSearchProperty(context, kSearchDate, group, field, {QP_LESS_EQUAL, QP_GREATER_EQUAL, QP_BETWEEN}, owner)
{
    SYSTEMTIME today{};
    GetLocalTime(&today);
    today.wHour = today.wMinute = today.wSecond = today.wMilliseconds = 0;
    value1.time = today;
    value2.time = today;
    value2.time.wHour = 23;
    value2.time.wMinute = 59;
    value2.time.wSecond = 59;
    Normalize();
}

bool CDateSearchProperty::AddToPhrase(CDBQueryPhraseRec& phrase) const
{
    // "Before" a day is up to the end of its range, "after" from its start.
    DBFileTime first;
    DBFileTime second;
    if (op == QP_LESS_EQUAL) {
        first = DateToFileTime(value2);
    } else {
        first = DateToFileTime(value1);
        if (op == QP_BETWEEN)
            second = DateToFileTime(value2);
    }
    phrase.Set(FieldName().c_str(), op, "", &first, op == QP_BETWEEN ? &second : nullptr);
    return true;
}

void CDateSearchProperty::Normalize()
{
    if (op == QP_BETWEEN && value1.status == SearchDate::Valid && value2.status == SearchDate::Valid &&
        DateKey(value2.time) < DateKey(value1.time))
        value2 = value1;
}

std::string CDateSearchProperty::GetValueText(bool second) const
{
    const SearchDate& date = second ? value2 : value1;
    if (date.status == SearchDate::Null)
        return {};
    if (date.status == SearchDate::Invalid)
        return "Invalid DateTime";
    return FormatSearchDate(date.time);
}

// ---- text ----

CStringSearchProperty::CStringSearchProperty(CDataManagerContext* context, int group, const MetadataField* field,
                                             bool memo_, HWND owner)
    : CSearchProperty(context, kSearchText, group, field, {QP_EQUAL, QP_NOT_EQUAL, QP_ANY, QP_CONTAINS, QP_EXACT},
                      owner),
      memo(memo_)
{
}

bool CStringSearchProperty::AddToPhrase(CDBQueryPhraseRec& phrase) const
{
    if (op != QP_ANY) {
        phrase.Set(FieldName().c_str(), op, value1.c_str());
        return true;
    }
    phrase.Set(FieldName().c_str(), QP_ANY, "");
    for (const std::string& value : SplitAnyText(value1))
        phrase.AppendValue(value.c_str());
    return true;
}

std::string CStringSearchProperty::GetValueText(bool) const
{
    return value1;
}

// ---- lookup list ----

CListSearchProperty::CListSearchProperty(CDataManagerContext* context, int group, const MetadataField* field,
                                         bool multiValued, HWND owner)
    : CSearchProperty(context, multiValued ? kSearchMultiList : kSearchList, group, field,
                      multiValued ? std::vector<typQueryPhraseOper>{QP_ANY, QP_ALL}
                                  : std::vector<typQueryPhraseOper>{QP_ANY},
                      owner),
      lookupListId(field ? field->lookupListId : 0)
{
}

bool CListSearchProperty::AddToPhrase(CDBQueryPhraseRec& phrase) const
{
    phrase.Set(FieldName().c_str(), op, "");
    for (std::uint32_t item : items)
        phrase.AppendValue(IntText(item).c_str());
    return true;
}

std::string CListSearchProperty::GetValueText(bool) const
{
    std::string text;
    CDBFSAccess* access = context ? context->GetDBFSAccess() : nullptr;
    for (std::uint32_t item : items) {
        CDBLookupListItemRec rec;
        if (!access || !access->GetLookupListItemInfo(item, &rec))
            continue;
        if (!text.empty())
            text += std::string(SearchString(IDS_SEARCH_LIST_SEPARATOR)) + " ";
        text += rec.key;
    }
    return text;
}

// ---- rational ----

CRationalSearchProperty::CRationalSearchProperty(CDataManagerContext* context, int group, const MetadataField* field,
                                                 HWND owner)
    : CSearchProperty(context, kSearchRational, group, field, kNumberOperators, owner)
{
    Normalize();
}

bool CRationalSearchProperty::AddToPhrase(CDBQueryPhraseRec& phrase) const
{
    if (value1.denominator == 0)
        return false;
    phrase.Set(FieldName().c_str(), op, FormatSearchDouble(RationalValue(value1)).c_str());
    if (op == QP_BETWEEN) {
        if (value2.denominator == 0)
            return false;
        phrase.AppendValue(FormatSearchDouble(RationalValue(value2)).c_str());
    }
    return true;
}

void CRationalSearchProperty::Normalize()
{
    if (op == QP_BETWEEN && value1.denominator != 0 && value2.denominator != 0 &&
        RationalValue(value2) < RationalValue(value1))
        value2 = value1;
}

std::string CRationalSearchProperty::GetValueText(bool second) const
{
    const Rational& r = second ? value2 : value1;
    if (r.denominator == 0)
        return {};
    return IntText(r.numerator) + "/" + IntText(r.denominator);
}

bool CRationalSearchProperty::GetRational(bool second, std::int32_t* numerator, std::int32_t* denominator) const
{
    const Rational& r = second ? value2 : value1;
    const bool set = r.denominator != 0;
    *numerator = set ? r.numerator : 0;
    *denominator = set ? r.denominator : 0;
    return set;
}

void CRationalSearchProperty::SetRational(bool second, std::int32_t numerator, std::int32_t denominator)
{
    (second ? value2 : value1) = Rational{numerator, denominator};
}

std::unique_ptr<CSearchProperty> MakeSearchProperty(CDataManagerContext* context, int group,
                                                    const MetadataField* field)
{
    if (!field)
        return nullptr;
    switch (field->dataType) {
    case 0: return std::make_unique<CIntSearchProperty>(context, group, field);
    case 2: return std::make_unique<CDoubleSearchProperty>(context, group, field);
    case 3: return std::make_unique<CBooleanSearchProperty>(context, group, field);
    case 4: return std::make_unique<CDateSearchProperty>(context, group, field);
    case 5:
    case 6: return std::make_unique<CStringSearchProperty>(context, group, field, field->dataType == 6);
    case 8:
    case 9: return std::make_unique<CListSearchProperty>(context, group, field, field->dataType == 9);
    case 10: return std::make_unique<CRationalSearchProperty>(context, group, field);
    default: return nullptr;
    }
}
