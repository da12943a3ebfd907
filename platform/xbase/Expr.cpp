#include "platform/xbase/Expr.h"

#include "platform/xbase/Data.h"
#include "platform/xbase/XBase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <strings.h>
#include <vector>

namespace xbase {

enum class Op {
    Column,  // of the record given to evaluate
    Foreign, // of another table's current record
    Memo,    // a memo of the parse table's current record
    Text,
    Number,
    Constant, // a call or sum of constants, worked out when parsed
    Join,
    Add,
    Not,
    And,
    Or,
    Compare,
    Contains,
    Upper,
    Trim,
    Left,
    Padr,
    StrZero,
    Str,
    DateTime,
    Deleted,
    Dtos,
    Substr,
    Iif,
    Calc
};

struct Expr::Node {
    Op op;
    ValueType type = ValueType::Char;
    unsigned width = 0;
    int compare = 0;     // Op::Compare: '=', '#', '<', 'l', '>', 'g'
    ColumnLayout column; // Op::Column, Op::Foreign, Op::Memo
    Data* table = nullptr;
    Field* field = nullptr;            // Op::Memo
    Value constant;                    // Op::Text, Op::Number, Op::Constant; the decimals of Str and StrZero
    std::shared_ptr<Calculation> calc; // Op::Calc
    std::vector<std::unique_ptr<Node>> args;
};

namespace {

using NodePtr = std::unique_ptr<Expr::Node>;

NodePtr MakeNode(Op op, ValueType type, unsigned width = 0)
{
    auto n = std::make_unique<Expr::Node>();
    n->op = op;
    n->type = type;
    n->width = width;
    return n;
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The type of a column's value in expressions; false for columns that give none.
bool ColumnType(const ColumnLayout& c, bool memoAllowed, ValueType& type)
{
    switch (c.diskType) {
    case 'C':
        type = ValueType::Char;
        return true;
    case 'I':
    case 'B':
    case 'N':
    case 'F':
    case 'Y':
        type = ValueType::Number;
        return true;
    case 'D':
        type = ValueType::Date;
        return true;
    case 'T':
        type = ValueType::DateTime;
        return true;
    case 'L':
        type = ValueType::Logical;
        return true;
    case 'M':
        type = ValueType::Char;
        return memoAllowed;
    default:
        return false;
    }
}

void Eval(const Expr::Node& n, const char* record, Value& out);

bool IsConstant(const Expr::Node& n) { return n.op == Op::Text || n.op == Op::Number || n.op == Op::Constant; }

// A built-in function or a sum whose operands are all constants gives the same value for every
// record (DATETIME of seven numbers, UPPER of a word): it is worked out once, when parsed.
NodePtr Fold(NodePtr n)
{
    static const Op kPure[] = {Op::Upper,  Op::Trim, Op::Left, Op::Padr, Op::StrZero, Op::Str,
                               Op::DateTime, Op::Dtos, Op::Substr, Op::Iif, Op::Join, Op::Add};
    if (std::find(std::begin(kPure), std::end(kPure), n->op) == std::end(kPure))
        return n;
    for (const auto& a : n->args)
        if (!IsConstant(*a))
            return n;
    NodePtr folded = MakeNode(Op::Constant, n->type, n->width);
    Eval(*n, nullptr, folded->constant);
    return folded;
}

class Parser {
public:
    Parser(const std::string& text, const TableLayout& layout, Data* table) : s_(text), layout_(layout), table_(table)
    {
    }

    NodePtr parseAll()
    {
        if (s_.size() > kMaxExprLength)
            return fail(e4exprLimit, "the expression is longer than allowed");
        NodePtr n = parseOr();
        if (!n)
            return nullptr;
        skipBlanks();
        if (pos_ != s_.size())
            return fail(e4expr, "unexpected text");
        return n;
    }

    ExprError error;

private:
    // Counts one nesting level for as long as it lives.
    struct Level {
        explicit Level(Parser& p) : parser(p) { ++parser.depth_; }
        ~Level() { --parser.depth_; }
        bool tooDeep() const { return parser.depth_ > kMaxExprDepth; }
        Parser& parser;
    };

    NodePtr fail(int code, const char* what)
    {
        if (error.code == 0) {
            error.code = code;
            error.text = std::string(what) + " at position " + std::to_string(pos_ + 1);
        }
        return nullptr;
    }

    void skipBlanks()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
            ++pos_;
    }

    bool take(const char* word)
    {
        skipBlanks();
        std::size_t n = std::strlen(word);
        if (s_.size() - pos_ < n || strncasecmp(s_.data() + pos_, word, n) != 0)
            return false;
        pos_ += n;
        return true;
    }

    // .OR. and .AND. chains become one node each, so that a long list of alternatives does not
    // make a deep tree.
    NodePtr chain(Op op, const char* word, NodePtr (Parser::*next)())
    {
        NodePtr left = (this->*next)();
        if (!left || !take(word))
            return left;
        NodePtr n = MakeNode(op, ValueType::Logical);
        n->args.push_back(std::move(left));
        do {
            NodePtr right = (this->*next)();
            if (!right)
                return nullptr;
            n->args.push_back(std::move(right));
        } while (take(word));
        for (const auto& a : n->args)
            if (a->type != ValueType::Logical)
                return fail(e4typeSub, op == Op::And ? ".AND. needs logical operands" : ".OR. needs logical operands");
        return n;
    }

    NodePtr parseOr() { return chain(Op::Or, ".OR.", &Parser::parseAnd); }
    NodePtr parseAnd() { return chain(Op::And, ".AND.", &Parser::parseNot); }

    NodePtr parseNot()
    {
        if (take(".NOT.") || take("!")) {
            Level level(*this);
            if (level.tooDeep())
                return fail(e4exprLimit, "the expression is nested too deeply");
            NodePtr inner = parseNot();
            if (!inner)
                return nullptr;
            if (inner->type != ValueType::Logical)
                return fail(e4typeSub, ".NOT. needs a logical operand");
            NodePtr n = MakeNode(Op::Not, ValueType::Logical);
            n->args.push_back(std::move(inner));
            return n;
        }
        return parseCompare();
    }

    int compareOperator()
    {
        static const struct {
            const char* text;
            int code;
        } kOps[] = {{"<>", '#'}, {"<=", 'l'}, {">=", 'g'}, {"#", '#'}, {"<", '<'}, {">", '>'}, {"=", '='}, {"$", '$'}};
        for (const auto& o : kOps)
            if (take(o.text))
                return o.code;
        return 0;
    }

    static bool Comparable(ValueType a, ValueType b)
    {
        auto dated = [](ValueType t) { return t == ValueType::Date || t == ValueType::DateTime; };
        return a == b || (dated(a) && dated(b));
    }

    NodePtr parseCompare()
    {
        NodePtr left = parseSum();
        if (!left)
            return nullptr;
        int op = compareOperator();
        if (op == 0)
            return left;
        NodePtr right = parseSum();
        if (!right)
            return nullptr;
        if (op == '$') {
            if (left->type != ValueType::Char || right->type != ValueType::Char)
                return fail(e4typeSub, "$ needs two texts");
        } else if (!Comparable(left->type, right->type)) {
            return fail(e4typeSub, "the two sides of a comparison differ in type");
        } else if (left->type == ValueType::Logical && op != '=' && op != '#') {
            return fail(e4typeSub, "logical values are only compared for equality");
        }
        NodePtr n = MakeNode(op == '$' ? Op::Contains : Op::Compare, ValueType::Logical);
        n->compare = op;
        n->args.push_back(std::move(left));
        n->args.push_back(std::move(right));
        return n;
    }

    NodePtr parseSum()
    {
        NodePtr left = parsePrimary();
        if (!left || !take("+"))
            return left;
        if (left->type != ValueType::Char && left->type != ValueType::Number)
            return fail(e4typeSub, "+ needs texts or numbers");
        NodePtr n = MakeNode(left->type == ValueType::Char ? Op::Join : Op::Add, left->type, left->width);
        n->args.push_back(std::move(left));
        do {
            NodePtr right = parsePrimary();
            if (!right)
                return nullptr;
            if (right->type != n->type)
                return fail(e4typeSub, "+ joins values of different types");
            n->width += right->width;
            n->args.push_back(std::move(right));
        } while (take("+"));
        return Fold(std::move(n));
    }

    bool readArgs(std::vector<NodePtr>& args)
    {
        if (!take("("))
            return false;
        if (take(")"))
            return true;
        do {
            NodePtr a = parseOr();
            if (!a)
                return false;
            args.push_back(std::move(a));
        } while (take(","));
        if (!take(")")) {
            fail(e4rightMissing, "a closing parenthesis is missing");
            return false;
        }
        return true;
    }

    // A width argument must be a literal so that the key width is known before any record.
    bool literalCount(const NodePtr& n, unsigned limit, unsigned& out)
    {
        if (n->op != Op::Number || n->constant.number < 0 || n->constant.number > limit ||
            n->constant.number != std::floor(n->constant.number)) {
            fail(e4argCount, "a width must be a whole number written out");
            return false;
        }
        out = static_cast<unsigned>(n->constant.number);
        return true;
    }

    static bool Is(const std::string& name, const char* builtIn) { return strcasecmp(name.c_str(), builtIn) == 0; }

    NodePtr call(const std::string& name)
    {
        std::size_t start = pos_;
        std::vector<NodePtr> args;
        if (!readArgs(args))
            return nullptr;
        auto typed = [&](std::size_t count, ValueType t0) {
            return args.size() == count && (count == 0 || args[0]->type == t0);
        };
        NodePtr n;
        unsigned width = 0;
        if (Is(name, "DELETED")) {
            if (!args.empty())
                return fail(e4argCount, "DELETED takes no arguments");
            n = MakeNode(Op::Deleted, ValueType::Logical);
        } else if (Is(name, "UPPER") || Is(name, "TRIM")) {
            if (!typed(1, ValueType::Char))
                return fail(e4argCount, "UPPER and TRIM take one text");
            n = MakeNode(Is(name, "UPPER") ? Op::Upper : Op::Trim, ValueType::Char, args[0]->width);
        } else if (Is(name, "LEFT") || Is(name, "PADR")) {
            if (!typed(2, ValueType::Char))
                return fail(e4argCount, "LEFT and PADR take a text and a width");
            if (!literalCount(args[1], 65535, width))
                return nullptr;
            bool left = Is(name, "LEFT");
            n = MakeNode(left ? Op::Left : Op::Padr, ValueType::Char, left ? std::min(width, args[0]->width) : width);
        } else if (Is(name, "STRZERO") || Is(name, "STR")) {
            if (args.empty() || args.size() > 3 || args[0]->type != ValueType::Number)
                return fail(e4argCount, "STR and STRZERO take a number, a width and decimals");
            unsigned decimals = 0;
            width = 10;
            if (args.size() >= 2 && !literalCount(args[1], 255, width))
                return nullptr;
            if (args.size() == 3 && !literalCount(args[2], 18, decimals))
                return nullptr;
            n = MakeNode(Is(name, "STR") ? Op::Str : Op::StrZero, ValueType::Char, width);
            n->constant.number = decimals;
        } else if (Is(name, "DATETIME")) {
            if (args.size() != 7)
                return fail(e4argCount, "DATETIME takes seven numbers");
            for (const auto& a : args)
                if (a->type != ValueType::Number)
                    return fail(e4typeSub, "DATETIME takes seven numbers");
            n = MakeNode(Op::DateTime, ValueType::DateTime);
        } else if (Is(name, "DTOS") || Is(name, "SUBSTR") || Is(name, "IIF")) {
            if (!(n = keyFunction(name, args)))
                return nullptr;
        } else if (auto calc = calculation(name)) {
            if (!args.empty())
                return fail(e4argCount, "a calculation takes no arguments");
            n = MakeNode(Op::Calc, calc->expr->type(), calc->expr->width());
            n->calc = std::move(calc);
            n->table = table_;
        } else {
            pos_ = start;
            return fail(e4unrecFunction, "unknown function");
        }
        n->args = std::move(args);
        return Fold(std::move(n));
    }

    // DTOS(date): "YYYYMMDD" (blanks for an empty date). SUBSTR(text, start[, count]): start and
    // count written out, so that the width is known. IIF(condition, a, b) of two values of one
    // type (of the wider width).
    NodePtr keyFunction(const std::string& name, const std::vector<NodePtr>& args)
    {
        auto dated = [](ValueType t) { return t == ValueType::Date || t == ValueType::DateTime; };
        if (Is(name, "DTOS")) {
            if (args.size() != 1 || !dated(args[0]->type))
                return fail(e4argCount, "DTOS takes a date");
            return MakeNode(Op::Dtos, ValueType::Char, 8);
        }
        if (Is(name, "SUBSTR")) {
            if (args.size() < 2 || args.size() > 3 || args[0]->type != ValueType::Char)
                return fail(e4argCount, "SUBSTR takes a text, a start and a length");
            unsigned start = 0, count = 65535;
            if (!literalCount(args[1], 65535, start) || (args.size() == 3 && !literalCount(args[2], 65535, count)))
                return nullptr;
            if (start < 1)
                return fail(e4argCount, "SUBSTR starts at 1");
            unsigned rest = args[0]->width >= start ? args[0]->width - start + 1 : 0;
            NodePtr n = MakeNode(Op::Substr, ValueType::Char, std::min(count, rest));
            n->constant.number = start;
            return n;
        }
        if (args.size() != 3 || args[0]->type != ValueType::Logical)
            return fail(e4argCount, "IIF takes a condition and two values");
        if (args[1]->type != args[2]->type)
            return fail(e4typeSub, "the two values of IIF differ in type");
        return MakeNode(Op::Iif, args[1]->type, std::max(args[1]->width, args[2]->width));
    }

    std::shared_ptr<Calculation> calculation(const std::string& name) const
    {
        if (!table_)
            return nullptr;
        for (const auto& c : table_->code().state()->calcs)
            if (strcasecmp(c->name.c_str(), name.c_str()) == 0)
                return c;
        return nullptr;
    }

    NodePtr parsePrimary()
    {
        Level level(*this);
        if (level.tooDeep())
            return fail(e4exprLimit, "the expression is nested too deeply");
        skipBlanks();
        if (pos_ >= s_.size())
            return fail(e4expr, "a value is missing");
        char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            NodePtr n = parseOr();
            if (!n)
                return nullptr;
            return take(")") ? std::move(n) : fail(e4rightMissing, "a closing parenthesis is missing");
        }
        if (c == '"' || c == '\'')
            return text(c);
        if ((c >= '0' && c <= '9') || c == '-' ||
            (c == '.' && pos_ + 1 < s_.size() && s_[pos_ + 1] >= '0' && s_[pos_ + 1] <= '9'))
            return number();
        std::size_t start = pos_;
        while (pos_ < s_.size() && IsNameChar(s_[pos_]))
            ++pos_;
        if (start == pos_)
            return fail(e4expr, "a value is missing");
        std::string name = s_.substr(start, pos_ - start);
        if (take("->")) {
            skipBlanks();
            std::size_t columnStart = pos_;
            while (pos_ < s_.size() && IsNameChar(s_[pos_]))
                ++pos_;
            std::string columnName = s_.substr(columnStart, pos_ - columnStart);
            Data* other = aliased(name);
            if (!other) {
                pos_ = start;
                return fail(e4unrecValue, "no open table has this alias");
            }
            return column(columnName, other, start);
        }
        skipBlanks();
        if (pos_ < s_.size() && s_[pos_] == '(')
            return call(name);
        return column(name, table_, start);
    }

    NodePtr text(char quote)
    {
        std::size_t end = s_.find(quote, pos_ + 1);
        if (end == std::string::npos)
            return fail(e4expr, "a text is not closed");
        NodePtr n = MakeNode(Op::Text, ValueType::Char, static_cast<unsigned>(end - pos_ - 1));
        n->constant.text = s_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        return n;
    }

    NodePtr number()
    {
        double v = 0;
        auto [end, ec] = std::from_chars(s_.data() + pos_, s_.data() + s_.size(), v);
        if (ec != std::errc() || !std::isfinite(v))
            return fail(e4expr, "a number is not written right");
        pos_ = static_cast<std::size_t>(end - s_.data());
        NodePtr n = MakeNode(Op::Number, ValueType::Number);
        n->constant.type = ValueType::Number;
        n->constant.number = v;
        return n;
    }

    Data* aliased(const std::string& alias) const
    {
        if (!table_)
            return nullptr;
        if (strcasecmp(table_->alias().c_str(), alias.c_str()) == 0)
            return table_;
        for (Data* d : table_->code().state()->open)
            if (strcasecmp(d->alias().c_str(), alias.c_str()) == 0)
                return d;
        return nullptr;
    }

    NodePtr column(const std::string& name, Data* owner, std::size_t start)
    {
        const TableLayout& layout = owner ? owner->layout() : layout_;
        for (const auto& c : layout.columns) {
            if ((c.flags & kFieldSystem) || strcasecmp(c.name.c_str(), name.c_str()) != 0)
                continue;
            ValueType type;
            if (!ColumnType(c, table_ != nullptr, type)) {
                pos_ = start;
                return fail(e4typeSub, "this column gives no value here");
            }
            Op op = c.memo() ? Op::Memo : owner == table_ ? Op::Column : Op::Foreign;
            NodePtr n = MakeNode(op, type, c.memo() ? 10 : type == ValueType::Char ? c.width : 0);
            n->column = c;
            n->table = owner;
            if (c.memo())
                n->field = owner->field(c.name.c_str());
            return n;
        }
        pos_ = start;
        return fail(e4unrecValue, "no column of this name");
    }

    const std::string& s_;
    const TableLayout& layout_;
    Data* table_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

double ColumnNumber(const ColumnLayout& c, const char* p)
{
    switch (c.diskType) {
    case 'I':
        return static_cast<std::int32_t>(GetLE32(p));
    case 'B': {
        double v;
        std::memcpy(&v, p, 8);
        return std::isfinite(v) ? v : 0;
    }
    case 'Y': {
        std::int64_t v;
        std::memcpy(&v, p, 8);
        return static_cast<double>(v) / 10000.0;
    }
    default: {
        std::string text(p, c.width);
        std::size_t a = text.find_first_not_of(' ');
        if (a == std::string::npos)
            return 0;
        if (text[a] == '+')
            ++a;
        double v = 0;
        std::from_chars(text.data() + a, text.data() + text.size(), v);
        return v;
    }
    }
}

double DateNumber(const char* p)
{
    int y = 0, m = 0, d = 0;
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return 0;
        int digit = p[i] - '0';
        if (i < 4)
            y = y * 10 + digit;
        else if (i < 6)
            m = m * 10 + digit;
        else
            d = d * 10 + digit;
    }
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return 0;
    return static_cast<double>(JulianDay(y, m, d));
}

// xBase's fixed-width number text: right-aligned, rounded to the decimals, stars when too wide.
std::string NumberText(double v, unsigned width, unsigned decimals, bool zeros)
{
    char text[400];
    int n = 0;
    // Whole numbers without decimals (ids in compound keys, written for every key of every row)
    // are written as integers: the same digits as the C library's, without its formatting.
    if (decimals == 0 && std::isfinite(v) && std::fabs(v) < 1e15 && v == std::trunc(v)) {
        const auto result = std::to_chars(text, text + sizeof text, static_cast<long long>(v));
        n = static_cast<int>(result.ptr - text);
    } else {
        n = std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), std::isfinite(v) ? v : 0.0);
    }
    std::string s(text, std::min<std::size_t>(n > 0 ? static_cast<std::size_t>(n) : 0, sizeof text - 1));
    // A value that rounds to zero has no sign.
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    if (s.size() > width)
        return std::string(width, '*');
    std::string out(width, zeros ? '0' : ' ');
    bool negative = !s.empty() && s[0] == '-';
    if (zeros && negative) {
        out[0] = '-';
        s.erase(0, 1);
    }
    out.replace(width - s.size(), s.size(), s);
    return out;
}

// Over the right operand's length; a shorter left operand counts as padded with blanks.
int CompareText(const std::string& left, const std::string& right)
{
    for (std::size_t i = 0; i < right.size(); ++i) {
        auto l = static_cast<unsigned char>(i < left.size() ? left[i] : ' ');
        auto r = static_cast<unsigned char>(right[i]);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool Holds(int compare, int order)
{
    switch (compare) {
    case '=':
        return order == 0;
    case '#':
        return order != 0;
    case '<':
        return order < 0;
    case 'l':
        return order <= 0;
    case '>':
        return order > 0;
    default:
        return order >= 0;
    }
}

double DateTimeValue(const double f[7])
{
    for (int i = 0; i < 7; ++i)
        if (f[i] != std::floor(f[i]))
            return 0;
    if (f[0] < 1 || f[0] > 9999 || f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > 31 || f[3] < 0 || f[3] > 23 ||
        f[4] < 0 || f[4] > 59 || f[5] < 0 || f[5] > 59 || f[6] < 0 || f[6] > 999)
        return 0;
    int y = static_cast<int>(f[0]), m = static_cast<int>(f[1]), d = static_cast<int>(f[2]);
    int cy, cm, cd;
    FromJulianDay(JulianDay(y, m, d), cy, cm, cd);
    if (cy != y || cm != m || cd != d)
        return 0; // 31 February and the like
    double ms = ((f[3] * 60 + f[4]) * 60 + f[5]) * 1000 + f[6];
    return static_cast<double>(JulianDay(y, m, d)) + ms / 86400000.0;
}

void ReadColumn(const Expr::Node& n, const char* p, Value& out)
{
    switch (n.type) {
    case ValueType::Char:
        out.text.assign(p, n.column.width);
        break;
    case ValueType::Number:
        out.number = ColumnNumber(n.column, p);
        break;
    case ValueType::Date:
        out.number = DateNumber(p);
        break;
    case ValueType::DateTime:
        out.number = DateTimeNumber(p);
        break;
    case ValueType::Logical:
        out.logical = *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
        break;
    }
}

void EvalCompare(const Expr::Node& n, const char* record, Value& out)
{
    Value left, right;
    Eval(*n.args[0], record, left);
    Eval(*n.args[1], record, right);
    int order = 0;
    switch (left.type) {
    case ValueType::Char:
        order = CompareText(left.text, right.text);
        break;
    case ValueType::Logical:
        order = left.logical == right.logical ? 0 : 1;
        break;
    default:
        order = left.number < right.number ? -1 : left.number > right.number ? 1 : 0;
        break;
    }
    out.logical = Holds(n.compare, order);
}

// The text of a character column or memo where it lies, so that a test of it needs no copy; false
// for any other node.
bool TextInPlace(const Expr::Node& n, const char* record, std::string_view& out)
{
    switch (n.op) {
    case Op::Column:
    case Op::Foreign:
        if (n.type != ValueType::Char)
            return false;
        out = {(n.op == Op::Column ? record : n.table->record()) + n.column.offset, n.column.width};
        return true;
    case Op::Memo: {
        const std::string* memo = nullptr;
        out = n.field && n.field->memoValue(memo) == r4success && memo ? std::string_view(*memo) : std::string_view();
        return true;
    }
    default:
        return false;
    }
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether UPPER(text) holds word: the text is upper-cased as it is compared, byte by byte as UPPER
// does (ASCII letters only), never copied. Only the places where the word's first byte can start
// are compared further.
bool UpperHolds(std::string_view text, std::string_view word)
{
    if (word.empty() || word.size() > text.size())
        return false;
    const char first = word[0];
    const char lower = first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first;
    for (const char *p = text.data(), *end = p + (text.size() - word.size()) + 1; p != end; ++p) {
        if (*p != first && *p != lower)
            continue;
        std::size_t j = 1;
        while (j < word.size() && UpperAscii(p[j]) == word[j])
            ++j;
        if (j == word.size())
            return true;
    }
    return false;
}

bool TextHolds(const Expr::Node& b, const char* record, const std::string& word)
{
    std::string_view text;
    if (b.op == Op::Upper && TextInPlace(*b.args[0], record, text))
        return UpperHolds(text, word);
    if (TextInPlace(b, record, text))
        return !word.empty() && text.find(word) != std::string_view::npos;
    Value right;
    Eval(b, record, right);
    return !word.empty() && right.text.find(word) != std::string::npos;
}

// A $ B: B read where it lies when it is a column or memo, or UPPER of one (a word search tests
// every record's memo so); evaluated and copied otherwise.
void EvalContains(const Expr::Node& n, const char* record, Value& out)
{
    const Expr::Node& a = *n.args[0];
    if (IsConstant(a)) {
        out.logical = TextHolds(*n.args[1], record, a.constant.text);
        return;
    }
    Value left;
    Eval(a, record, left);
    out.logical = TextHolds(*n.args[1], record, left.text);
}

void EvalFunction(const Expr::Node& n, const char* record, Value& out)
{
    switch (n.op) {
    case Op::Upper:
        Eval(*n.args[0], record, out);
        for (char& ch : out.text)
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
        break;
    case Op::Trim: {
        Eval(*n.args[0], record, out);
        std::size_t end = out.text.find_last_not_of(' ');
        out.text.resize(end == std::string::npos ? 0 : end + 1);
        break;
    }
    case Op::Left:
    case Op::Padr:
        Eval(*n.args[0], record, out);
        out.text.resize(n.op == Op::Left ? std::min<std::size_t>(out.text.size(), n.width) : n.width, ' ');
        break;
    case Op::StrZero:
    case Op::Str: {
        Value v;
        Eval(*n.args[0], record, v);
        out.text = NumberText(v.number, n.width, static_cast<unsigned>(n.constant.number), n.op == Op::StrZero);
        break;
    }
    case Op::Dtos: {
        Value v;
        Eval(*n.args[0], record, v);
        int y = 0, m = 0, d = 0;
        if (v.number >= 1) {
            FromJulianDay(static_cast<std::int64_t>(v.number), y, m, d);
            char text[32];
            std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
            out.text.assign(text, 8);
        } else {
            out.text.assign(8, ' ');
        }
        break;
    }
    case Op::Substr: {
        Eval(*n.args[0], record, out);
        auto from = static_cast<std::size_t>(n.constant.number) - 1;
        out.text = from < out.text.size() ? out.text.substr(from, n.width) : std::string();
        break;
    }
    case Op::Iif: {
        Value condition;
        Eval(*n.args[0], record, condition);
        Eval(*n.args[condition.logical ? 1 : 2], record, out);
        break;
    }
    case Op::DateTime: {
        double f[7];
        Value v;
        for (int i = 0; i < 7; ++i) {
            Eval(*n.args[static_cast<std::size_t>(i)], record, v);
            f[i] = v.number;
        }
        out.number = DateTimeValue(f);
        break;
    }
    default:
        break;
    }
    out.type = n.type;
}

void Eval(const Expr::Node& n, const char* record, Value& out)
{
    out.type = n.type;
    switch (n.op) {
    case Op::Column:
        ReadColumn(n, record + n.column.offset, out);
        return;
    case Op::Foreign:
        ReadColumn(n, n.table->record() + n.column.offset, out);
        return;
    case Op::Memo: {
        const std::string* memo = nullptr;
        if (n.field && n.field->memoValue(memo) == r4success && memo)
            out.text = *memo;
        else
            out.text.clear();
        return;
    }
    case Op::Text:
    case Op::Number:
    case Op::Constant:
        out = n.constant;
        out.type = n.type;
        return;
    case Op::Join:
    case Op::Add: {
        Value part;
        Eval(*n.args[0], record, out);
        for (std::size_t i = 1; i < n.args.size(); ++i) {
            Eval(*n.args[i], record, part);
            if (n.op == Op::Join)
                out.text += part.text;
            else
                out.number += part.number;
        }
        out.type = n.type;
        return;
    }
    case Op::Not:
        Eval(*n.args[0], record, out);
        out.logical = !out.logical;
        return;
    case Op::And:
    case Op::Or: {
        // Stops at the first term that decides, as xBase does.
        bool stopOn = n.op == Op::Or;
        for (const auto& a : n.args) {
            Eval(*a, record, out);
            if (out.logical == stopOn)
                break;
        }
        out.type = ValueType::Logical;
        return;
    }
    case Op::Compare:
        EvalCompare(n, record, out);
        out.type = ValueType::Logical;
        return;
    case Op::Contains:
        EvalContains(n, record, out);
        out.type = ValueType::Logical;
        return;
    case Op::Deleted:
        out.logical = record[0] == '*';
        return;
    case Op::Calc:
        // A calculation on the same table reads the record given (a scan's bytes).
        if (n.calc->expr->table() == n.table)
            n.calc->expr->evaluate(record, out);
        else
            n.calc->expr->evaluate(out);
        return;
    default:
        EvalFunction(n, record, out);
        return;
    }
}

} // namespace

Expr::~Expr() = default;

int Expr::parse(const std::string& source, const TableLayout& layout, std::unique_ptr<Expr>& out)
{
    Parser parser(source, layout, nullptr);
    NodePtr root = parser.parseAll();
    if (!root)
        return parser.error.code == e4unrecFunction ? e4unrecFunction : e4expr;
    std::unique_ptr<Expr> e(new Expr());
    e->source_ = source;
    e->root_ = std::move(root);
    out = std::move(e);
    return r4success;
}

int Expr::parse(const std::string& source, Data& table, std::unique_ptr<Expr>& out, ExprError* error)
{
    Parser parser(source, table.layout(), &table);
    NodePtr root = parser.parseAll();
    if (!root) {
        if (error)
            *error = parser.error;
        return parser.error.code ? parser.error.code : e4expr;
    }
    std::unique_ptr<Expr> e(new Expr());
    e->source_ = source;
    e->table_ = &table;
    e->root_ = std::move(root);
    out = std::move(e);
    return r4success;
}

ValueType Expr::type() const
{
    return root_->type;
}

unsigned Expr::width() const
{
    return root_->width;
}

void Expr::evaluate(const char* record, Value& out) const
{
    Eval(*root_, record, out);
}

void Expr::evaluate(Value& out) const
{
    Eval(*root_, table_->record(), out);
}

namespace {

// A comparison of an own column with a constant, the column put on the left.
bool SimpleTerm(const Expr::Node* t, Expr::ColumnTerm& out)
{
    if (t->op != Op::Compare)
        return false;
    const Expr::Node* a = t->args[0].get();
    const Expr::Node* b = t->args[1].get();
    int compare = t->compare;
    auto constant = [](const Expr::Node* n) { return n->op == Op::Text || n->op == Op::Number; };
    if (a->op != Op::Column && b->op == Op::Column) {
        if (b->type == ValueType::Char)
            return false; // the prefix rule is not symmetric
        std::swap(a, b);
        static const char kFlip[] = {'<', '>', '>', '<', 'l', 'g', 'g', 'l'};
        for (int i = 0; i < 8; i += 2)
            if (compare == kFlip[i]) {
                compare = kFlip[i + 1];
                break;
            }
    }
    if (a->op != Op::Column || !constant(b))
        return false;
    out.column = a->column.name;
    out.compare = compare;
    out.constant = b->constant;
    return true;
}

bool ReadsMemo(const Expr::Node& n)
{
    if (n.op == Op::Memo || (n.op == Op::Calc && n.calc->expr->readsMemo()))
        return true;
    for (const auto& a : n.args)
        if (ReadsMemo(*a))
            return true;
    return false;
}

} // namespace

void Expr::columnTerms(std::vector<ColumnTerm>& out, bool& notDeleted) const
{
    notDeleted = false;
    std::vector<const Node*> terms;
    if (root_->op == Op::And)
        for (const auto& a : root_->args)
            terms.push_back(a.get());
    else
        terms.push_back(root_.get());
    for (const Node* t : terms) {
        ColumnTerm term;
        if (t->op == Op::Not && t->args[0]->op == Op::Deleted) {
            notDeleted = true;
        } else if (SimpleTerm(t, term)) {
            out.push_back(std::move(term));
        } else if (t->op == Op::Or) {
            // (C = a).OR.(C = b)...: the keys a, b... of one column.
            ColumnTerm any;
            any.compare = 'o';
            for (const auto& alt : t->args) {
                if (!SimpleTerm(alt.get(), term) || term.compare != '=' ||
                    (!any.anyOf.empty() && term.column != any.column))
                    break;
                any.column = term.column;
                any.anyOf.push_back(term.constant);
            }
            if (any.anyOf.size() == t->args.size())
                out.push_back(std::move(any));
        }
    }
}

bool Expr::readsMemo() const
{
    return ReadsMemo(*root_);
}

double DateTimeNumber(const char* bytes)
{
    std::uint32_t day = GetLE32(bytes);
    std::uint32_t ms = GetLE32(bytes + 4);
    if (day == 0 || day == 0x20202020u)
        return 0;
    if (ms == 0x20202020u || ms >= 86400000u)
        ms = 0;
    return static_cast<double>(day) + static_cast<double>(ms) / 86400000.0;
}

} // namespace xbase
