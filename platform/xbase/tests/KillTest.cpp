// Writers killed with SIGKILL at seeded random points of their appends, changes and deletions,
// buffered and exclusive, shared with a hold per write, or shared in held batches (the whole
// table locked over a few writes, with write buffering asked for): after each kill the table opens (or answers 70 and has its
// index made anew, as the catalogue's repair does), every write that returned is there, and every
// tag agrees with a sorted scan of the records.

#include "platform/xbase/tests/Fixture.h"

#include "platform/xbase/Format.h"
#include "platform/xbase/Gather.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <sys/ptrace.h>
#include <sys/syscall.h>

namespace kill_test {

namespace {

const FIELD4INFO* const kFields = kSharedFields;
const TAG4INFO kTags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0},
                          {"NAME_TAG", "NAME", nullptr, 0, 0},
                          {"VER_TAG", "VER", ".NOT. DELETED()", 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

// A row as the writer last saw it returned.
struct Row {
    std::string name; // 12 bytes
    long ver = 0;
    bool deleted = false;
    std::string note;
    bool operator==(const Row&) const = default;
};

// What the writer sends: before each call the record it is about to write (0 for an append),
// after it the row as written (newNote: the note became Note(noteSeed)).
struct Report {
    std::int32_t recNo = 0;
    std::int32_t done = 0;
    std::int32_t ver = 0;
    std::int32_t deleted = 0;
    char name[12] = {};
    std::uint32_t noteSeed = 0;
    std::int32_t newNote = 0;
};

std::string Note(std::uint32_t seed)
{
    return seed ? "note " + std::to_string(seed) + std::string(seed % 300, 'n') : std::string();
}

struct Mode {
    const char* what;
    bool buffered; // exclusive, with buffering started; else shared with locks
    bool held;     // shared: the whole table held over stretches of writes, buffered
};

class Kill : public XBaseTest, public ::testing::WithParamInterface<Mode> {
protected:
    void SetUp() override
    {
        XBaseTest::SetUp();
        cb.errOpen = 0; // as the catalogue opens its tables
        DATA4* d = d4create(&cb, Path("k").c_str(), kFields, kTags);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(d4appendStart(d), r4success);
            ASSERT_EQ(d4blank(d), r4success);
            Row row{Name(i), i, false, Note(static_cast<std::uint32_t>(i))};
            f4assign(d4field(d, "NAME"), row.name.c_str());
            f4assignLong(d4field(d, "VER"), row.ver);
            f4memoAssign(d4field(d, "NOTE"), row.note.c_str());
            ASSERT_EQ(d4append(d), r4success);
            rows.push_back(row);
        }
        ASSERT_EQ(d4close(d), r4success);
    }

    static std::string Name(long i)
    {
        char text[16];
        std::snprintf(text, sizeof text, "N%011ld", i);
        return text;
    }

    // The writer: seeded operations on the table until it is killed.
    static int Writer(const std::string& path, const Mode& mode, unsigned seed, int out)
    {
        const bool buffered = mode.buffered;
        CODE4 c4;
        code4init(&c4);
        c4.lockAttempts = -1;
        if (buffered) {
            c4.accessMode = OPEN4DENY_RW;
            code4optStart(&c4);
        } else {
            c4.lockEnforce = 1;
        }
        if (mode.held)
            code4optStart(&c4);
        DATA4* d = d4open(&c4, path.c_str());
        if (!d)
            return 10;
        if (mode.held && d4optimizeWrite(d, 1) != r4success)
            return 14;
        long heldFor = 0; // writes left in the current hold
        std::mt19937 rng(seed);
        FIELD4* name = d4field(d, "NAME");
        FIELD4* ver = d4field(d, "VER");
        FIELD4* note = d4field(d, "NOTE");
        for (long serial = 0;; ++serial) {
            if (mode.held && heldFor == 0) {
                d4lockAddFile(d);
                if (code4lock(&c4) != r4success)
                    return 15;
                heldFor = static_cast<long>(rng() % 8) + 1;
            }
            Report r;
            long count = d4recCount(d);
            unsigned op = rng() % 10;
            r.recNo = op < 3 ? 0 : static_cast<std::int32_t>(rng() % static_cast<unsigned>(count) + 1);
            if (write(out, &r, sizeof r) != sizeof r)
                return 11;
            std::uint32_t noteSeed = rng() % 4 == 0 ? static_cast<std::uint32_t>(rng() % 100000 + 1) : 0;
            std::string newName = Name(static_cast<long>(seed % 1000) * 100000 + serial);
            int rc;
            if (op < 3) {
                rc = d4appendStart(d);
                if (rc == r4success) {
                    d4blank(d);
                    f4assign(name, newName.c_str());
                    f4assignLong(ver, static_cast<long>(rng() % 50));
                    f4memoAssign(note, Note(noteSeed).c_str());
                    rc = d4append(d);
                }
            } else {
                rc = d4go(d, r.recNo);
                if (rc == r4success && !buffered)
                    rc = d4lock(d, r.recNo);
                if (rc == r4success) {
                    if (op < 7) {
                        f4assignLong(ver, static_cast<long>(rng() % 50));
                        if (op < 5)
                            f4assign(name, newName.c_str());
                        if (noteSeed)
                            f4memoAssign(note, Note(noteSeed).c_str());
                    } else {
                        if (op == 9 ? d4recall(d) : d4delete(d))
                            return 12;
                    }
                    rc = d4write(d, -1);
                }
                if (rc == r4success && !buffered && !mode.held)
                    rc = d4unlock(d);
            }
            if (rc == r4success && mode.held && --heldFor == 0)
                rc = d4unlock(d);
            if (rc != r4success)
                return 20;
            r.recNo = static_cast<std::int32_t>(d4recNo(d));
            r.done = 1;
            r.ver = static_cast<std::int32_t>(f4long(ver));
            r.deleted = d4deleted(d);
            std::memcpy(r.name, f4str(name), sizeof r.name);
            r.noteSeed = noteSeed;
            r.newNote = op < 3 || (op < 7 && noteSeed);
            if (write(out, &r, sizeof r) != sizeof r)
                return 13;
        }
    }

    // Applies a write that returned to the model.
    void Apply(const Report& r)
    {
        auto at = static_cast<std::size_t>(r.recNo - 1);
        if (at == rows.size())
            rows.emplace_back();
        ASSERT_LT(at, rows.size());
        Row& row = rows[at];
        row.name.assign(r.name, sizeof r.name);
        row.ver = r.ver;
        row.deleted = r.deleted != 0;
        if (r.newNote)
            row.note = Note(r.noteSeed);
    }

    // The catalogue's repair after a quiet 70: the index made anew from the table's own
    // descriptions with the index left closed, then the table opened again.
    DATA4* RepairAndOpen()
    {
        error4set(&cb, 0);
        cb.autoOpen = 0;
        DATA4* d = d4open(&cb, Path("k").c_str());
        cb.autoOpen = 1;
        if (!d)
            return nullptr;
        INDEX4* index = i4create(d, nullptr, kTags);
        int rc = index ? i4reindex(index) : error4code(&cb);
        d4close(d);
        return rc == r4success ? d4open(&cb, Path("k").c_str()) : nullptr;
    }

    // Every tag agrees with a sorted scan of the records.
    static void CheckTags(DATA4* d)
    {
        struct Key {
            double id;
            std::string name;
            long ver;
            bool deleted;
        };
        std::vector<Key> keys;
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1))
            keys.push_back({f4double(d4field(d, "ID")), f4str(d4field(d, "NAME")), f4long(d4field(d, "VER")),
                            d4deleted(d) != 0});
        std::vector<long> all(keys.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = static_cast<long>(i) + 1;
        auto sorted = [&](auto less, auto keep) {
            std::vector<long> out;
            std::copy_if(all.begin(), all.end(), std::back_inserter(out), keep);
            std::stable_sort(out.begin(), out.end(), less);
            return out;
        };
        auto k = [&](long rec) -> const Key& { return keys[static_cast<std::size_t>(rec - 1)]; };
        std::vector<long> byId = sorted([&](long a, long b) { return k(a).id < k(b).id; }, [](long) { return true; });
        std::vector<long> byName =
            sorted([&](long a, long b) { return k(a).name < k(b).name; }, [](long) { return true; });
        std::vector<long> byVer =
            sorted([&](long a, long b) { return k(a).ver < k(b).ver; }, [&](long r) { return !k(r).deleted; });
        for (auto [tag, expected] : {std::pair<const char*, std::vector<long>*>{"ID_TAG", &byId},
                                     {"NAME_TAG", &byName},
                                     {"VER_TAG", &byVer}}) {
            std::vector<long> walked;
            ASSERT_EQ(d4tagSelect(d, d4tag(d, tag)), r4success);
            int rc = d4top(d);
            for (; rc == r4success && walked.size() <= keys.size(); rc = d4skip(d, 1))
                walked.push_back(d4recNo(d));
            ASSERT_EQ(rc, r4eof) << tag;
            ASSERT_EQ(walked, *expected) << tag;
        }
        ASSERT_EQ(d4tagSelect(d, nullptr), r4success);
    }

    std::vector<Row> rows;
};

TEST_P(Kill, WritersKilledAtRandomPointsLeaveEveryReturnedWriteAndMatchingTags)
{
    const Mode mode = GetParam();
    const bool batches = mode.buffered || mode.held;
    const std::string path = Path("k");
    std::mt19937 rng(mode.buffered ? 2025 : mode.held ? 31 : 7);
    int answered70 = 0, opened = 0, markedCount = 0, flying = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        const unsigned seed = static_cast<unsigned>(rng());
        pid_t child = Spawn([&] {
            close(reports[0]);
            return Writer(path, mode, seed, reports[1]);
        });
        ASSERT_GT(child, 0);
        close(reports[1]);
        // Seeded points: after some writes returned, and some time into the next ones.
        const long before = static_cast<long>(rng() % 25);
        const auto spin = std::chrono::microseconds(rng() % 400);
        Report r, pending;
        bool inFlight = false;
        auto take = [&](const Report& got) {
            if (!got.done) {
                pending = got;
                inFlight = true;
                return;
            }
            Apply(got);
            inFlight = false;
        };
        for (long seen = 0; seen < before && ReadAll(reports[0], &r, sizeof r);)
            if (take(r), r.done)
                ++seen;
        for (auto until = std::chrono::steady_clock::now() + spin; std::chrono::steady_clock::now() < until;) {
        }
        kill(child, SIGKILL);
        while (ReadAll(reports[0], &r, sizeof r))
            take(r);
        close(reports[0]);
        ASSERT_EQ(ExitCode(child), -1) << "the writer stopped by itself";
        if (HasFatalFailure())
            return;

        // A marked index is made anew by the opener that has the table to itself; one that shares
        // it with another opener answers 70 and leaves the repair to its caller.
        const bool marked = xbase::GetLE32(ReadFile(Path("k.cdx")).data() + 24) != 0;
        markedCount += marked;
        CODE4 other;
        code4init(&other);
        other.autoOpen = 0;
        DATA4* holder = round % 2 ? d4open(&other, path.c_str()) : nullptr;
        error4set(&cb, 0);
        DATA4* d = d4open(&cb, path.c_str());
        if (holder) {
            EXPECT_EQ(d == nullptr, marked);
            if (!d) {
                EXPECT_EQ(error4code(&cb), r4noOpen);
            }
            ASSERT_EQ(d4close(holder), r4success);
        } else {
            EXPECT_NE(d, nullptr) << error4code(&cb);
        }
        if (!d) {
            ++answered70;
            d = RepairAndOpen();
        }
        ASSERT_NE(d, nullptr) << "round " << round << ": " << error4code(&cb);
        ++opened;
        flying += inFlight;
        const long count = d4recCount(d);
        // The write in flight may or may not have happened: its row is taken as the file has it.
        const long uncertain = inFlight ? (pending.recNo ? pending.recNo : static_cast<long>(rows.size()) + 1) : 0;
        ASSERT_TRUE(count == static_cast<long>(rows.size()) ||
                    (inFlight && !pending.recNo && count == static_cast<long>(rows.size()) + 1))
            << count << " records for " << rows.size();
        for (long rec = 1; rec <= count; ++rec) {
            ASSERT_EQ(d4go(d, rec), r4success);
            Row found{f4str(d4field(d, "NAME")), f4long(d4field(d, "VER")), d4deleted(d) != 0,
                      f4memoStr(d4field(d, "NOTE"))};
            if (rec == uncertain || rec > static_cast<long>(rows.size())) {
                if (rec > static_cast<long>(rows.size()))
                    rows.push_back(found);
                rows[static_cast<std::size_t>(rec - 1)] = found;
                continue;
            }
            const Row& want = rows[static_cast<std::size_t>(rec - 1)];
            ASSERT_EQ(found, want) << "record " << rec << " in round " << round;
        }
        rows.resize(static_cast<std::size_t>(count));
        ASSERT_NO_FATAL_FAILURE(CheckTags(d));
        EXPECT_EQ(error4code(&cb), 0);
        ASSERT_EQ(d4close(d), r4success);
    }
    EXPECT_EQ(opened, 150);
    // The kills landed in the middle of writes and (with buffering) of batches, whose indexes
    // were made anew by the opener or, when it shared the table, by the caller after a 70.
    RecordProperty("inFlight", flying);
    RecordProperty("marked", markedCount);
    RecordProperty("answered70", answered70);
    EXPECT_GT(flying, 15);
    if (batches) {
        EXPECT_GT(markedCount, 50);
        EXPECT_GT(answered70, 20);
    }
}

// Rewrites killed at seeded random points: the next exclusive open finds the table either as it
// was or as the rewrite made it, its memos those of its records, its index in agreement, and no
// temporary file left beside it.
TEST_F(Kill, RewritesKilledAtRandomPointsLeaveTheTableWholeAndNoStrayFiles)
{
    cb.accessMode = OPEN4DENY_RW;
    std::mt19937 rng(99);
    auto note = [](const std::string& name) { return "memo of " + name + std::string(name.back() * 3, 'm'); };
    std::map<std::string, bool> names; // live or deleted
    {
        DATA4* d = d4open(&cb, Path("k").c_str());
        ASSERT_NE(d, nullptr);
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1)) {
            std::string name = f4str(d4field(d, "NAME"));
            f4memoAssign(d4field(d, "NOTE"), note(name).c_str());
            names[name] = false;
        }
        ASSERT_EQ(d4close(d), r4success);
    }
    long serial = 100;
    int finished = 0, cut = 0;
    std::chrono::duration<double> took[3];
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The table as the last round left it, made ready for a rewrite that has work to do.
        DATA4* d = d4open(&cb, Path("k").c_str());
        ASSERT_NE(d, nullptr) << error4code(&cb);
        for (int i = 0; i < 30; ++i) {
            std::string name = Name(serial++);
            ASSERT_EQ(d4appendStart(d), r4success);
            ASSERT_EQ(d4blank(d), r4success);
            f4assign(d4field(d, "NAME"), name.c_str());
            f4memoAssign(d4field(d, "NOTE"), note(name).c_str());
            ASSERT_EQ(d4append(d), r4success);
            names[name] = false;
        }
        for (int i = 0; i < 15; ++i) {
            ASSERT_EQ(d4go(d, static_cast<long>(rng() % static_cast<unsigned>(d4recCount(d))) + 1), r4success);
            std::string name = f4str(d4field(d, "NAME"));
            f4memoAssign(d4field(d, "NOTE"), note(name).c_str()); // a new entry, the old one unused
            if (i % 3 == 0) {
                ASSERT_EQ(d4delete(d), r4success);
                names[name] = true;
            }
        }
        ASSERT_EQ(d4close(d), r4success);

        const int op = round % 3;
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        const std::string path = Path("k");
        pid_t child = Spawn([&] {
            close(go[0]);
            CODE4 c4;
            code4init(&c4);
            c4.accessMode = OPEN4DENY_RW;
            DATA4* w = d4open(&c4, path.c_str());
            if (!w || write(go[1], "g", 1) != 1)
                return 1;
            FIELD4INFO extra[] = {{"EXTRA", r4int, 4, 0, 0}};
            const char* removed[] = {"EXTRA"};
            int rc = op == 0   ? d4pack(w)
                     : op == 1 ? d4memoCompress(w)
                               : (d4field(w, "EXTRA") ? d4fieldsRemove(w, 1, removed) : d4fieldsAdd(w, 1, extra));
            if (rc != r4success || write(go[1], "d", 1) != 1)
                return 2;
            return d4close(w) == r4success ? 0 : 3;
        });
        ASSERT_GT(child, 0);
        close(go[1]);
        char step = 0;
        ASSERT_TRUE(ReadAll(go[0], &step, 1));
        // The first rewrite of each kind runs to its end and times the ones after it, which are
        // killed at a seeded point of that time (or just after it).
        const auto started = std::chrono::steady_clock::now();
        if (round >= 3) {
            auto delay = took[op] * static_cast<double>(rng() % 1200) / 1000;
            for (auto until = started + delay; std::chrono::steady_clock::now() < until;) {
            }
            kill(child, SIGKILL);
        }
        bool done = ReadAll(go[0], &step, 1);
        if (round < 3)
            took[op] = std::chrono::steady_clock::now() - started;
        close(go[0]);
        ExitCode(child);
        done ? ++finished : ++cut;

        d = d4open(&cb, Path("k").c_str());
        ASSERT_NE(d, nullptr) << error4code(&cb);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::string file = entry.path().filename().string();
            EXPECT_TRUE(file == "k.dbf" || file == "k.fpt" || file == "k.cdx") << file;
        }
        std::map<std::string, bool> found;
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1)) {
            std::string name = f4str(d4field(d, "NAME"));
            ASSERT_EQ(std::string(f4memoStr(d4field(d, "NOTE"))), note(name)) << name;
            found[name] = d4deleted(d) != 0;
        }
        std::map<std::string, bool> packed;
        for (const auto& [name, deleted] : names)
            if (!deleted)
                packed[name] = false;
        if (op == 0 && (done || found == packed))
            names = packed;
        ASSERT_EQ(found, names) << (done ? "finished" : "killed");
        ASSERT_NO_FATAL_FAILURE(CheckTags(d));
        ASSERT_EQ(d4close(d), r4success);
    }
    RecordProperty("finished", finished);
    RecordProperty("cut", cut);
    EXPECT_GT(cut, 20);
}

// ---- gathered appends, killed at every write

// A traced child that stopped itself: let go, and killed at the entry of its n-th positioned write
// from there. 1 when it was killed there, 0 when it ended well before, -1 when it failed.
int KillAtWrite(pid_t child, int n)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status) ||
        ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0)
        return -1;
    int writes = 0, pass = 0; // the signal handed on: none for the child's own stop
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, pass) != 0 || waitpid(child, &status, 0) != child)
            return -1;
        pass = 0;
        if (WIFEXITED(status))
            return WEXITSTATUS(status) == 0 ? 0 : -1;
        if (WIFSIGNALED(status))
            return -1;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pass = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0)
            return -1;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY && info.entry.nr == SYS_pwrite64 && ++writes == n) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return 1;
        }
    }
}

// Whether this process may trace a child of its own (a container's policy may forbid it).
bool MayTraceChildren()
{
    const pid_t child = fork();
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(1);
        raise(SIGSTOP);
        _exit(0);
    }
    if (child < 0)
        return false;
    int status = 0;
    const bool traced = waitpid(child, &status, 0) == child && WIFSTOPPED(status);
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return traced;
}

// Two gathered batches of appends (memos empty, short and longer than a block), then the end of
// the hold: a writer killed before each of its writes in turn leaves a table that opens with its
// index made anew, every record of the batches that returned, and of the batch under way only
// whole records with their memos, in order.
TEST_F(Kill, GatheredAppendsKilledBeforeEachWriteLeaveEveryReturnedBatch)
{
    if (!MayTraceChildren())
        GTEST_SKIP() << "this machine does not let a process trace its children";
    constexpr int kBatches = 2, kPerBatch = 5;
    std::vector<Row> planned = rows;
    for (int b = 0; b < kBatches; ++b)
        for (int i = 0; i < kPerBatch; ++i) {
            const std::string name = Name(1000 + b * 10 + i);
            planned.push_back({name, b * 10 + i, false, i ? name + std::string(i * 350, 'g') : std::string()});
        }
    const std::string path = Path("k");
    const std::string files[] = {"k.dbf", "k.fpt", "k.cdx"};
    std::map<std::string, std::string> pristine;
    for (const std::string& f : files)
        pristine[f] = ReadFile(Path(f));
    struct Case {
        const char* what;
        bool exclusive; // buffered; else shared, held whole
    } cases[] = {{"held batch of a shared table", false}, {"exclusive and buffered", true}};
    for (const Case& c : cases) {
        int kills = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(c.what) + ", killed before write " + std::to_string(n));
            ASSERT_LT(n, 200) << "the writer never ended";
            for (const std::string& f : files)
                WriteFile(Path(f), pristine[f]);
            int reports[2];
            ASSERT_EQ(pipe(reports), 0);
            const bool exclusive = c.exclusive;
            pid_t child = Spawn([&] {
                close(reports[0]);
                if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
                    return 10;
                CODE4 c4;
                code4init(&c4);
                c4.lockAttempts = -1;
                c4.accessMode = exclusive ? OPEN4DENY_RW : OPEN4DENY_NONE;
                code4optStart(&c4);
                DATA4* d = d4open(&c4, path.c_str());
                if (!d || d4optimizeWrite(d, 1) != r4success || d4lockAddFile(d) != r4success ||
                    code4lock(&c4) != r4success)
                    return 11;
                raise(SIGSTOP);
                for (int b = 0; b < kBatches; ++b) {
                    int rc = d4gatherAppends(d, [&] {
                        for (int i = 0; i < kPerBatch; ++i) {
                            const Row& row = planned[rows.size() + static_cast<std::size_t>(b * kPerBatch + i)];
                            if (int rc = d4appendStart(d); rc != r4success)
                                return rc;
                            d4blank(d);
                            f4assign(d4field(d, "NAME"), row.name.c_str());
                            f4assignLong(d4field(d, "VER"), row.ver);
                            f4memoAssign(d4field(d, "NOTE"), row.note.c_str());
                            if (int rc = d4append(d); rc != r4success)
                                return rc;
                        }
                        return 0;
                    });
                    if (rc != r4success || write(reports[1], "b", 1) != 1)
                        return 12;
                }
                return d4unlock(d) == r4success && d4close(d) == r4success ? 0 : 13;
            });
            ASSERT_GT(child, 0);
            close(reports[1]);
            const int killed = KillAtWrite(child, n);
            ASSERT_GE(killed, 0);
            long returned = 0;
            for (char r = 0; ReadAll(reports[0], &r, 1);)
                ++returned;
            close(reports[0]);
            if (!killed) {
                ASSERT_EQ(returned, kBatches);
                break;
            }
            ++kills;

            error4set(&cb, 0);
            DATA4* d = d4open(&cb, path.c_str());
            ASSERT_NE(d, nullptr) << error4code(&cb);
            const long count = d4recCount(d);
            ASSERT_GE(count, static_cast<long>(rows.size()) + returned * kPerBatch);
            ASSERT_LE(count, static_cast<long>(planned.size()));
            for (long rec = 1; rec <= count; ++rec) {
                ASSERT_EQ(d4go(d, rec), r4success);
                Row found{f4str(d4field(d, "NAME")), f4long(d4field(d, "VER")), d4deleted(d) != 0,
                          f4memoStr(d4field(d, "NOTE"))};
                ASSERT_EQ(found, planned[static_cast<std::size_t>(rec - 1)]) << "record " << rec;
            }
            ASSERT_NO_FATAL_FAILURE(CheckTags(d));
            EXPECT_EQ(error4code(&cb), 0);
            ASSERT_EQ(d4close(d), r4success);
        }
        EXPECT_GT(kills, 3) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Kill,
                         ::testing::Values(Mode{"buffered", true, false}, Mode{"shared", false, false},
                                           Mode{"heldBatches", false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace

} // namespace kill_test
