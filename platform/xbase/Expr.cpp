#include "platform/xbase/Expr.h"

#include "platform/xbase/XBase.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace xbase {

enum class Op { Column, Text, Number, Join, Add, Not, And, Or, Upper, Left, StrZero, Str, Deleted };

struct Expr::Node {
    Op op;
    ValueType type = ValueType::Char;
    unsigned width = 0;
    ColumnLayout column; // Op::Column
    Value constant;      // Op::Text, Op::Number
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

class Parser {
public:
    Parser(const std::string& text, const TableLayout& layout) : s_(text), layout_(layout) {}

    NodePtr parseAll()
    {
        NodePtr n = parseOr();
        skipBlanks();
        return n && pos_ == s_.size() ? std::move(n) : nullptr;
    }

private:
    void skipBlanks()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t'))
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

    NodePtr logical(Op op, NodePtr a, NodePtr b)
    {
        if (!a || !b || a->type != ValueType::Logical || b->type != ValueType::Logical)
            return nullptr;
        NodePtr n = MakeNode(op, ValueType::Logical);
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        while (left && take(".OR."))
            left = logical(Op::Or, std::move(left), parseAnd());
        return left;
    }

    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (left && take(".AND."))
            left = logical(Op::And, std::move(left), parseNot());
        return left;
    }

    NodePtr parseNot()
    {
        if (take(".NOT.") || take("!")) {
            NodePtr inner = parseNot();
            if (!inner || inner->type != ValueType::Logical)
                return nullptr;
            NodePtr n = MakeNode(Op::Not, ValueType::Logical);
            n->args.push_back(std::move(inner));
            return n;
        }
        return parseSum();
    }

    NodePtr parseSum()
    {
        NodePtr left = parsePrimary();
        while (left && take("+")) {
            NodePtr right = parsePrimary();
            if (!right || right->type != left->type)
                return nullptr;
            NodePtr n;
            if (left->type == ValueType::Char)
                n = MakeNode(Op::Join, ValueType::Char, left->width + right->width);
            else if (left->type == ValueType::Number)
                n = MakeNode(Op::Add, ValueType::Number);
            else
                return nullptr;
            n->args.push_back(std::move(left));
            n->args.push_back(std::move(right));
            left = std::move(n);
        }
        return left;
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
        return take(")");
    }

    // A width argument must be a literal so that the key width is known before any record.
    static bool LiteralCount(const NodePtr& n, unsigned limit, unsigned& out)
    {
        if (n->op != Op::Number || n->constant.number < 0 || n->constant.number > limit)
            return false;
        out = static_cast<unsigned>(n->constant.number);
        return true;
    }

    NodePtr call(const std::string& name)
    {
        std::vector<NodePtr> args;
        if (!readArgs(args))
            return nullptr;
        auto isType = [&](std::size_t i, ValueType t) { return i < args.size() && args[i]->type == t; };
        NodePtr n;
        unsigned width = 0;
        if (strcasecmp(name.c_str(), "DELETED") == 0 && args.empty()) {
            n = MakeNode(Op::Deleted, ValueType::Logical);
        } else if (strcasecmp(name.c_str(), "UPPER") == 0 && args.size() == 1 && isType(0, ValueType::Char)) {
            n = MakeNode(Op::Upper, ValueType::Char, args[0]->width);
        } else if (strcasecmp(name.c_str(), "LEFT") == 0 && args.size() == 2 && isType(0, ValueType::Char) &&
                   LiteralCount(args[1], 65535, width)) {
            n = MakeNode(Op::Left, ValueType::Char, std::min(width, args[0]->width));
        } else if ((strcasecmp(name.c_str(), "STRZERO") == 0 || strcasecmp(name.c_str(), "STR") == 0) &&
                   args.size() >= 1 && args.size() <= 3 && isType(0, ValueType::Number)) {
            unsigned decimals = 0;
            width = 10;
            if (args.size() >= 2 && !LiteralCount(args[1], 255, width))
                return nullptr;
            if (args.size() == 3 && !LiteralCount(args[2], 18, decimals))
                return nullptr;
            n = MakeNode(strcasecmp(name.c_str(), "STR") == 0 ? Op::Str : Op::StrZero, ValueType::Char, width);
            n->constant.number = decimals;
        } else {
            return nullptr;
        }
        n->args = std::move(args);
        return n;
    }

    NodePtr parsePrimary()
    {
        skipBlanks();
        if (pos_ >= s_.size())
            return nullptr;
        char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            NodePtr n = parseOr();
            return n && take(")") ? std::move(n) : nullptr;
        }
        if (c == '"' || c == '\'') {
            std::size_t end = s_.find(c, pos_ + 1);
            if (end == std::string::npos)
                return nullptr;
            NodePtr n = MakeNode(Op::Text, ValueType::Char, static_cast<unsigned>(end - pos_ - 1));
            n->constant.text = s_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
            return n;
        }
        if ((c >= '0' && c <= '9') || c == '.' || c == '-') {
            double v = 0;
            auto [end, ec] = std::from_chars(s_.data() + pos_, s_.data() + s_.size(), v);
            if (ec != std::errc())
                return nullptr;
            pos_ = static_cast<std::size_t>(end - s_.data());
            NodePtr n = MakeNode(Op::Number, ValueType::Number);
            n->constant.type = ValueType::Number;
            n->constant.number = v;
            return n;
        }
        std::size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
            ++pos_;
        if (start == pos_)
            return nullptr;
        std::string name = s_.substr(start, pos_ - start);
        skipBlanks();
        if (pos_ < s_.size() && s_[pos_] == '(')
            return call(name);
        return column(name);
    }

    NodePtr column(const std::string& name)
    {
        for (const auto& c : layout_.columns) {
            if ((c.flags & kFieldSystem) || strcasecmp(c.name.c_str(), name.c_str()) != 0)
                continue;
            NodePtr n;
            switch (c.diskType) {
            case 'C':
                n = MakeNode(Op::Column, ValueType::Char, c.width);
                break;
            case 'I':
            case 'B':
            case 'N':
            case 'F':
            case 'Y':
                n = MakeNode(Op::Column, ValueType::Number);
                break;
            case 'D':
                n = MakeNode(Op::Column, ValueType::Date);
                break;
            case 'T':
                n = MakeNode(Op::Column, ValueType::DateTime);
                break;
            case 'L':
                n = MakeNode(Op::Column, ValueType::Logical);
                break;
            default:
                return nullptr; // memos make no keys
            }
            n->column = c;
            return n;
        }
        return nullptr;
    }

    const std::string& s_;
    const TableLayout& layout_;
    std::size_t pos_ = 0;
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
    int n = std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), std::isfinite(v) ? v : 0.0);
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

void Eval(const Expr::Node& n, const char* record, Value& out)
{
    out.type = n.type;
    switch (n.op) {
    case Op::Column: {
        const char* p = record + n.column.offset;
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
        return;
    }
    case Op::Text:
    case Op::Number:
        out = n.constant;
        out.type = n.type;
        return;
    case Op::Join: {
        Value right;
        Eval(*n.args[0], record, out);
        Eval(*n.args[1], record, right);
        out.text += right.text;
        out.type = ValueType::Char;
        return;
    }
    case Op::Add: {
        Value right;
        Eval(*n.args[0], record, out);
        Eval(*n.args[1], record, right);
        out.number += right.number;
        return;
    }
    case Op::Not:
        Eval(*n.args[0], record, out);
        out.logical = !out.logical;
        return;
    case Op::And:
    case Op::Or: {
        Value right;
        Eval(*n.args[0], record, out);
        Eval(*n.args[1], record, right);
        out.logical = n.op == Op::And ? out.logical && right.logical : out.logical || right.logical;
        out.type = ValueType::Logical;
        return;
    }
    case Op::Upper:
        Eval(*n.args[0], record, out);
        for (char& ch : out.text)
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
        return;
    case Op::Left:
        Eval(*n.args[0], record, out);
        if (out.text.size() > n.width)
            out.text.resize(n.width);
        return;
    case Op::StrZero:
    case Op::Str: {
        Value v;
        Eval(*n.args[0], record, v);
        out.text = NumberText(v.number, n.width, static_cast<unsigned>(n.constant.number), n.op == Op::StrZero);
        out.type = ValueType::Char;
        return;
    }
    case Op::Deleted:
        out.logical = record[0] == '*';
        return;
    }
}

} // namespace

Expr::~Expr() = default;

int Expr::parse(const std::string& source, const TableLayout& layout, std::unique_ptr<Expr>& out)
{
    Parser parser(source, layout);
    NodePtr root = parser.parseAll();
    if (!root)
        return e4expr;
    std::unique_ptr<Expr> e(new Expr());
    e->source_ = source;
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
