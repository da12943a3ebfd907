#pragma once
// xBase expressions: a parser from the text to a tree checked against a table's columns, and an
// evaluator of the tree against one record's bytes. Index keys and filters are built from these,
// and so are the queries and sort orders of relations.
//
// Known: column names, and ALIAS->COLUMN of another table open on the same engine instance; text
// literals in double or single quotes; numbers; + on texts (joining) and on numbers; the
// comparisons = <> # < <= > >= and $ (contained in); .NOT. (or !), .AND., .OR. and parentheses;
// the functions DELETED, UPPER, TRIM, LEFT, PADR, STR, STRZERO, DATETIME (seven numbers), DTOS,
// SUBSTR and IIF; and the calculations registered on the engine instance, called as NAME().
//
// Character comparisons run over the right operand's length, as xBase's do when exact comparison
// is off: "ABCD" = "AB" holds, and a right operand longer than the left is compared with the left
// padded with blanks. Callers that want whole values pad the right side to the column's width.
//
// Calls of built-in functions and sums whose operands are all constants are worked out once, when
// parsed. A character expression has a width known when parsed (the width of its key). Outside text is
// parsed with bounds (kMaxExprLength bytes, kMaxExprDepth nested levels), so that no text can
// exhaust the stack; evaluation only reads records.
//
// An Expr that names only its own table's columns is immutable after parsing and may be shared
// between threads; one that names other tables or calculations reads their current records and
// belongs to the thread of their engine instance.

#include "platform/xbase/Format.h"

#include <memory>
#include <string>
#include <vector>

namespace xbase {

class Data;

constexpr std::size_t kMaxExprLength = 65536;
constexpr int kMaxExprDepth = 64;

enum class ValueType { Char, Number, Date, DateTime, Logical };

struct Value {
    ValueType type = ValueType::Char;
    std::string text;  // Char
    double number = 0; // Number; Date as a Julian day; DateTime as a Julian day and its fraction
    bool logical = false;
};

// Why a text was refused: one of the e4... expression codes, and a sentence with the position.
struct ExprError {
    int code = 0;
    std::string text;
};

class Expr {
public:
    ~Expr();
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;

    // Index keys and filters: columns of the layout only. e4unrecFunction for a function that is
    // not built in, e4expr for any other text that is refused.
    static int parse(const std::string& source, const TableLayout& layout, std::unique_ptr<Expr>& out);
    // Queries, sort orders and calculations on an open table: other tables by alias, memo
    // columns and the instance's calculations too. The specific e4... code, and its text in error.
    static int parse(const std::string& source, Data& table, std::unique_ptr<Expr>& out, ExprError* error);

    ValueType type() const;
    unsigned width() const; // of a character result
    const std::string& source() const { return source_; }
    Data* table() const { return table_; } // the table parsed against (null for layout-only)
    // record: the record's bytes in the layout the expression was parsed against.
    void evaluate(const char* record, Value& out) const;
    // Against the current record buffer of the table it was parsed on.
    void evaluate(Value& out) const;

    // The terms of the top-level .AND. chain that compare a column of the own table with a constant
    // (the column on the left: "5 < N" comes as N > 5), and whether .NOT. DELETED() is one of them:
    // what a tag's key range can answer.
    struct ColumnTerm {
        std::string column; // the column's name as stored
        int compare = 0;    // '=', '#' (not equal), '<', 'l' (<=), '>', 'g' (>=), 'o' (= any of)
        Value constant;
        std::vector<Value> anyOf; // 'o': the constants of (C = a).OR.(C = b)...
    };
    void columnTerms(std::vector<ColumnTerm>& out, bool& notDeleted) const;
    // Whether the expression reads memo columns (which only the current record buffer has).
    bool readsMemo() const;

    struct Node;

private:
    Expr() = default;
    std::string source_;
    Data* table_ = nullptr;
    std::unique_ptr<Node> root_;
};

// A calculation registered on an engine instance: its expression, evaluated against the current
// record of the table it was parsed on. Expressions that call it share it, so replacing or
// removing the registration leaves them working.
struct Calculation {
    std::string name;
    std::unique_ptr<Expr> expr;
};

// The Julian day and fraction of a '7' column's eight bytes (0 for a blank value).
double DateTimeNumber(const char* bytes);

} // namespace xbase
