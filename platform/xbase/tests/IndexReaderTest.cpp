// Index files as another reader sees them: Debian's Perl XBase module (index_dump) must list the
// same keys in the same order as the engine's own moves through each tag.

#include "Fixture.h"

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a program with an argument vector (no shell) and returns what it wrote to its output.
bool RunProgram(const std::vector<std::string>& args, std::string& out)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[65536];
    ssize_t n;
    out.clear();
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool HaveIndexDump()
{
    return access("/usr/bin/index_dump", X_OK) == 0;
}

// index_dump's lines: the key, a blank, the record number.
std::vector<std::pair<std::string, long>> ParseDump(const std::string& text)
{
    std::vector<std::pair<std::string, long>> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t cut = line.find_last_of(' ');
        if (cut == std::string::npos)
            continue;
        out.emplace_back(line.substr(0, cut), std::atol(line.c_str() + cut + 1));
    }
    return out;
}

class IndexReader : public XBaseTest {};

TEST_F(IndexReader, PerlXBaseListsTheSameKeysInTheSameOrder)
{
    if (!HaveIndexDump())
        GTEST_SKIP() << "index_dump (libdbd-xbase-perl) is not installed";
    FIELD4INFO fields[] = {{"NAME", r4str, 261, 0, 0}, {"CODE", r4str, 16, 0, 0}, {"A", r4int, 4, 0, 0},
                           {"B", r4double, 8, 0, 0},   {"C", r4int, 4, 0, 0},     {"T", r4dateTime, 8, 0, 0},
                           {nullptr, 0, 0, 0, 0}};
    TAG4INFO tags[] = {{"NAME_TAG", "UPPER(LEFT(NAME, 240))", nullptr, 0, 0},
                       {"CODE_TAG", "CODE", nullptr, 0, 0},
                       {"PAIR", "STRZERO(A, 10) + STRZERO(C, 10)", nullptr, 0, 0},
                       {"B_TAG", "B", nullptr, 0, 0},
                       {"A_TAG", "A", ".NOT. DELETED()", 0, 0},
                       {"T_TAG", "T", nullptr, 0, 0},
                       {nullptr, nullptr, nullptr, 0, 0}};
    // Opened exclusively, the index keeps changed pages in memory until a flush: what the reader
    // sees after d4flush is the whole of it.
    cb.accessMode = OPEN4DENY_RW;
    DATA4* d = d4create(&cb, Path("reader").c_str(), fields, tags);
    ASSERT_NE(d, nullptr) << cb.errorCode;
    std::mt19937 rng(7);
    for (int i = 0; i < 1500; ++i) {
        ASSERT_EQ(d4appendStart(d), r4success);
        ASSERT_EQ(d4blank(d), r4success);
        std::string name = "Picture " + std::to_string(rng() % 700);
        if (i % 50 == 0)
            name += std::string(230, 'x') + std::to_string(i);
        f4assign(d4field(d, "NAME"), name.c_str());
        f4assign(d4field(d, "CODE"), ("c" + std::to_string(rng() % 97)).c_str());
        f4assignLong(d4field(d, "A"), static_cast<long>(rng() % 1000) - 500);
        f4assignLong(d4field(d, "C"), static_cast<long>(rng() % 100000));
        f4assignDouble(d4field(d, "B"), (static_cast<double>(rng() % 20000) - 10000) / 4);
        char when[32];
        std::snprintf(when, sizeof when, "20%02lu%02lu%02lu12:%02lu:%02lu.%03lu", 10 + rng() % 15, 1 + rng() % 12,
                      1 + rng() % 28, rng() % 60, rng() % 60, rng() % 1000);
        f4assign(d4field(d, "T"), when);
        ASSERT_EQ(d4append(d), r4success);
        if (i % 7 == 0)
            d4delete(d);
    }
    ASSERT_EQ(d4flush(d), r4success);

    auto trimmed = [](std::string s) {
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    };
    auto zeros = [](long v) {
        char text[16];
        std::snprintf(text, sizeof text, v < 0 ? "-%09ld" : "%010ld", v < 0 ? -v : v);
        return std::string(text);
    };
    FIELD4* name = d4field(d, "NAME");
    FIELD4* code = d4field(d, "CODE");
    FIELD4* a = d4field(d, "A");
    FIELD4* cc = d4field(d, "C");
    struct Case {
        const char* tag;
        const char* type;
        FIELD4* column;                   // numeric tags: the value the reader shows
        std::function<std::string()> key; // character tags: the key, as the reader shows it
    } cases[] = {{"NAME_TAG", "char", nullptr,
                  [&] {
                      std::string s = trimmed(std::string(f4str(name)).substr(0, 240));
                      for (char& ch : s)
                          ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                      return s;
                  }},
                 {"CODE_TAG", "char", nullptr, [&] { return trimmed(f4str(code)); }},
                 {"PAIR", "char", nullptr, [&] { return zeros(f4long(a)) + zeros(f4long(cc)); }},
                 {"B_TAG", "num", d4field(d, "B"), nullptr},
                 {"A_TAG", "num", d4field(d, "A"), nullptr},
                 {"T_TAG", "num", nullptr, nullptr}};
    auto checkAll = [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.tag);
            std::string text;
            ASSERT_TRUE(RunProgram({"index_dump", "--type=" + std::string(c.type), Path("reader.cdx"), c.tag}, text));
            auto dumped = ParseDump(text);
            ASSERT_EQ(d4tagSelect(d, d4tag(d, c.tag)), r4success);
            std::vector<std::pair<std::string, long>> ours;
            for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1)) {
                std::string key;
                if (c.column) {
                    std::ostringstream v;
                    v << f4double(c.column);
                    key = v.str();
                } else if (c.key) {
                    key = c.key();
                }
                ours.emplace_back(key, d4recNo(d));
            }
            ASSERT_EQ(dumped.size(), ours.size()) << text.substr(0, 400);
            for (std::size_t i = 0; i < ours.size(); ++i) {
                ASSERT_EQ(dumped[i].second, ours[i].second) << "entry " << i;
                if (c.column) {
                    ASSERT_DOUBLE_EQ(std::atof(dumped[i].first.c_str()), std::atof(ours[i].first.c_str())) << i;
                } else if (c.key) {
                    ASSERT_EQ(trimmed(dumped[i].first), ours[i].first) << i;
                }
            }
        }
    };
    ASSERT_NO_FATAL_FAILURE(checkAll());
    // Changed, deleted and recalled records, then a pack: the pages that the changes split, emptied
    // and freed read the same.
    for (int i = 0; i < 1500; ++i) {
        ASSERT_EQ(d4go(d, static_cast<long>(rng() % 1500) + 1), r4success);
        switch (rng() % 3) {
        case 0:
            f4assign(name, ("Renamed " + std::to_string(rng() % 300)).c_str());
            f4assignLong(a, static_cast<long>(rng() % 1000) - 500);
            break;
        case 1:
            d4delete(d);
            break;
        default:
            d4recall(d);
        }
    }
    ASSERT_EQ(d4flush(d), r4success);
    ASSERT_NO_FATAL_FAILURE(checkAll());
    ASSERT_EQ(d4pack(d), r4success);
    ASSERT_NO_FATAL_FAILURE(checkAll());
    ASSERT_EQ(d4close(d), r4success);
}

} // namespace
