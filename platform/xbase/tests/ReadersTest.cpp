// Tables written by the engine, read back by two independent readers of the format: the Perl
// XBase module's dbf_dump and Python's dbfread, each run as a child process with an argument
// vector. Both leave out deleted records, as the engine's callers expect other readers to.

#include "platform/xbase/tests/Fixture.h"

#include "platform/xbase/Format.h"

#include <cmath>
#include <cstring>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs argv[0] with its arguments and returns what it wrote to its standard output; the exit
// status in status (-1 when it could not be started).
std::string RunChild(const std::vector<std::string>& argv, int& status)
{
    status = -1;
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int raw = 0;
    if (pid > 0 && waitpid(pid, &raw, 0) == pid && WIFEXITED(raw))
        status = WEXITSTATUS(raw);
    return out;
}

std::vector<std::vector<std::string>> Split(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\x1e', start);
        if (end == std::string::npos)
            end = text.size();
        std::vector<std::string> fields;
        std::size_t f = start;
        while (true) {
            std::size_t sep = text.find('\x1f', f);
            if (sep == std::string::npos || sep > end) {
                fields.push_back(text.substr(f, end - f));
                break;
            }
            fields.push_back(text.substr(f, sep - f));
            f = sep + 1;
        }
        rows.push_back(fields);
        start = end + 1;
    }
    return rows;
}

const char* kPython = R"(
import sys, datetime, dbfread
def text(v):
    if v is None: return ''
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, datetime.datetime):
        return '%04d%02d%02d%02d:%02d:%02d.%03d' % (v.year, v.month, v.day, v.hour, v.minute, v.second, v.microsecond  // 1000)
    if isinstance(v, datetime.date): return '%04d%02d%02d' % (v.year, v.month, v.day)
    if isinstance(v, (bytes, bytearray)): return v.hex()
    if isinstance(v, float): return repr(v)
    return str(v)
for r in dbfread.DBF(sys.argv[1], encoding='utf-8'):
    sys.stdout.write('\x1f'.join(text(v) for v in r.values()) + '\x1e')
)";

std::string Hex(const std::string& s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Character columns are compared without their trailing blanks and line ends, which dbf_dump drops.
std::string RightTrim(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n'))
        s.pop_back();
    return s;
}

// Seconds since 1970 of the engine's date-time text, as dbf_dump prints a date-time.
double EpochSeconds(const std::string& t)
{
    int y = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(4, 2)), d = std::stoi(t.substr(6, 2));
    double secs = std::stoi(t.substr(8, 2)) * 3600.0 + std::stoi(t.substr(11, 2)) * 60 + std::stoi(t.substr(14, 2)) +
                  std::stoi(t.substr(17, 3)) / 1000.0;
    return static_cast<double>(xbase::JulianDay(y, m, d) - 2440588) * 86400 + secs;
}

class Readers : public XBaseTest {
protected:
    std::mt19937 rng{4242};

    // Random text of whole UTF-8 characters (or random bytes), never the readers' separators.
    std::string Text(std::size_t max, bool binary)
    {
        static const char* pieces[] = {"a", "b", "c", " ", "x", "y", "z", "\xC3\xA9", "\n", "0", "1", "\xE5\x90\x8D"};
        std::size_t target = rng() % (max + 1);
        std::string s;
        while (s.size() < target) {
            if (binary) {
                char c = static_cast<char>(rng());
                if (c != '\x1e' && c != '\x1f')
                    s += c;
                continue;
            }
            std::string piece = pieces[rng() % 12];
            if (s.size() + piece.size() > max)
                break;
            s += piece;
        }
        return s;
    }

    // One row as each reader should print it, column by column.
    struct Expected {
        std::string name, wide, i, b, bdec, t, note, bin, l, n, d;
        double bValue, bdecValue;
    };
    std::vector<Expected> rows;

    void MakeTable()
    {
        FIELD4INFO fields[] = {{"NAME", r4str, 40, 0, 0}, {"WIDE", r4str, 600, 0, 0},  {"I", r4int, 10, 0, 0},
                               {"B", r4double, 8, 0, 0},  {"BDEC", r4double, 8, 3, 0}, {"T", r4dateTime, 8, 0, 0},
                               {"NOTE", r4memo, 0, 0, 0}, {"BIN", r4memoBin, 0, 0, 0}, {"L", r4log, 1, 0, 0},
                               {"N", r4num, 12, 2, 0},    {"D", r4date, 8, 0, 0},      {nullptr, 0, 0, 0, 0}};
        DATA4* d = Create("read", fields);
        ASSERT_NE(d, nullptr);
        const char* times[] = {"0001010100:00:00.000", "9999123123:59:59.999", "2024022912:34:56.789", ""};
        const double doubles[] = {9007199254740992.0, -9007199254740991.0, 0.0, 1e-300, 123456.789};
        for (int r = 0; r < 120; ++r) {
            ASSERT_EQ(d4appendStart(d), r4success);
            ASSERT_EQ(d4blank(d), r4success);
            Expected e;
            std::string name = RightTrim(Text(40, false));
            std::string wide = r == 1 ? std::string(600, 'w') : RightTrim(Text(600, false));
            f4assignN(d4field(d, "NAME"), name.data(), static_cast<unsigned>(name.size()));
            f4assignN(d4field(d, "WIDE"), wide.data(), static_cast<unsigned>(wide.size()));
            std::int32_t i = r == 0 ? INT32_MIN : r == 1 ? INT32_MAX : static_cast<std::int32_t>(rng());
            f4assignLong(d4field(d, "I"), i);
            double b = doubles[r % 5] * (r % 2 ? 1 : -1);
            f4assignDouble(d4field(d, "B"), b);
            double bdec = static_cast<double>(static_cast<std::int32_t>(rng())) / 1000;
            f4assignDouble(d4field(d, "BDEC"), bdec);
            f4assign(d4field(d, "T"), times[r % 4]);
            std::string note = Text(r % 10 == 0 ? 3000 : 100, false);
            f4memoAssignN(d4field(d, "NOTE"), note.data(), static_cast<unsigned>(note.size()));
            std::string bin = Text(100, true);
            f4memoAssignN(d4field(d, "BIN"), bin.data(), static_cast<unsigned>(bin.size()));
            const char* logical = r % 3 == 0 ? "T" : r % 3 == 1 ? "F" : "";
            f4assign(d4field(d, "L"), logical);
            f4assignDouble(d4field(d, "N"), (r % 2 ? -1 : 1) * (r * 1234.5));
            f4assign(d4field(d, "D"), r % 4 == 3 ? "" : "20231231");
            ASSERT_EQ(d4append(d), r4success);
            if (r % 9 == 4) {
                ASSERT_EQ(d4delete(d), r4success);  // left out by both readers
                continue;
            }
            e.name = name;
            e.wide = wide;
            e.i = std::to_string(i);
            e.bValue = b;
            e.bdecValue = bdec;
            e.t = times[r % 4];
            e.note = note;
            e.bin = bin;
            e.l = logical;
            e.n = RightTrim(f4str(d4field(d, "N")));
            e.d = r % 4 == 3 ? "" : "20231231";
            rows.push_back(e);
        }
        ASSERT_EQ(d4close(d), r4success);
    }
};

TEST_F(Readers, PythonDbfreadReadsWhatTheEngineWrote)
{
    MakeTable();
    int status = 0;
    std::string out = RunChild({"/usr/bin/python3", "-c", kPython, Path("read.dbf")}, status);
    ASSERT_EQ(status, 0) << "python3-dbfread must be installed (scripts/setup)";
    auto got = Split(out);
    ASSERT_EQ(got.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Expected& e = rows[r];
        const auto& g = got[r];
        ASSERT_EQ(g.size(), 11u) << "row " << r;
        EXPECT_EQ(g[0], e.name) << r;
        EXPECT_EQ(g[1], e.wide) << r;
        EXPECT_EQ(g[2], e.i) << r;
        EXPECT_EQ(std::strtod(g[3].c_str(), nullptr), e.bValue) << r;
        EXPECT_EQ(std::strtod(g[4].c_str(), nullptr), e.bdecValue) << r;
        EXPECT_EQ(g[5], e.t) << r;
        EXPECT_EQ(g[6], e.note) << r;
        EXPECT_EQ(g[7], e.bin.empty() ? "" : Hex(e.bin)) << r;
        EXPECT_EQ(g[8], e.l) << r;
        EXPECT_EQ(g[9].empty() ? "" : std::to_string(std::strtod(g[9].c_str(), nullptr)),
                  e.n.empty() ? "" : std::to_string(std::strtod(e.n.c_str(), nullptr)))
            << r;
        EXPECT_EQ(g[10], e.d) << r;
    }
}

// A table that python3-dbf makes with columns that may be null, currency and the family's
// automatic numbering (which it reads but does not make: the test sets the column's flags and
// counter), changed by the engine and read back by python3-dbf.
const char* kPythonMake = R"(
import sys, datetime, decimal, dbf
t = dbf.Table(sys.argv[1], 'name C(10) null; amount Y null; cnt I null; day D null; note M null; id I; flag L',
              dbf_type='vfp')
t.open(dbf.READ_WRITE)
t.append(('abc', decimal.Decimal('12.3456'), 5, datetime.date(2024, 2, 29), 'memo one', 1, True))
t.append((dbf.Null, dbf.Null, dbf.Null, dbf.Null, dbf.Null, 2, False))
t.close()
data = bytearray(open(sys.argv[1], 'rb').read())
at = 32
while data[at] != 0x0D:
    if data[at:at + 3] == b'ID\0':
        data[at + 18] = 0x0C
        data[at + 19:at + 23] = (3).to_bytes(4, 'little')
        data[at + 23] = 1
    at += 32
open(sys.argv[1], 'wb').write(data)
)";

const char* kPythonRead = R"(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
for r in t:
    out = []
    for f in t.field_names:
        v = r[f]
        out.append('NULL' if v is dbf.Null else str(v).rstrip() if not isinstance(v, bool) else 'T' if v else 'F')
    sys.stdout.write('\x1f'.join(out) + '\x1e')
)";

TEST_F(Readers, PythonDbfReadsWhatTheEngineChangedInItsTable)
{
    const std::string path = Path("family.dbf");
    int status = 0;
    RunChild({"/usr/bin/python3", "-c", kPythonMake, path}, status);
    ASSERT_EQ(status, 0) << "python3-dbf must be installed (scripts/setup)";
    DATA4* d = Open("family");
    ASSERT_NE(d, nullptr) << cb.errorCode;
    FIELD4* name = d4field(d, "NAME");
    FIELD4* amount = d4field(d, "AMOUNT");
    FIELD4* cnt = d4field(d, "CNT");
    ASSERT_EQ(d4top(d), r4success);
    EXPECT_STREQ(f4str(amount), "12.3456");
    EXPECT_EQ(f4double(amount), 12.3456);
    EXPECT_FALSE(f4null(name));
    ASSERT_EQ(d4skip(d, 1), r4success);
    for (const char* column : {"NAME", "AMOUNT", "CNT", "DAY", "NOTE"})
        EXPECT_TRUE(f4null(d4field(d, column))) << column;
    EXPECT_FALSE(f4null(d4field(d, "ID")));
    EXPECT_STREQ(f4str(name), "          ") << "null reads blank";
    ASSERT_EQ(f4assign(name, "filled"), r4success);
    ASSERT_EQ(f4assign(amount, "-7.50005"), r4success);
    ASSERT_EQ(f4assignLong(cnt, 9), r4success);
    EXPECT_FALSE(f4null(cnt));
    ASSERT_EQ(d4appendStart(d), r4success);
    ASSERT_EQ(d4blank(d), r4success);
    ASSERT_EQ(f4assign(name, "new"), r4success);
    ASSERT_EQ(f4assignDouble(amount, 123456789.25), r4success);
    ASSERT_EQ(f4memoAssign(d4field(d, "NOTE"), "n"), r4success);
    ASSERT_EQ(f4assign(d4field(d, "FLAG"), "T"), r4success);
    ASSERT_EQ(d4append(d), r4success);
    EXPECT_EQ(f4long(d4field(d, "ID")), 3) << "numbered by the family's counter";
    EXPECT_EQ(f4assignDouble(amount, 1e300), e4parm) << "never written as another value";
    ASSERT_EQ(d4close(d), r4success);

    std::string out = RunChild({"/usr/bin/python3", "-c", kPythonRead, path}, status);
    ASSERT_EQ(status, 0);
    std::vector<std::vector<std::string>> expected = {
        {"abc", "12.3456", "5", "2024-02-29", "memo one", "1", "T"},
        {"filled", "-7.5001", "9", "NULL", "NULL", "2", "F"},
        {"new", "123456789.2500", "NULL", "NULL", "n", "3", "T"},
    };
    EXPECT_EQ(Split(out), expected);
    // The counter went on past the number taken.
    d = Open("family");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4appendStart(d), r4success);
    ASSERT_EQ(d4append(d), r4success);
    EXPECT_EQ(f4long(d4field(d, "ID")), 4);
    // Columns that d4create could not make again are not changed through d4fieldsAdd.
    FIELD4INFO added[] = {{"MORE", r4int, 4, 0, 0}};
    EXPECT_EQ(d4fieldsAdd(d, 1, added), e4fieldType);
    error4set(&cb, 0);
}

TEST_F(Readers, PerlDbfDumpReadsWhatTheEngineWrote)
{
    MakeTable();
    int status = 0;
    std::string out = RunChild(
        {"/usr/bin/perl", "/usr/bin/dbf_dump", "--fs", "\x1f", "--rs", "\x1e", "--undef", "", Path("read.dbf")},
        status);
    ASSERT_EQ(status, 0) << "libdbd-xbase-perl must be installed (scripts/setup)";
    auto got = Split(out);
    ASSERT_EQ(got.size(), rows.size());
    auto close = [](double a, double b) { return a == b || std::fabs(a - b) <= 1e-14 * std::fabs(b); };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Expected& e = rows[r];
        const auto& g = got[r];
        ASSERT_EQ(g.size(), 11u) << "row " << r;
        EXPECT_EQ(g[0], e.name) << r;
        EXPECT_EQ(g[1], e.wide) << r;
        // dbf_dump prints 4-byte integers unsigned.
        EXPECT_EQ(std::stoll(g[2]), static_cast<long long>(static_cast<std::uint32_t>(std::stol(e.i)))) << r;
        EXPECT_TRUE(close(std::strtod(g[3].c_str(), nullptr), e.bValue)) << r << ": " << g[3];
        EXPECT_TRUE(close(std::strtod(g[4].c_str(), nullptr), e.bdecValue)) << r << ": " << g[4];
        if (e.t.empty())
            EXPECT_EQ(std::strtod(g[5].c_str(), nullptr), -2440588.0 * 86400) << r;  // day 0
        else
            EXPECT_NEAR(std::strtod(g[5].c_str(), nullptr), EpochSeconds(e.t), 0.0005) << r;
        EXPECT_EQ(g[6], e.note) << r;
        EXPECT_EQ(g[7], e.bin) << r;
        EXPECT_EQ(g[8], e.l == "T" ? "1" : e.l == "F" ? "0" : "") << r;
        EXPECT_EQ(g[9].empty() ? 0.0 : std::strtod(g[9].c_str(), nullptr), std::strtod(e.n.c_str(), nullptr)) << r;
        EXPECT_EQ(g[10], e.d) << r;
    }
}

}  // namespace
