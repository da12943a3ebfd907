#pragma once
// xBase expressions: a parser from the text to a tree checked against a table's columns, and an
// evaluator of the tree against one record's bytes. Index keys and filters are built from these;
// queries and relations add their operators here.
//
// Known: column names; text literals in double or single quotes; numbers; + on texts (joining)
// and on numbers; .NOT., .AND., .OR.; the functions UPPER, LEFT, STRZERO, STR and DELETED. A
// character expression has a width known when parsed (the width of its key).
// An Expr is immutable after parsing and may be shared between threads.

#include "platform/xbase/Format.h"

#include <memory>
#include <string>

namespace xbase {

enum class ValueType { Char, Number, Date, DateTime, Logical };

struct Value {
    ValueType type = ValueType::Char;
    std::string text;  // Char
    double number = 0; // Number; Date as a Julian day; DateTime as a Julian day and its fraction
    bool logical = false;
};

class Expr {
public:
    ~Expr();
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;

    // e4expr for text that is not an expression, names no column of the layout, or mixes types.
    static int parse(const std::string& source, const TableLayout& layout, std::unique_ptr<Expr>& out);

    ValueType type() const;
    unsigned width() const; // of a character result
    const std::string& source() const { return source_; }
    // record: the record's bytes in the layout the expression was parsed against.
    void evaluate(const char* record, Value& out) const;

    struct Node;

private:
    Expr() = default;
    std::string source_;
    std::unique_ptr<Node> root_;
};

// The Julian day and fraction of a '7' column's eight bytes (0 for a blank value).
double DateTimeNumber(const char* bytes);

} // namespace xbase
