// The xBase engine's tables as other programs and older catalogues leave them: the input is a
// table file and its memo file (each after its length, two bytes), a line of an index expression
// and then patches of three bytes (an offset of two, a byte to XOR in). The table is opened and
// every column of every record read, memos too; the expression is parsed and evaluated on every
// record, an index with a tag of it made (named as the link tables of older catalogues name
// theirs), and that index - as written, then with the patches in its tag headers and nodes -
// opened with the table and walked tag by tag, and the table's links read by the converter of
// older catalogues' own reader. A fresh index of a table lists each of its records once, and the
// links read through it are one for each live record.
// Reads never pass their file (the sanitizers tell), no walk loops (the time limit tells);
// anything else is a finding.
#include "fuzz/FuzzFolder.h"
#include "maintenance/exchange/CategoryLinks.h"
#include "platform/xbase/XBase.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace {

void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.c_str());
    __builtin_trap();
}

void Write(const std::string& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The next part of the input after its length of two bytes; empty when the input ends first.
std::string_view Part(std::string_view* input)
{
    if (input->size() < 2)
        return {};
    const std::size_t length = std::min<std::size_t>(
        static_cast<std::uint8_t>((*input)[0]) | static_cast<std::uint8_t>((*input)[1]) << 8, input->size() - 2);
    const std::string_view part = input->substr(2, length);
    input->remove_prefix(2 + length);
    return part;
}

void ReadRecord(DATA4* data)
{
    for (int j = 1; j <= d4numFields(data); ++j) {
        FIELD4* field = d4fieldJ(data, j);
        if (!field)
            continue;
        f4str(field);
        f4null(field);
        f4double(field);
    }
}

// The records in the selected order, read whole; how many there were.
long Walk(CODE4& engine, DATA4* data, EXPR4* expr)
{
    long records = 0;
    error4set(&engine, 0);
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1)) {
        ++records;
        ReadRecord(data);
        if (expr)
            expr4str(expr);
    }
    error4set(&engine, 0);
    return records;
}

void WalkTags(CODE4& engine, DATA4* data, bool fresh)
{
    for (TAG4* tag = d4tagNext(data, nullptr); tag; tag = d4tagNext(data, tag)) {
        EXPR4* key = expr4parse(data, t4expr(tag));
        error4set(&engine, 0);
        d4tagSelect(data, tag);
        const long listed = Walk(engine, data, key);
        if (fresh && listed != d4recCount(data))
            Fail("a fresh index does not list each record once", t4expr(tag));
        t4seek(tag, "a");
        t4seekDouble(tag, 1.0);
        if (key)
            expr4free(key);
        error4set(&engine, 0);
    }
    d4tagSelect(data, nullptr);
}

// The live records of the open table, in record order.
long LiveRecords(CODE4& engine, DATA4* data)
{
    long live = 0;
    d4tagSelect(data, nullptr);
    error4set(&engine, 0);
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
        live += !d4deleted(data);
    error4set(&engine, 0);
    return live;
}

// The converter's engine: read-only, its indexes opened only where asked for.
CODE4& ConverterEngine()
{
    static CODE4* engine = [] {
        auto* made = new CODE4;
        if (code4init(made) != r4success)
            __builtin_trap();
        made->readOnly = 1;
        made->autoOpen = 0;
        made->errOpen = 0;
        return made;
    }();
    return *engine;
}

// The links as the converter reads them; with live given (a fresh index), one for each.
void ReadLinks(const std::string& table, long live)
{
    std::multimap<std::string, std::string> links;
    std::string error;
    const bool read = ReadCategoryLinks(ConverterEngine(), table, links, error);
    error4set(&ConverterEngine(), 0);
    if (!read && error.empty())
        Fail("links that cannot be read carry no error", table);
    if (read && live >= 0 && static_cast<long>(links.size()) != live)
        Fail("a fresh index does not give one link for each live record", std::to_string(links.size()));
}

void Patch(const std::string& path, std::string_view patches)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (bytes.empty())
        return;
    for (std::size_t at = 0; at + 3 <= patches.size(); at += 3) {
        const std::size_t offset =
            (static_cast<std::uint8_t>(patches[at]) | static_cast<std::uint8_t>(patches[at + 1]) << 8) % bytes.size();
        bytes[offset] = static_cast<char>(bytes[offset] ^ patches[at + 2]);
    }
    Write(path, bytes);
}

void Check(CODE4& engine, std::string_view input)
{
    const std::string base = fuzz::PrivatePath("t");
    std::remove((base + ".cdx").c_str());
    Write(base + ".dbf", Part(&input));
    Write(base + ".fpt", Part(&input));
    const std::size_t end = std::min(input.find('\n'), input.size());
    const std::string expression(input.substr(0, end));
    const std::string_view patches = input.substr(std::min(end + 1, input.size()));

    engine.autoOpen = 0;
    DATA4* data = d4open(&engine, base.c_str());
    error4set(&engine, 0);
    if (!data)
        return;
    EXPR4* expr = expression.empty() ? nullptr : expr4parse(data, expression.c_str());
    error4set(&engine, 0);
    Walk(engine, data, expr);
    bool indexed = false;
    long live = -1;
    if (expr) {
        expr4free(expr);
        const TAG4INFO tags[] = {{"CCATTAGFC", expression.c_str(), nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
        indexed = i4create(data, nullptr, tags) != nullptr;
        error4set(&engine, 0);
        if (indexed) {
            WalkTags(engine, data, true);
            live = LiveRecords(engine, data);
        }
    }
    d4close(data);
    error4set(&engine, 0);
    if (!indexed)
        return;
    ReadLinks(base + ".dbf", live);
    if (patches.empty())
        return;
    Patch(base + ".cdx", patches);
    engine.autoOpen = 1;
    data = d4open(&engine, base.c_str());
    error4set(&engine, 0);
    if (!data)
        return;
    WalkTags(engine, data, false);
    d4close(data);
    error4set(&engine, 0);
    ReadLinks(base + ".dbf", -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CODE4* engine = [] {
        auto* made = new CODE4;
        if (code4init(made) != r4success)
            __builtin_trap();
        made->safety = 0;
        made->errOpen = 0;
        return made;
    }();
    Check(*engine, std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
