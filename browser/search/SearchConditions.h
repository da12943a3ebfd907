#pragma once
// The typed conditions of the advanced search: one metadata field tested with an operator
// against one or two values. Each class knows its operators, turns typed-in text into values,
// gives the texts the condition list shows and writes itself as one query phrase.
//
// Numbers in phrases are written with the C locale so the catalogue reads them the same under
// any user locale.
//
// Threads: user-interface thread only.

#include "catalogue/operations/search/Search.h"
#include "core/MetadataValue.h"
#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDataManagerContext;
class CDBQueryPhraseRec;

enum : UINT {
    IDS_SEARCH_UNSET = 1211,
    IDS_SEARCH_AND = 1221,
    IDS_SEARCH_TRUE = 1222,
    IDS_SEARCH_FALSE = 1223,
    IDS_SEARCH_LIST_SEPARATOR = 1224,
    IDS_SEARCH_ALREADY_USED = 1236,
    IDS_SEARCH_DATE_BEFORE = 1327,
    IDS_SEARCH_DATE_AFTER = 1328,
    IDS_SEARCH_BYTES_SUFFIX = 1344,
    IDS_SEARCH_MINUTES_SUFFIX = 1345,
    IDS_SEARCH_BAD_RATING = 1370,
    IDS_SEARCH_NOT_A_NUMBER = 1371,
};

// Data type codes of a condition (the field's type; a memo field is a text condition).
enum : int {
    kSearchInt = 0,
    kSearchDouble = 2,
    kSearchBoolean = 3,
    kSearchDate = 4,
    kSearchText = 5,
    kSearchList = 8,
    kSearchMultiList = 9,
    kSearchRational = 10,
};

inline constexpr int kRatingTag = 21;
inline constexpr int kFileSizeTag = 8;
inline constexpr int kDurationTag = 143;

class CSearchProperty {
public:
    CSearchProperty(CDataManagerContext* context, int kind, int group, const MetadataField* field,
                    std::vector<typQueryPhraseOper> operators, HWND owner);
    virtual ~CSearchProperty();
    CSearchProperty(const CSearchProperty&) = delete;
    CSearchProperty& operator=(const CSearchProperty&) = delete;

    // True when a phrase was written; the caller discards the phrase otherwise.
    virtual bool AddToPhrase(CDBQueryPhraseRec& phrase) const = 0;
    // Keeps a Between range in order; called after every change of the operator.
    virtual void Normalize() {}
    // The first or second value as the list shows it; empty when unset.
    virtual std::string GetValueText(bool second) const = 0;

    void SetOperator(typQueryPhraseOper oper);
    // The field's name, with the unit of the file size and duration fields.
    std::string DisplayName() const;
    // The operator's text in the row; a boolean condition always reads "is" and shows its
    // operator as the value.
    std::string OperatorText() const { return OperatorText(kind == kSearchBoolean ? QP_EQUAL : op); }
    // The text of an operator in the drop-down of operators.
    std::string OperatorText(typQueryPhraseOper oper) const;

    const std::vector<typQueryPhraseOper> operators;
    CDataManagerContext* const context;
    const int kind;
    typQueryPhraseOper op;
    HWND owner;
    const int group;
    const MetadataField* const field;

protected:
    // The low 32 bits of the field's catalogue id in decimal, "0" without a field.
    std::string FieldName() const;
    int Tag() const { return field ? field->tag : -1; }
};

class CIntSearchProperty : public CSearchProperty {
public:
    CIntSearchProperty(CDataManagerContext* context, int group, const MetadataField* field, HWND owner = nullptr);
    bool AddToPhrase(CDBQueryPhraseRec& phrase) const override;
    void Normalize() override;
    std::string GetValueText(bool second) const override;
    // False (with a message for a text that is no number or a bad rating) when refused.
    bool SetValueText(const std::string& text, bool second);

    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
};

class CDoubleSearchProperty : public CSearchProperty {
public:
    CDoubleSearchProperty(CDataManagerContext* context, int group, const MetadataField* field, HWND owner = nullptr);
    bool AddToPhrase(CDBQueryPhraseRec& phrase) const override;
    void Normalize() override;
    std::string GetValueText(bool second) const override;
    bool SetValueText(const std::string& text, bool second);

    double value1 = 0;
    double value2 = 0;
};

// Is means true, IsNot false; there are no values.
class CBooleanSearchProperty : public CSearchProperty {
public:
    CBooleanSearchProperty(CDataManagerContext* context, int group, const MetadataField* field, HWND owner = nullptr);
    bool AddToPhrase(CDBQueryPhraseRec& phrase) const override;
    std::string GetValueText(bool second) const override;
};

// A local date and time with its state, as the time range dialog exchanges it.
struct SearchDate {
    enum Status { Valid, Invalid, Null };
    SYSTEMTIME time{};
    Status status = Valid;
};

class CDateSearchProperty : public CSearchProperty {
public:
    // The values start as today from 00:00:00 to 23:59:59.
    CDateSearchProperty(CDataManagerContext* context, int group, const MetadataField* field, HWND owner = nullptr);
    bool AddToPhrase(CDBQueryPhraseRec& phrase) const override;
    void Normalize() override;
    std::string GetValueText(bool second) const override;

    SearchDate value1;
    SearchDate value2;
};

class CStringSearchProperty : public CSearchProperty {
public:
    CStringSearchProperty(CDataManagerContext* context, int group, const MetadataField* field, bool memo,
                          HWND owner = nullptr);
    bool AddToPhrase(CDBQueryPhraseRec& phrase) const override;
    std::string GetValueText(bool second) const override;

    std::string value1;
    const bool memo;
};

class CListSearchProperty : public CSearchProperty {
public:
    CListSearchProperty(CDataManagerContext* context, int group, const MetadataField* field, bool multiValued,
                        HWND owner = nullptr);
    bool AddToPhrase(CDBQueryPhraseRec& phrase) const override;
    std::string GetValueText(bool second) const override;

    std::vector<std::uint32_t> items;
    const std::int64_t lookupListId;
};

class CRationalSearchProperty : public CSearchProperty {
public:
    CRationalSearchProperty(CDataManagerContext* context, int group, const MetadataField* field, HWND owner = nullptr);
    bool AddToPhrase(CDBQueryPhraseRec& phrase) const override;
    void Normalize() override;
    std::string GetValueText(bool second) const override;
    // 0/0 and false when the value's denominator is 0.
    bool GetRational(bool second, std::int32_t* numerator, std::int32_t* denominator) const;
    void SetRational(bool second, std::int32_t numerator, std::int32_t denominator);

    Rational value1;
    Rational value2;
};

// The condition for the field's data type; null for a type no condition tests.
std::unique_ptr<CSearchProperty> MakeSearchProperty(CDataManagerContext* context, int group,
                                                    const MetadataField* field);

// A text condition's Any value split into words: space, ";" and "," separate; a double quote
// starts a phrase that runs to the next one.
std::vector<std::string> SplitAnyText(const std::string& text);
// "%lf" and "%d/%m/%Y"-style texts independent of the user's locale.
std::string FormatSearchDouble(double value);
std::string FormatSearchDate(const SYSTEMTIME& st);
