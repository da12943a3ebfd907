// Tables shared between engine instances of one process and between processes: record, file and
// header locks, what one instance's appends and changes show to the others, change counts,
// buffering, the error hook, and tables left by a writer that was killed.

#include "platform/xbase/tests/Fixture.h"

#include "platform/xbase/Format.h"
#include "platform/xbase/Gather.h"
#include "platform/xbase/KeyWalk.h"
#include "platform/xbase/Walk.h"
#include "testsupport/Wait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <fstream>
#include <functional>
#include <future>
#include <poll.h>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sharing_test {

namespace {

const FIELD4INFO* const kFields = kSharedFields;
const TAG4INFO kTags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0}, {"NAME_TAG", "NAME", nullptr, 0, 0}, {}};

std::string Name(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "K%06d", i);
    return text;
}

// The first problem any of a test's threads reports; the threads stop at their next check of
// failed(). text() is read once they are joined.
class FirstProblem {
public:
    void operator()(const std::string& what)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!failed_.exchange(true))
            text_ = what;
    }
    bool failed() const { return failed_; }
    const std::string& text() const { return text_; }

private:
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::string text_;
};

class Sharing : public XBaseTest {
protected:
    void SetUp() override
    {
        XBaseTest::SetUp();
        ASSERT_EQ(code4init(&other), r4success);
        Make();
    }

    // The table of five records.
    void Make()
    {
        DATA4* d = d4create(&cb, Path("t").c_str(), kFields, kTags);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(Append(d, i), r4success);
        ASSERT_EQ(d4close(d), r4success);
    }

    static int Append(DATA4* d, int i)
    {
        int rc = d4appendStart(d);
        if (rc != r4success)
            return rc;
        d4blank(d);
        f4assign(d4field(d, "NAME"), Name(i).c_str());
        f4assignLong(d4field(d, "VER"), 0);
        f4memoAssign(d4field(d, "NOTE"), ("note of " + Name(i)).c_str());
        return d4append(d);
    }

    // Opens the table through an instance of its own (shared, as the catalogue opens it).
    DATA4* OpenWith(CODE4& c4)
    {
        c4.lockAttempts = 2;
        DATA4* d = d4open(&c4, Path("t").c_str());
        EXPECT_NE(d, nullptr) << c4.errorCode;
        return d;
    }

    // A writer and four readers at once (ReadersNeverSeeLessThanTheWriterHasReturned).
    void ReadersSeeWhatTheWriterReturned(bool held)
    {
        constexpr int kAppends = 150;
        constexpr int kReaderOps = 400;
        constexpr int kHeld = 7; // writes in a held batch
        std::vector<std::atomic<int>> versions(kAppends + 5);
        std::atomic<int> published{5};
        FirstProblem fail;
        const std::string path = Path("t");

        std::thread writer([&] {
            CODE4 c4;
            code4init(&c4);
            c4.lockEnforce = 1;
            if (held)
                code4optStart(&c4);
            DATA4* d = d4open(&c4, path.c_str());
            if (!d)
                return fail("writer open: " + std::to_string(c4.errorCode));
            if (held)
                d4optimizeWrite(d, 1);
            d4tagSelect(d, d4tag(d, "NAME_TAG"));
            std::vector<std::pair<int, int>> changed; // record, version: published when the hold ends
            for (int i = 5; i < kAppends + 5 && !fail.failed(); ++i) {
                if (held && (i - 5) % kHeld == 0) {
                    d4lockAddFile(d);
                    if (code4lock(&c4) != r4success)
                        return fail("hold " + std::to_string(i));
                }
                if (Append(d, i) != r4success)
                    return fail("append " + std::to_string(i));
                // Every third append, a change of an older record.
                int k = i / 3;
                if (i % 3 == 0) {
                    int v = versions[k] + 1;
                    if (d4seek(d, Name(k).c_str()) != r4success || d4lock(d, d4recNo(d)) != r4success)
                        return fail("lock " + std::to_string(k));
                    f4assignLong(d4field(d, "VER"), v);
                    changed.emplace_back(k, v);
                }
                if (held && (i - 4) % kHeld != 0 && i + 1 < kAppends + 5)
                    continue;
                if (d4unlock(d) != r4success)
                    return fail("write " + std::to_string(i));
                for (auto [record, version] : changed)
                    versions[record] = version;
                changed.clear();
                published = i + 1;
            }
            d4close(d);
        });
        std::vector<std::thread> readers;
        for (int r = 0; r < 4; ++r) {
            readers.emplace_back([&, r] {
                CODE4 c4;
                code4init(&c4);
                DATA4* d = d4open(&c4, path.c_str());
                if (!d)
                    return fail("reader open: " + std::to_string(c4.errorCode));
                d4tagSelect(d, d4tag(d, "NAME_TAG"));
                unsigned seed = 17u * (r + 1);
                for (int op = 0; op < kReaderOps && !fail.failed(); ++op) {
                    seed = seed * 1103515245u + 12345u;
                    int known = published;
                    int k = static_cast<int>((seed >> 8) % static_cast<unsigned>(known));
                    int version = versions[k];
                    if (d4seek(d, Name(k).c_str()) != r4success)
                        return fail("seek " + Name(k));
                    if (f4long(d4field(d, "VER")) < version)
                        return fail("stale " + Name(k));
                    if (std::string(f4memoStr(d4field(d, "NOTE"))) != "note of " + Name(k))
                        return fail("memo " + Name(k));
                    if (d4recCount(d) < known)
                        return fail("count");
                }
                if (error4code(&c4) != 0)
                    fail("reader error " + std::to_string(error4code(&c4)));
                d4close(d);
            });
        }
        writer.join();
        for (auto& t : readers)
            t.join();
        EXPECT_FALSE(fail.failed()) << fail.text();
    }

    CODE4 other;
};

TEST_F(Sharing, RecordAndFileLocksKeepInstancesApart)
{
    DATA4* a = OpenWith(cb);
    DATA4* b = OpenWith(other);
    ASSERT_TRUE(a && b);

    EXPECT_EQ(d4lock(a, 1), r4success);
    EXPECT_EQ(d4lock(a, 1), r4success); // held already
    EXPECT_EQ(d4lock(b, 1), r4locked);
    EXPECT_EQ(d4lock(b, 2), r4success);
    EXPECT_EQ(d4lock(a, 2), r4locked);
    EXPECT_EQ(d4unlock(a), r4success);
    EXPECT_EQ(d4lock(b, 1), r4success);
    EXPECT_EQ(d4unlock(b), r4success);

    // A file lock keeps others from every record and from appending, not its holder.
    EXPECT_EQ(d4lockAddFile(a), r4success);
    EXPECT_EQ(code4lock(&cb), r4success);
    EXPECT_EQ(d4lock(b, 3), r4locked);
    EXPECT_EQ(Append(b, 50), r4locked);
    EXPECT_EQ(d4lock(a, 3), r4success);
    EXPECT_EQ(Append(a, 51), r4success);
    EXPECT_EQ(code4unlock(&cb), r4success);
    EXPECT_EQ(d4lock(b, 3), r4success);
    EXPECT_EQ(Append(b, 52), r4success);
    EXPECT_EQ(d4recCount(a), 7);

    // A file lock cannot be had while another instance holds a record lock.
    EXPECT_EQ(d4lockAddFile(a), r4success);
    EXPECT_EQ(code4lock(&cb), r4locked);
    EXPECT_EQ(d4unlock(b), r4success);
    EXPECT_EQ(code4lockClear(&cb), r4success);
    EXPECT_EQ(code4lock(&cb), r4success); // nothing queued
    EXPECT_EQ(d4lock(b, 4), r4success);   // and nothing taken
}

TEST_F(Sharing, QueuedFileLocksAreTakenAllOrNone)
{
    DATA4* a1 = OpenWith(cb);
    ASSERT_NE(a1, nullptr);
    ASSERT_NE(d4create(&cb, Path("u").c_str(), kFields, kTags), nullptr);
    DATA4* b1 = OpenWith(other);
    DATA4* b2 = d4open(&other, Path("u").c_str());
    ASSERT_TRUE(b1 && b2);
    DATA4* a2 = d4open(&cb, Path("u").c_str());
    ASSERT_NE(a2, nullptr);

    ASSERT_EQ(d4lock(a2, 1), r4success); // no record 1 yet: the lock is taken all the same
    ASSERT_EQ(d4lock(b1, 3), r4success);
    EXPECT_EQ(d4lockAddFile(b1), r4success);
    EXPECT_EQ(d4lockAddFile(b2), r4success);
    EXPECT_EQ(code4lock(&other), r4locked);
    EXPECT_EQ(d4lock(a1, 1), r4success) << "the first table's lock went back with the failure";
    EXPECT_EQ(d4lock(a1, 3), r4locked) << "a record lock held before it stays";
    EXPECT_EQ(d4unlock(a1), r4success);
    EXPECT_EQ(d4unlock(a2), r4success);
    EXPECT_EQ(code4lock(&other), r4success) << "the queue stays until cleared";
    EXPECT_EQ(d4lock(a1, 1), r4locked);
    EXPECT_EQ(d4lock(a2, 1), r4locked);
    EXPECT_EQ(code4unlock(&other), r4success);
    EXPECT_EQ(d4lock(a1, 1), r4success);
}

TEST_F(Sharing, AppendsAndChangesOfOneInstanceAreSeenByTheNextMoveOfAnother)
{
    DATA4* a = OpenWith(cb);
    DATA4* b = OpenWith(other);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(d4tagSelect(b, d4tag(b, "NAME_TAG")), r4success);
    EXPECT_EQ(d4seek(b, Name(5).c_str()), r4eof);

    // Appends from both sides number their records and automatic ids without a clash.
    for (int i = 5; i < 25; ++i)
        ASSERT_EQ(Append(i % 2 ? a : b, i), r4success);
    EXPECT_EQ(d4recCount(a), 25);
    EXPECT_EQ(d4recCount(b), 25);
    for (int i = 0; i < 25; ++i) {
        DATA4* reader = i % 2 ? b : a;
        ASSERT_EQ(d4tagSelect(reader, d4tag(reader, "NAME_TAG")), r4success);
        ASSERT_EQ(d4seek(reader, Name(i).c_str()), r4success) << i;
        EXPECT_STREQ(f4memoStr(d4field(reader, "NOTE")), ("note of " + Name(i)).c_str());
    }
    ASSERT_EQ(d4tagSelect(a, d4tag(a, "ID_TAG")), r4success);
    long count = 0;
    double last = 0;
    for (int rc = d4top(a); rc == r4success; rc = d4skip(a, 1), ++count) {
        EXPECT_GT(f4double(d4field(a, "ID")), last);
        last = f4double(d4field(a, "ID"));
    }
    EXPECT_EQ(count, 25);
    EXPECT_EQ(d4bottom(b), r4success);
    EXPECT_EQ(d4go(b, 25), r4success);

    // A change written under a lock is read by the other's next seek and by its next lock.
    ASSERT_EQ(d4seek(b, Name(3).c_str()), r4success);
    ASSERT_EQ(d4tagSelect(a, d4tag(a, "NAME_TAG")), r4success);
    ASSERT_EQ(d4seek(a, Name(3).c_str()), r4success);
    ASSERT_EQ(d4lock(a, d4recNo(a)), r4success);
    f4assignLong(d4field(a, "VER"), 7);
    f4assign(d4field(a, "NAME"), "RENAMED");
    ASSERT_EQ(d4unlock(a), r4success);
    EXPECT_EQ(d4lock(b, d4recNo(b)), r4success);
    EXPECT_EQ(f4long(d4field(b, "VER")), 7) << "the lock reads the record as it now stands";
    EXPECT_EQ(d4unlock(b), r4success);
    EXPECT_EQ(d4seek(b, "RENAMED"), r4success);
    EXPECT_NE(d4seek(b, Name(3).c_str()), r4success);
}

// A walk reads the index's header once per stretch and keeps the records it read until the stretch
// ends: the next walk reads again what another instance changed in between (a key renamed, a
// record appended, a column that no key holds).
TEST_F(Sharing, RelationWalksSeeChangesMadeBetweenThem)
{
    DATA4* a = OpenWith(cb);
    DATA4* b = OpenWith(other);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(d4tagSelect(a, d4tag(a, "NAME_TAG")), r4success); // records are read through the tag
    auto count = [&](const char* query) {
        RELATE4* r = relate4init(a);
        relate4querySet(r, query);
        long n = relate4count(r);
        relate4free(r);
        return n;
    };
    EXPECT_EQ(count("NAME = 'K000003'"), 1);
    EXPECT_EQ(count("NAME = 'RENAMED'"), 0);
    EXPECT_EQ(count("VER = 7"), 0);
    ASSERT_EQ(d4go(b, 4), r4success);
    ASSERT_EQ(d4lock(b, 4), r4success);
    f4assign(d4field(b, "NAME"), "RENAMED");
    f4assignLong(d4field(b, "VER"), 7);
    ASSERT_EQ(d4unlock(b), r4success);
    ASSERT_EQ(Append(b, 40), r4success);
    EXPECT_EQ(count("NAME = 'RENAMED'"), 1);
    EXPECT_EQ(count("NAME = 'K000003'"), 0);
    EXPECT_EQ(count("NAME = 'K000040'"), 1);
    EXPECT_EQ(count("VER = 7"), 1);
    // A walk that reads its records ahead while it holds the index sees them as written.
    auto walkedVersions = [&] {
        RELATE4* r = relate4init(a);
        long sum = 0;
        EXPECT_EQ(relate4walk(r, [&] {
                      sum += f4long(d4field(a, "VER"));
                      return static_cast<int>(r4success);
                  }),
                  r4success);
        relate4free(r);
        return sum;
    };
    EXPECT_EQ(walkedVersions(), 7);
    ASSERT_EQ(d4go(b, 2), r4success);
    ASSERT_EQ(d4lock(b, 2), r4success);
    f4assignLong(d4field(b, "VER"), 5);
    ASSERT_EQ(d4unlock(b), r4success);
    EXPECT_EQ(walkedVersions(), 12);
}

// A walk of given records reads them where the table's file has them, and goes on doing so from
// walk to walk: what another instance changed or appended in between is read as written, and so
// is the table after this instance rewrote it.
TEST_F(Sharing, WalksOfGivenRecordsReadWhatOthersWroteBetweenThem)
{
    DATA4* a = OpenWith(cb);
    DATA4* b = OpenWith(other);
    ASSERT_TRUE(a && b);
    auto walked = [&](std::vector<long> records) {
        std::string names;
        EXPECT_EQ(d4walkRecords(a, records.data(), records.size(),
                                [&] {
                                    names += std::string(f4str(d4field(a, "NAME")), 7) + ":" +
                                             std::to_string(f4long(d4field(a, "VER"))) + " ";
                                    return static_cast<int>(r4success);
                                }),
                  r4success);
        return names;
    };
    EXPECT_EQ(walked({1, 3, 5}), "K000000:0 K000002:0 K000004:0 ");
    ASSERT_EQ(d4go(b, 3), r4success);
    ASSERT_EQ(d4lock(b, 3), r4success);
    f4assignLong(d4field(b, "VER"), 9);
    ASSERT_EQ(d4unlock(b), r4success);
    for (int i = 5; i < 400; ++i) // well past the file's length at the first walk
        ASSERT_EQ(Append(b, i), r4success);
    ASSERT_EQ(d4unlock(b), r4success);
    EXPECT_EQ(walked({3, 5, 6, 400}), "K000002:9 K000004:0 K000005:0 K000399:0 ");
    ASSERT_EQ(d4close(b), r4success);
    ASSERT_EQ(d4go(a, 2), r4success);
    ASSERT_EQ(d4delete(a), r4success);
    ASSERT_EQ(d4pack(a), r4success); // a new file in the table's place
    EXPECT_EQ(walked({1, 2, 399}), "K000000:0 K000002:9 K000399:0 ");
}

// A large table's view is kept from walk to walk as a small one's is (seeing it anew faulted every
// page a search read in again), and still shows what another process changed in place or appended
// past it since: it grows over the appended records, keeping its pages.
TEST_F(Sharing, ALargeTablesViewIsKeptBetweenWalksAndShowsAnotherProcesssWrites)
{
    // Records of 60 KB (the shared columns and wide fillers), 1,200 of them: a file far larger
    // than a small table's.
    const std::string path = Path("large");
    {
        std::vector<std::string> names;
        for (int i = 0; i < 236; ++i)
            names.push_back("FILL" + std::to_string(i));
        std::vector<FIELD4INFO> fields(kSharedFields, kSharedFields + 4);
        for (const std::string& name : names)
            fields.push_back({name.c_str(), r4str, 254, 0, 0});
        fields.push_back({nullptr, 0, 0, 0, 0});
        DATA4* made = d4create(&cb, path.c_str(), fields.data(), kTags);
        ASSERT_NE(made, nullptr) << cb.errorCode;
        for (int i = 0; i < 1200; ++i)
            ASSERT_EQ(Append(made, i), r4success);
        ASSERT_EQ(d4close(made), r4success);
    }
    // Another process's change of record 600, or its ten appends, made and ended.
    auto changedByAnotherProcess = [&](bool append) {
        const pid_t child = Spawn([&] {
            CODE4 c4;
            code4init(&c4);
            DATA4* t = d4open(&c4, path.c_str());
            if (!t || d4go(t, 600) != r4success || d4lock(t, 600) != r4success)
                return 1;
            if (!append)
                f4assignLong(d4field(t, "VER"), 9);
            for (int i = 1200; append && i < 1210; ++i)
                if (Append(t, i) != r4success)
                    return 2;
            return d4unlock(t) == r4success && d4close(t) == r4success ? 0 : 3;
        });
        return child > 0 ? ExitCode(child) : -1;
    };
    DATA4* d = d4open(&cb, path.c_str());
    ASSERT_NE(d, nullptr);
    auto walked = [&](std::vector<long> records) {
        std::string names;
        EXPECT_EQ(d4walkRecords(d, records.data(), records.size(),
                                [&] {
                                    names += std::string(f4str(d4field(d, "NAME")), 7) + ":" +
                                             std::to_string(f4long(d4field(d, "VER"))) + " ";
                                    return static_cast<int>(r4success);
                                }),
                  r4success);
        return names;
    };
    EXPECT_EQ(walked({1, 600, 1200}), "K000000:0 K000599:0 K001199:0 ");
    ASSERT_EQ(changedByAnotherProcess(false), 0);
    EXPECT_EQ(walked({600, 1200}), "K000599:9 K001199:0 ");
    EXPECT_EQ(d->viewMaps(), 1u) << "the view was made again for a walk of the same file";
    ASSERT_EQ(changedByAnotherProcess(true), 0);
    EXPECT_EQ(walked({1, 1200, 1201, 1210}), "K000000:0 K001199:0 K001200:0 K001209:0 ");
    EXPECT_EQ(d->viewMaps(), 1u) << "the view was made again rather than grown";
    ASSERT_EQ(d4close(d), r4success);
}

// Between the stretches of a walk its indexes are let go: another instance can write there (its
// update would wait for the walk's hold otherwise), and the walk reads the records it comes to
// afterwards as written, even those it had read ahead before. A non-zero answer there ends it; a
// visit may ask for such a pause at once.
TEST_F(Sharing, AWalkLetsOthersWriteBetweenStretchesAndReadsWhatTheyWrote)
{
    DATA4* a = OpenWith(cb);
    DATA4* b = OpenWith(other);
    ASSERT_TRUE(a && b);
    constexpr long kRecords = 5000, kStretch = 2048;
    for (int i = 5; i < kRecords; ++i)
        ASSERT_EQ(Append(b, i), r4success);
    ASSERT_EQ(d4unlock(b), r4success);
    // The first record after the first stretch (read ahead with those before it) and one further on.
    const long changed[] = {kStretch + 1, 2 * kStretch + 4};
    RELATE4* r = relate4init(a);
    std::vector<long> pauses;
    long visits = 0, sum = 0;
    EXPECT_EQ(relate4walk(
                  r,
                  [&] {
                      ++visits;
                      sum += f4long(d4field(a, "VER"));
                      return static_cast<int>(r4success);
                  },
                  [&] {
                      pauses.push_back(visits);
                      for (long rec : changed) {
                          if (d4go(b, rec) != r4success || d4lock(b, rec) != r4success)
                              return -1;
                          f4assignLong(d4field(b, "VER"), 1000 * static_cast<long>(pauses.size()));
                          if (d4unlock(b) != r4success)
                              return -1;
                      }
                      return static_cast<int>(r4success);
                  }),
              r4success);
    EXPECT_EQ(visits, kRecords);
    EXPECT_EQ(pauses, (std::vector<long>{kStretch, 2 * kStretch}));
    // Record 2049 as written at the first pause; record 4100 as written at the second.
    EXPECT_EQ(sum, 1000 + 2000);
    visits = 0;
    auto count = [&] {
        ++visits;
        return static_cast<int>(r4success);
    };
    EXPECT_EQ(relate4walk(r, count, [] { return 55; }), 55);
    EXPECT_EQ(visits, kStretch);
    // A visit that answers r4pause ends its stretch there; the walk goes on after between.
    visits = 0;
    pauses.clear();
    EXPECT_EQ(relate4walk(
                  r, [&] { return ++visits == 3 ? r4pause : static_cast<int>(r4success); },
                  [&] {
                      pauses.push_back(visits);
                      return static_cast<int>(r4success);
                  }),
              r4success);
    EXPECT_EQ(visits, kRecords);
    EXPECT_EQ(pauses, (std::vector<long>{3, kStretch, 2 * kStretch}));
    relate4free(r);
}

// The memos a walk's query reads come from runs of the memo file read ahead while the walk holds
// the index: entries of every size (empty, within one block, across the end of a run, longer than
// a run) read whole, and a memo that another instance changed between walks is read anew.
TEST_F(Sharing, MemoQueriesReadEveryEntryWholeAndSeeChangesBetweenWalks)
{
    DATA4* a = OpenWith(cb);
    DATA4* b = OpenWith(other);
    ASSERT_TRUE(a && b);
    const std::size_t sizes[] = {0, 3, 500, 520, 40000, 30000, 70000, 12, 1 << 17, 9};
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(d4appendStart(b), r4success);
        d4blank(b);
        f4assign(d4field(b, "NAME"), Name(100 + i).c_str());
        const std::string note = std::string(sizes[i], 'x') + "#" + Name(100 + i) + "#";
        ASSERT_EQ(f4memoAssignN(d4field(b, "NOTE"), note.data(), static_cast<unsigned>(note.size())), r4success);
        ASSERT_EQ(d4append(b), r4success);
    }
    ASSERT_EQ(d4unlock(b), r4success);
    auto count = [&](const std::string& query) {
        RELATE4* r = relate4init(a);
        relate4querySet(r, query.c_str());
        long n = relate4count(r);
        relate4free(r);
        return n;
    };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(count("'#" + Name(100 + i) + "#' $ NOTE"), 1) << sizes[i];
    EXPECT_EQ(count("'#K0001' $ NOTE"), 10);
    EXPECT_EQ(count("'note of' $ NOTE"), 5);
    ASSERT_EQ(d4go(b, 10), r4success);
    ASSERT_EQ(d4lock(b, 10), r4success);
    ASSERT_EQ(f4memoAssign(d4field(b, "NOTE"), "changed"), r4success);
    ASSERT_EQ(d4unlock(b), r4success);
    EXPECT_EQ(count("'#" + Name(104) + "#' $ NOTE"), 0);
    EXPECT_EQ(count("'changed' $ NOTE"), 1);
    EXPECT_EQ(count("'#K0001' $ NOTE"), 9);
}

TEST_F(Sharing, EnforcedLocksRefuseChangesToRecordsNotLocked)
{
    other.lockEnforce = 1;
    DATA4* a = OpenWith(cb);
    DATA4* b = OpenWith(other);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(d4go(b, 2), r4success);
    f4assignLong(d4field(b, "VER"), 9);
    EXPECT_EQ(d4write(b), e4lock);
    EXPECT_EQ(d4skip(b, 1), e4lock) << "the refused change is dropped";
    EXPECT_EQ(d4skip(b, 1), r4success);
    ASSERT_EQ(d4go(b, 2), r4success);
    EXPECT_EQ(f4long(d4field(b, "VER")), 0);
    ASSERT_EQ(d4lock(b, 2), r4success);
    f4assignLong(d4field(b, "VER"), 9);
    EXPECT_EQ(d4write(b), r4success);
    EXPECT_EQ(Append(b, 60), r4success) << "an append locks by itself";
    EXPECT_EQ(d4unlock(b), r4success);
    ASSERT_EQ(d4go(a, 2), r4success);
    EXPECT_EQ(f4long(d4field(a, "VER")), 9);
    error4set(&other, 0);

    // The appended record stays locked by its appender, which goes on to change it, until
    // d4unlock.
    ASSERT_EQ(Append(b, 61), r4success);
    const long added = d4recNo(b);
    f4assignLong(d4field(b, "VER"), 5);
    EXPECT_EQ(d4write(b), r4success);
    EXPECT_EQ(d4lock(a, added), r4locked);
    f4assignLong(d4field(b, "VER"), 6);
    EXPECT_EQ(d4unlock(b), r4success);
    EXPECT_EQ(d4lock(a, added), r4success);
    ASSERT_EQ(d4go(a, added), r4success);
    EXPECT_EQ(f4long(d4field(a, "VER")), 6);
    EXPECT_EQ(error4code(&other), 0);
}

TEST_F(Sharing, ChangeCountsGrowWithWritesOfAnyInstance)
{
    DATA4* a = OpenWith(cb);
    DATA4* b = OpenWith(other);
    ASSERT_TRUE(a && b);
    long long before = d4changeCount(a);
    EXPECT_EQ(d4changeCount(a), before) << "nothing written";
    ASSERT_EQ(Append(b, 70), r4success);
    long long afterAppend = d4changeCount(a);
    EXPECT_GT(afterAppend, before);
    EXPECT_EQ(d4changeCount(b), afterAppend) << "one count per file";
    ASSERT_EQ(d4go(b, 1), r4success);
    ASSERT_EQ(d4lock(b, 1), r4success);
    f4assignLong(d4field(b, "VER"), 3);
    ASSERT_EQ(d4unlock(b), r4success);
    EXPECT_GT(d4changeCount(a), afterAppend);
}

TEST_F(Sharing, WriteBufferingHoldsIndexPagesAndTheCountOnlyForExclusiveTables)
{
    cb.accessMode = OPEN4DENY_RW;
    DATA4* a = OpenWith(cb);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(code4optStart(&cb), r4success);
    ASSERT_EQ(d4optimize(a, 1), r4success);
    const std::string unchanged = ReadFile(Path("t.cdx"));
    auto marked = [&] { return xbase::GetLE32(ReadFile(Path("t.cdx")).data() + 24) != 0; };
    for (int i = 5; i < 15; ++i)
        ASSERT_EQ(Append(a, i), r4success);
    // The count goes with the batch's first append, marked as behind the records that follow it
    // (an open after a writer died takes them in).
    std::string data = ReadFile(Path("t.dbf"));
    EXPECT_EQ(xbase::GetLE32(data.data() + 4), 6u);
    EXPECT_EQ(data[14], 1);
    EXPECT_EQ(data.size(), xbase::GetLE16(data.data() + 8) + 15u * xbase::GetLE16(data.data() + 10) + 1)
        << "every record is written";
    std::string held = ReadFile(Path("t.cdx"));
    EXPECT_TRUE(marked()) << "the index is marked while its pages wait in memory";
    xbase::PutLE32(held.data() + 24, 0);
    EXPECT_EQ(held, unchanged) << "the mark is all that was written";
    ASSERT_EQ(d4go(a, 7), r4success);
    f4assignLong(d4field(a, "VER"), 4);
    long n = 0;
    for (int rc = d4top(a); rc == r4success; rc = d4skip(a, 1))
        n += f4long(d4field(a, "VER"));
    EXPECT_EQ(n, 4) << "buffered reads see the buffer's own change";
    ASSERT_EQ(code4optSuspend(&cb), r4success);
    data = ReadFile(Path("t.dbf"));
    EXPECT_EQ(xbase::GetLE32(data.data() + 4), 15u);
    EXPECT_EQ(data[14], 0);
    EXPECT_FALSE(marked());
    EXPECT_NE(ReadFile(Path("t.cdx")), unchanged);
    ASSERT_EQ(d4close(a), r4success);

    // Shared tables are never buffered: the other instance sees each append at once.
    cb.accessMode = OPEN4DENY_NONE;
    a = OpenWith(cb);
    DATA4* b = OpenWith(other);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(code4optStart(&cb), r4success);
    ASSERT_EQ(d4optimizeWrite(a, 1), r4success);
    ASSERT_EQ(d4optimize(a, 1), r4success);
    ASSERT_EQ(Append(a, 15), r4success);
    ASSERT_EQ(d4tagSelect(b, d4tag(b, "NAME_TAG")), r4success);
    EXPECT_EQ(d4seek(b, Name(15).c_str()), r4success);
    ASSERT_EQ(d4go(a, 1), r4success);
    ASSERT_EQ(d4go(b, 1), r4success);
    ASSERT_EQ(d4lock(b, 1), r4success);
    f4assignLong(d4field(b, "VER"), 8);
    ASSERT_EQ(d4unlock(b), r4success);
    ASSERT_EQ(d4go(a, 1), r4success);
    EXPECT_EQ(f4long(d4field(a, "VER")), 8);
}

TEST_F(Sharing, RewritesWaitUntilNoOneElseHasTheTableOpen)
{
    DATA4* a = OpenWith(cb);
    DATA4* b = OpenWith(other);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(d4go(a, 2), r4success);
    ASSERT_EQ(d4lock(a, 2), r4success);
    ASSERT_EQ(d4delete(a), r4success);
    ASSERT_EQ(d4unlock(a), r4success);
    FIELD4INFO added[] = {{"MORE", r4int, 4, 0, 0}};
    const char* removed[] = {"VER"};
    // Each would put new files in place of those the other instance goes on using.
    EXPECT_EQ(d4pack(a), r4locked);
    EXPECT_EQ(d4zap(a, 1, 1), r4locked);
    EXPECT_EQ(d4memoCompress(a), r4locked);
    EXPECT_EQ(d4reindex(a), r4locked);
    EXPECT_EQ(d4fieldsAdd(a, 1, added), r4locked);
    EXPECT_EQ(d4fieldsRemove(a, 1, removed), r4locked);
    EXPECT_EQ(i4create(a, nullptr, kTags), nullptr);
    EXPECT_EQ(Append(b, 80), r4success);
    ASSERT_EQ(d4close(b), r4success);
    EXPECT_EQ(d4pack(a), r4success);
    EXPECT_EQ(d4recCount(a), 5) << "the record the other instance appended stays";
    ASSERT_EQ(d4tagSelect(a, d4tag(a, "NAME_TAG")), r4success);
    EXPECT_EQ(d4seek(a, Name(80).c_str()), r4success);
}

// What another opener appended (from an instance of this process or from another process) is
// part of every whole-table change and scan, whatever this instance counted before.
TEST_F(Sharing, WholeTableChangesAndScansSeeWhatOthersAppended)
{
    FIELD4INFO added[] = {{"MORE", r4int, 4, 0, 0}};
    const char* removed[] = {"VER"};
    struct Case {
        const char* what;
        std::function<int(DATA4*)> change;
    } cases[] = {
        {"pack", [](DATA4* d) { return d4pack(d); }},
        {"reindex", [](DATA4* d) { return d4reindex(d); }},
        {"column added", [&](DATA4* d) { return d4fieldsAdd(d, 1, added); }},
        {"column removed", [&](DATA4* d) { return d4fieldsRemove(d, 1, removed); }},
        {"scanning query", [](DATA4* d) {
             RELATE4* r = relate4init(d);
             relate4querySet(r, ("NAME = '" + Name(7) + "'").c_str());
             long n = relate4count(r);
             relate4free(r);
             return n == 1 ? r4success : -1;
         }},
    };
    const std::string path = Path("t");
    for (bool process : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (process ? ", another process" : ", another instance"));
            ASSERT_NO_FATAL_FAILURE(Make());
            DATA4* a = OpenWith(cb);
            ASSERT_NE(a, nullptr);
            ASSERT_EQ(d4top(a), r4success);
            EXPECT_EQ(d4recCount(a), 5);
            auto appendThree = [&] {
                CODE4 c4;
                code4init(&c4);
                DATA4* b = d4open(&c4, path.c_str());
                bool ok = b && Append(b, 5) == r4success && Append(b, 6) == r4success && Append(b, 7) == r4success;
                return ok && d4close(b) == r4success ? 0 : 1;
            };
            if (process)
                ASSERT_EQ(ExitCode(Spawn(appendThree)), 0);
            else
                ASSERT_EQ(appendThree(), 0);
            ASSERT_EQ(c.change(a), r4success);
            EXPECT_EQ(d4recCount(a), 8);
            ASSERT_EQ(d4tagSelect(a, d4tag(a, "NAME_TAG")), r4success);
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(d4seek(a, Name(i).c_str()), r4success) << i;
            // The automatic numbers go on after the other opener's.
            ASSERT_EQ(Append(a, 8), r4success);
            EXPECT_EQ(f4long(d4field(a, "ID")), 9);
            ASSERT_EQ(d4close(a), r4success);
        }
    }
}

// A rewrite keeps out whoever tries to open the table while it copies: an opener in another
// process either cannot open the table or writes to the new files; what it was told was appended
// is in the table afterwards.
TEST_F(Sharing, OpenersDuringARewriteNeverLoseWhatTheyWereToldWasWritten)
{
    {
        DATA4* d = OpenWith(cb);
        ASSERT_NE(d, nullptr);
        for (int i = 5; i < 3000; ++i)
            ASSERT_EQ(Append(d, i), r4success);
        ASSERT_EQ(d4close(d), r4success);
    }
    int reports[2], stop[2];
    ASSERT_EQ(pipe(reports), 0);
    ASSERT_EQ(pipe(stop), 0);
    const std::string path = Path("t");
    pid_t child = Spawn([&] {
        close(stop[1]);
        CODE4 c4;
        code4init(&c4);
        c4.errOpen = 0;
        c4.lockAttempts = 1;
        pollfd p = {stop[0], POLLIN, 0};
        for (int i = 100000; poll(&p, 1, 0) == 0; ++i) {
            DATA4* d = d4open(&c4, path.c_str());
            if (!d)
                continue; // kept out
            if (Append(d, i) == r4success && d4close(d) == r4success) {
                if (write(reports[1], &i, sizeof i) != sizeof i)
                    return 1;
            } else {
                d4close(d);
            }
        }
        return 0;
    });
    ASSERT_GT(child, 0);
    close(reports[1]);
    close(stop[0]);
    int id = 0;
    ASSERT_TRUE(ReadAll(reports[0], &id, sizeof id));
    std::vector<int> told{id};
    DATA4* d = OpenWith(cb);
    ASSERT_NE(d, nullptr);
    cb.lockAttempts = 1;
    FIELD4INFO added[] = {{"MORE", r4int, 4, 0, 0}};
    const char* removed[] = {"MORE"};
    // Rewrites until four have run and the other process has appended between them.
    int done = 0;
    pollfd more = {reports[0], POLLIN, 0};
    for (int attempt = 0; attempt < 50000 && (done < 4 || told.size() < 4); ++attempt) {
        int rc = done % 2 ? d4fieldsRemove(d, 1, removed) : d4fieldsAdd(d, 1, added);
        ASSERT_TRUE(rc == r4success || rc == r4locked) << rc;
        done += rc == r4success;
        if (poll(&more, 1, 0) == 1 && ReadAll(reports[0], &id, sizeof id))
            told.push_back(id);
    }
    EXPECT_GE(done, 4) << "the rewrites found the table to themselves now and then";
    ASSERT_EQ(write(stop[1], "s", 1), 1);
    while (ReadAll(reports[0], &id, sizeof id))
        told.push_back(id);
    EXPECT_EQ(ExitCode(child), 0);
    close(reports[0]);
    close(stop[1]);
    ASSERT_EQ(d4tagSelect(d, d4tag(d, "NAME_TAG")), r4success);
    for (int i : told)
        ASSERT_EQ(d4seek(d, Name(i).c_str()), r4success) << i;
    EXPECT_GT(told.size(), 1u);
}

TEST_F(Sharing, ErrorsReachTheHookButQuietOpenAnswersDoNot)
{
    struct Seen {
        int code = 0;
        std::string file;
        bool more = false; // a second or third description
        int calls = 0;
    };
    static Seen seen;
    seen = {};
    cb.errorHook = [](CODE4*, int code, long, const char* file, const char* desc2, const char* desc3) {
        seen.code = code;
        seen.file = file ? file : "";
        seen.more = desc2 || desc3;
        ++seen.calls;
    };
    cb.errOpen = 1;
    EXPECT_EQ(d4open(&cb, Path("missing").c_str()), nullptr);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.code, e4open);
    EXPECT_EQ(seen.file, Path("missing.dbf"));
    EXPECT_FALSE(seen.more) << "the hook takes the engine's text from error4text, once";
    EXPECT_STREQ(error4text(&cb, seen.code), "Opening File");
    cb.errOpen = 0;
    EXPECT_EQ(d4open(&cb, Path("missing").c_str()), nullptr);
    EXPECT_EQ(error4code(&cb), r4noOpen);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(error4set(&cb, 0), r4noOpen);
}

// ---- between processes

TEST_F(Sharing, LocksAndAppendsReachAnotherProcess)
{
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const std::string path = Path("t");
    pid_t child = Spawn([&] {
        CODE4 c4;
        code4init(&c4);
        DATA4* d = d4open(&c4, path.c_str());
        char step = 0;
        if (!d || d4lock(d, 1) != r4success || write(toParent[1], "L", 1) != 1 || !ReadAll(toChild[0], &step, 1))
            return 1;
        if (Append(d, 99) != r4success || d4unlock(d) != r4success || write(toParent[1], "A", 1) != 1)
            return 2;
        return ReadAll(toChild[0], &step, 1) && d4close(d) == r4success ? 0 : 3;
    });
    ASSERT_GT(child, 0);
    char step = 0;
    ASSERT_TRUE(ReadAll(toParent[0], &step, 1));
    DATA4* d = OpenWith(cb);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d4lock(d, 1), r4locked);
    EXPECT_EQ(d4lock(d, 2), r4success);
    other.accessMode = OPEN4DENY_RW;
    other.errOpen = 0;
    EXPECT_EQ(d4open(&other, path.c_str()), nullptr) << "exclusive while another process has it open";
    EXPECT_EQ(error4code(&other), r4noOpen);
    ASSERT_EQ(d4tagSelect(d, d4tag(d, "NAME_TAG")), r4success);
    EXPECT_EQ(d4seek(d, Name(99).c_str()), r4eof);
    ASSERT_EQ(write(toChild[1], "1", 1), 1);
    ASSERT_TRUE(ReadAll(toParent[0], &step, 1));
    EXPECT_EQ(d4seek(d, Name(99).c_str()), r4success);
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), ("note of " + Name(99)).c_str());
    EXPECT_EQ(d4lock(d, 1), r4success);
    ASSERT_EQ(write(toChild[1], "2", 1), 1);
    EXPECT_EQ(ExitCode(child), 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);
}

// ---- other programs of the family

// Takes a POSIX lock as the family's programs do (false when another holds it).
bool FamilyLock(int fd, off_t start, off_t length)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return fcntl(fd, F_SETLK, &fl) == 0;
}

// True when some process waits for a lock on the file: the kernel tells that only when asked,
// in /proc/locks, where a waiting request is marked "->".
bool SomeoneWaitsForALockOn(const struct stat& file)
{
    char device[64];
    std::snprintf(device, sizeof device, " %02x:%02x:%llu ", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find(" -> ") != std::string::npos && line.find(device) != std::string::npos)
            return true;
    return false;
}

// True when the descriptor has something to read (or its writer is gone).
bool Readable(int fd)
{
    pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

// Another program takes a memo block the family's way (under the lock of the memo file's first
// byte: next free block, entry, next free block) while the engine writes a memo of its own: the
// two never take the same blocks.
TEST_F(Sharing, MemoBlocksAreTakenUnderTheFamilysMemoLock)
{
    int go[2], written[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(written), 0);
    const std::string memo = Path("t.fpt");
    pid_t child = Spawn([&] {
        int fd = ::open(memo.c_str(), O_RDWR);
        unsigned char head[8];
        struct stat file = {};
        if (fd < 0 || fstat(fd, &file) != 0 || !FamilyLock(fd, 0, 1) || pread(fd, head, 8, 0) != 8)
            return 1;
        std::uint32_t next = xbase::GetBE32(reinterpret_cast<char*>(head));
        unsigned blockSize = head[6] << 8 | head[7];
        if (write(go[1], "g", 1) != 1)
            return 2;
        // Held until the engine waits for the lock, or has written without it.
        if (!testsupport::WaitUntil([&] { return SomeoneWaitsForALockOn(file) || Readable(written[0]); }))
            return 4;
        std::string entry(blockSize, '\0');
        xbase::PutBE32(&entry[0], 1);
        xbase::PutBE32(&entry[4], 11);
        std::memcpy(&entry[8], "other's own", 11);
        char nextBytes[4];
        xbase::PutBE32(nextBytes, next + 1);
        if (pwrite(fd, entry.data(), entry.size(), off_t(next) * blockSize) != off_t(entry.size()) ||
            pwrite(fd, nextBytes, 4, 0) != 4)
            return 3;
        return 0; // the lock goes with the process
    });
    ASSERT_GT(child, 0);
    char step = 0;
    ASSERT_TRUE(ReadAll(go[0], &step, 1));
    DATA4* d = OpenWith(cb);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4go(d, 1), r4success);
    ASSERT_EQ(d4lock(d, 1), r4success);
    ASSERT_EQ(f4memoAssign(d4field(d, "NOTE"), "the engine's note"), r4success);
    ASSERT_EQ(d4unlock(d), r4success); // waits for the other program's memo lock
    ASSERT_EQ(write(written[1], "w", 1), 1);
    EXPECT_EQ(ExitCode(child), 0);
    ASSERT_EQ(d4go(d, 1), r4success);
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), "the engine's note");
    const std::string bytes = ReadFile(memo);
    EXPECT_NE(bytes.find("other's own"), std::string::npos) << "the other program's entry stays";
    for (int end : {go[0], go[1], written[0], written[1]})
        close(end);
}

// A rewrite while another program of the family has the table open (holding the shared whole-file
// lock such programs take when they open a file), or holds its header lock, is refused: the
// other program's later writes would go to the file that the rewrite replaces.
TEST_F(Sharing, RewritesWaitForOtherProgramsOfTheFamily)
{
    const std::string path = Path("t.dbf");
    for (bool header : {false, true}) {
        SCOPED_TRACE(header ? "header lock" : "open");
        int go[2], stop[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(stop), 0);
        pid_t child = Spawn([&] {
            int fd = ::open(path.c_str(), O_RDWR);
            bool held = fd >= 0 && (header ? FamilyLock(fd, 0x7FFFFFFE, 1) : ::flock(fd, LOCK_SH | LOCK_NB) == 0);
            char step = 0;
            return held && write(go[1], "g", 1) == 1 && ReadAll(stop[0], &step, 1) ? 0 : 1;
        });
        ASSERT_GT(child, 0);
        char step = 0;
        ASSERT_TRUE(ReadAll(go[0], &step, 1));
        cb.lockAttempts = 1;
        DATA4* d = d4open(&cb, Path("t").c_str());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d4pack(d), r4locked);
        ASSERT_EQ(write(stop[1], "s", 1), 1);
        EXPECT_EQ(ExitCode(child), 0);
        EXPECT_EQ(d4pack(d), r4success);
        ASSERT_EQ(d4close(d), r4success);
        for (int fd : {go[0], go[1], stop[0], stop[1]})
            close(fd);
    }
}

// ---- writers that hold the shared side of an index

// The exit codes of children that must all end within the wait deadline; one still running then
// is killed and answers -2, so that two openers waiting for each other fail the test instead of
// hanging it.
std::vector<int> ExitCodesWithinDeadline(const std::vector<pid_t>& children)
{
    std::vector<int> codes(children.size(), -2);
    std::vector<bool> ended(children.size(), false);
    testsupport::WaitUntil([&] {
        bool all = true;
        for (std::size_t i = 0; i < children.size(); ++i) {
            int status = 0;
            if (!ended[i] && waitpid(children[i], &status, WNOHANG) == children[i]) {
                ended[i] = true;
                codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            all = all && ended[i];
        }
        return all;
    });
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!ended[i]) {
            kill(children[i], SIGKILL);
            waitpid(children[i], nullptr, 0);
        }
    }
    return codes;
}

// One opener with an instance of its own: within a walk of the name tag (which holds the shared
// side of the index), once bothHold says the other opener holds it too, renames a record. 0 when
// the rename was written there; 1 when it answered r4locked, kept the change in the buffer and
// wrote it after the walk; anything else a failure.
int RenameWithinAWalk(const std::string& path, long recNo, const char* name, const std::function<bool()>& bothHold)
{
    CODE4 c4;
    code4init(&c4);
    c4.lockAttempts = 2;
    DATA4* d = d4open(&c4, path.c_str());
    if (!d)
        return 10;
    int written = -1;
    const int walked = t4walkKeys(d4tag(d, "NAME_TAG"), nullptr, 0, [&](const char*, long) {
        if (!bothHold() || d4go(d, recNo) != r4success || d4lock(d, recNo) != r4success)
            return 11;
        f4assign(d4field(d, "NAME"), name);
        written = d4unlock(d);
        return 12; // one visit: the walk ends with it
    });
    if (walked != 12 || (written != r4success && written != r4locked))
        return walked == 11 ? 11 : 13;
    if (written == r4locked && (d4lock(d, recNo) != r4success || d4unlock(d) != r4success))
        return 14;
    return written == r4success ? 0 : 1;
}

// Two openers that each hold the shared side of the index and then write a record (the write
// turns it into the exclusive side) would each wait for the other to let its shared side go, for
// good: the kernel sees no deadlock between open-file-description locks. Whether they are two
// instances of one process or two processes, each conversion is tried only and may answer
// r4locked; both end, and both renames are in the table and its index.
TEST_F(Sharing, WritersHoldingTheSharedSideOfTheirIndexNeverWaitForEachOther)
{
    const std::string path = Path("t");
    for (bool processes : {false, true}) {
        SCOPED_TRACE(processes ? "two processes" : "two instances of one process");
        const char* names[2] = {processes ? "PROC1" : "INST1", processes ? "PROC2" : "INST2"};
        std::vector<int> answers;
        if (processes) {
            // Each side tells the other that it holds the index, then waits to be told the same.
            int ready[2][2];
            ASSERT_EQ(pipe(ready[0]), 0);
            ASSERT_EQ(pipe(ready[1]), 0);
            std::vector<pid_t> children;
            for (int side = 0; side < 2; ++side) {
                children.push_back(Spawn([&, side] {
                    return RenameWithinAWalk(path, side + 1, names[side], [&] {
                        char step = 0;
                        return write(ready[side][1], "h", 1) == 1 && ReadAll(ready[1 - side][0], &step, 1);
                    });
                }));
                ASSERT_GT(children.back(), 0);
            }
            answers = ExitCodesWithinDeadline(children);
            for (auto& p : ready)
                for (int fd : p)
                    close(fd);
        } else {
            pid_t child = Spawn([&] {
                testsupport::CountedEvent holding;
                auto bothHold = [&] {
                    holding.Add();
                    return holding.WaitFor(2);
                };
                int answer[2] = {-1, -1};
                std::thread other([&] { answer[1] = RenameWithinAWalk(path, 2, names[1], bothHold); });
                answer[0] = RenameWithinAWalk(path, 1, names[0], bothHold);
                other.join();
                return answer[0] * 16 + answer[1];
            });
            ASSERT_GT(child, 0);
            const int code = ExitCodesWithinDeadline({child})[0];
            answers = code < 0 ? std::vector<int>{code, code} : std::vector<int>{code / 16, code % 16};
        }
        for (int answer : answers)
            EXPECT_TRUE(answer == 0 || answer == 1) << answer << " (-2: the openers waited for each other)";

        DATA4* d = d4open(&cb, path.c_str());
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d4tagSelect(d, d4tag(d, "NAME_TAG")), r4success);
        for (const char* name : names)
            EXPECT_EQ(d4seek(d, name), r4success) << name;
        long entries = 0;
        EXPECT_EQ(t4walkKeys(d4tag(d, "NAME_TAG"), nullptr, 0,
                             [&](const char*, long) {
                                 ++entries;
                                 return 0;
                             }),
                  0);
        EXPECT_EQ(entries, 5);
        ASSERT_EQ(d4close(d), r4success);
    }
}

// A query or a walk of records over a table whose buffer holds a change writes it before it holds
// the index, not from under the hold (where the index's exclusive side could only be tried and
// would be refused while another instance walks it): it waits for the other instance's walk to let
// the index go, then goes through, the change written and counted.
TEST_F(Sharing, AQueryOverAChangeStillInTheBufferWaitsForAnotherWalkAndCountsTheChange)
{
    const std::function<long(DATA4*)> ways[] = {
        [](DATA4* d) {
            RELATE4* r = relate4init(d);
            relate4querySet(r, "VER = 7");
            const long n = relate4count(r);
            relate4free(r);
            return n;
        },
        [](DATA4* d) {
            const long recNos[] = {1, 2, 3};
            long n = 0;
            const int rc = d4walkRecords(d, recNos, 3, [&] {
                n += f4long(d4field(d, "VER")) == 7 ? 1 : 0;
                return 0;
            });
            return rc == r4success ? n : rc;
        },
    };
    DATA4* a = OpenWith(cb);
    DATA4* b = OpenWith(other);
    ASSERT_TRUE(a && b);
    cb.lockAttempts = 1;
    for (std::size_t way = 0; way < std::size(ways); ++way) {
        SCOPED_TRACE(way == 0 ? "query" : "walk of records");
        const long rec = static_cast<long>(way) + 1;
        ASSERT_EQ(d4go(a, rec), r4success);
        ASSERT_EQ(d4lock(a, rec), r4success);
        f4assignLong(d4field(a, "VER"), 7);

        testsupport::Gate walking, letGo;
        std::thread walker([&] {
            t4walkKeys(d4tag(b, "NAME_TAG"), nullptr, 0, [&](const char*, long) {
                walking.Open();
                letGo.Wait();
                return 1;
            });
        });
        ASSERT_TRUE(walking.Wait());
        std::atomic<pid_t> asker{0};
        std::atomic<bool> answered{false};
        long answer = -1;
        std::thread query([&] {
            asker = testsupport::ThisThread();
            answer = ways[way](a);
            answered = true;
        });
        // Let go once the query waits for the walk (or has answered without waiting).
        testsupport::WaitUntil([&] { return answered || (asker != 0 && testsupport::ThreadSleeps(asker)); });
        letGo.Open();
        query.join();
        walker.join();
        EXPECT_EQ(answer, rec);
        ASSERT_EQ(d4unlock(a), r4success);
        ASSERT_EQ(d4go(b, rec), r4success);
        EXPECT_EQ(f4long(d4field(b, "VER")), 7);
    }
}

// ---- look-ups of a held batch

// Whether another opener could take the update lock of an index now (the family's index lock).
bool FreeForUpdate(const std::string& cdx)
{
    const int fd = open(cdx.c_str(), O_RDWR);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x7FFFFFFE;
    fl.l_len = 1;
    const bool free = fd >= 0 && fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type == F_UNLCK;
    if (fd >= 0)
        close(fd);
    return free;
}

// Opens u and t on c4 and starts a held batch on u (locked whole, write buffering) with one append.
DATA4* StartHeldBatch(CODE4& c4, const std::string& u, const std::string& t, DATA4*& looked)
{
    code4optStart(&c4);
    DATA4* held = d4open(&c4, u.c_str());
    looked = d4open(&c4, t.c_str());
    if (!held || !looked || d4optimizeWrite(held, 1) != r4success)
        return nullptr;
    d4tagSelect(looked, d4tag(looked, "NAME_TAG"));
    d4lockAddFile(held);
    if (code4lock(&c4) != r4success || d4appendStart(held) != r4success)
        return nullptr;
    d4blank(held);
    f4assign(d4field(held, "NAME"), "HELD");
    return d4append(held) == r4success ? held : nullptr;
}

// The look-ups a held batch makes in another table take that table's index once for the batch (so
// that its rows' look-ups do not lock and read the index each), let it go at the batch's end, and
// before the batch's opener waits for any lock: a writer of that table that holds what the opener
// waits for is never left waiting for the opener.
TEST_F(Sharing, AHeldBatchKeepsTheIndexesItLooksUpUntilItEndsOrWaits)
{
    for (const char* name : {"u", "v"}) {
        DATA4* d = d4create(&cb, Path(name).c_str(), kFields, kTags);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(Append(d, 0), r4success);
        ASSERT_EQ(d4close(d), r4success);
    }
    const std::string cdx = Path("t.cdx");
    DATA4* t = nullptr;
    DATA4* u = StartHeldBatch(cb, Path("u"), Path("t"), t);
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(FreeForUpdate(cdx));
    ASSERT_EQ(d4seek(t, Name(2).c_str()), r4success);
    ASSERT_EQ(d4seek(t, Name(3).c_str()), r4success);
    EXPECT_FALSE(FreeForUpdate(cdx)) << "let go after a look-up";
    ASSERT_EQ(d4unlock(u), r4success);
    EXPECT_TRUE(FreeForUpdate(cdx)) << "kept after the batch";
    code4optSuspend(&cb);
    ASSERT_EQ(d4close(t), r4success);
    ASSERT_EQ(d4close(u), r4success);

    pid_t child = Spawn([&] {
        CODE4 a, b;
        code4init(&a);
        code4init(&b);
        DATA4* looked = nullptr;
        DATA4* held = StartHeldBatch(a, Path("u"), Path("t"), looked);
        if (!held || d4seek(looked, Name(2).c_str()) != r4success)
            return 10;
        DATA4* v = d4open(&a, Path("v").c_str());
        std::promise<void> ready;
        int appended = -1;
        std::thread writer([&] {
            DATA4* theirT = d4open(&b, Path("t").c_str());
            DATA4* theirV = d4open(&b, Path("v").c_str());
            if (!theirT || !theirV || d4lock(theirV, 1) != r4success)
                return ready.set_value();
            ready.set_value();
            appended = Append(theirT, 20); // waits for the look-up's hold to go
            d4unlock(theirV);
        });
        ready.get_future().wait();
        const int locked = v ? d4lock(v, 1) : -1; // waits for the writer's record lock
        writer.join();
        return locked == r4success && appended == r4success && d4unlock(held) == r4success ? 0 : 11;
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ(ExitCodesWithinDeadline({child})[0], 0) << "-2: the batch and the writer waited for each other";
}

// ---- many instances at once

// The writer appends, and changes older records, with a hold per write or in held batches (the
// whole table locked over a few writes, with write buffering asked for); it publishes what it wrote
// once the hold ended, and readers of other instances never see less.
TEST_F(Sharing, ReadersNeverSeeLessThanTheWriterHasReturned)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held batches" : "a hold per write");
        Make();
        ReadersSeeWhatTheWriterReturned(held);
    }
}

// Four writers at once, two holding the whole table over batches of writes (buffered) and two
// with a hold per write, each appending rows of its own and changing them again, while a reader
// seeks: nothing a writer was told was written is lost, and the tags agree with the records.
// LUMVEX_XBASE_WRITERS_SECONDS makes the run longer (a second by default).
TEST_F(Sharing, FourWritersInBatchesAndSingleWritesLoseNothing)
{
    const char* text = std::getenv("LUMVEX_XBASE_WRITERS_SECONDS");
    const double seconds = text && std::atof(text) > 0 ? std::atof(text) : 1.0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    constexpr int kWriters = 4;
    FirstProblem fail;
    // What each writer was told it wrote: its rows' versions, by serial.
    std::vector<std::vector<int>> written(kWriters);
    const std::string path = Path("t");
    auto writer = [&](int w) {
        const bool held = w < 2;
        CODE4 c4;
        code4init(&c4);
        c4.lockEnforce = 1;
        code4optStart(&c4);
        DATA4* d = d4open(&c4, path.c_str());
        if (!d)
            return fail("writer open: " + std::to_string(c4.errorCode));
        if (held)
            d4optimizeWrite(d, 1);
        d4tagSelect(d, d4tag(d, "NAME_TAG"));
        std::vector<int>& mine = written[w];
        std::vector<int> pending = mine; // versions as written, told when the hold ends
        unsigned seed = 101u * (w + 1);
        for (int serial = 0; std::chrono::steady_clock::now() < until && !fail.failed(); ++serial) {
            if (held && serial % 10 == 0) {
                d4lockAddFile(d);
                if (code4lock(&c4) != r4success)
                    return fail("hold");
            }
            if (Append(d, (w + 1) * 10000000 + static_cast<int>(pending.size())) != r4success)
                return fail("append");
            pending.push_back(0);
            seed = seed * 1103515245u + 12345u;
            const int k = static_cast<int>((seed >> 8) % pending.size());
            if (d4seek(d, Name((w + 1) * 10000000 + k).c_str()) != r4success || d4lock(d, d4recNo(d)) != r4success)
                return fail("seek " + std::to_string(k));
            f4assignLong(d4field(d, "VER"), ++pending[static_cast<std::size_t>(k)]);
            if (held && serial % 10 != 9)
                continue;
            if (d4unlock(d) != r4success)
                return fail("unlock");
            mine = pending;
        }
        if (d4unlock(d) != r4success)
            return fail("last unlock");
        mine = pending;
        if (d4close(d) != r4success || error4code(&c4) != 0)
            fail("writer error " + std::to_string(error4code(&c4)));
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back(writer, w);
    threads.emplace_back([&] {
        CODE4 c4;
        code4init(&c4);
        DATA4* d = d4open(&c4, path.c_str());
        if (!d)
            return fail("reader open");
        d4tagSelect(d, d4tag(d, "NAME_TAG"));
        for (int i = 0; std::chrono::steady_clock::now() < until && !fail.failed(); ++i)
            if (d4seek(d, Name(i % 5).c_str()) != r4success)
                return fail("reader seek");
        d4close(d);
    });
    for (auto& t : threads)
        t.join();
    ASSERT_FALSE(fail.failed()) << fail.text();

    DATA4* d = Open("t");
    ASSERT_NE(d, nullptr);
    std::set<std::string> names;
    std::size_t expected = 5;
    for (const auto& rows : written)
        expected += rows.size();
    EXPECT_EQ(d4recCount(d), static_cast<long>(expected));
    for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1))
        EXPECT_TRUE(names.insert(f4str(d4field(d, "NAME"))).second) << "a row appended twice";
    ASSERT_EQ(d4tagSelect(d, d4tag(d, "NAME_TAG")), r4success);
    for (int w = 0; w < kWriters; ++w) {
        for (std::size_t k = 0; k < written[w].size(); ++k) {
            const std::string name = Name((w + 1) * 10000000 + static_cast<int>(k));
            ASSERT_EQ(d4seek(d, name.c_str()), r4success) << name;
            ASSERT_EQ(f4long(d4field(d, "VER")), written[w][k]) << name;
        }
    }
    long ids = 0;
    double last = -1;
    ASSERT_EQ(d4tagSelect(d, d4tag(d, "ID_TAG")), r4success);
    for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1), ++ids) {
        EXPECT_GT(f4double(d4field(d, "ID")), last);
        last = f4double(d4field(d, "ID"));
    }
    EXPECT_EQ(ids, d4recCount(d));
    EXPECT_EQ(error4code(&cb), 0);
    ASSERT_EQ(d4close(d), r4success);
}

// ---- gathered appends

// Appends gathered past the room kept for records and memo entries, with seeks, moves and a
// changed older record among them: the writer finds each at once, and every opener finds them all
// with their memos once the call returned and the hold ended.
TEST_F(Sharing, GatheredAppendsAreFoundAtOnceByTheirWriterAndByEveryoneAfterTheCall)
{
    constexpr int kAppends = 3000;
    auto note = [](int i) { return Name(i) + std::string(static_cast<std::size_t>(i % 7) * 700, 'a' + i % 26); };
    struct Case {
        const char* what;
        int access;
        bool held; // the whole table held with write buffering
    } cases[] = {{"held batch", OPEN4DENY_NONE, true},
                 {"exclusive and buffered", OPEN4DENY_RW, false},
                 {"shared, not held", OPEN4DENY_NONE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int first = 5 + static_cast<int>(&c - cases) * kAppends;
        CODE4 w;
        ASSERT_EQ(code4init(&w), r4success);
        w.accessMode = c.access;
        code4optStart(&w);
        DATA4* d = d4open(&w, Path("t").c_str());
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d4optimizeWrite(d, c.held || c.access == OPEN4DENY_RW ? 1 : 0), r4success);
        if (c.held) {
            ASSERT_EQ(d4lockAddFile(d), r4success);
            ASSERT_EQ(code4lock(&w), r4success);
        }
        ASSERT_EQ(d4tagSelect(d, d4tag(d, "NAME_TAG")), r4success);
        std::string problem;
        const int rc = d4gatherAppends(d, [&] {
            for (int i = first; i < first + kAppends; ++i) {
                if (int rc = d4appendStart(d); rc != r4success)
                    return rc;
                d4blank(d);
                f4assign(d4field(d, "NAME"), Name(i).c_str());
                f4memoAssign(d4field(d, "NOTE"), note(i).c_str());
                if (int rc = d4append(d); rc != r4success)
                    return rc;
                if (i % 500 == 0) {
                    const int k = first + (i - first) / 2;
                    if (d4seek(d, Name(k).c_str()) != r4success || f4memoStr(d4field(d, "NOTE")) != note(k))
                        problem = "seek " + Name(k);
                }
                if (i % 700 == 0) {
                    if (d4go(d, 1) != r4success || d4lock(d, 1) != r4success)
                        return -1;
                    f4memoAssign(d4field(d, "NOTE"), note(i).c_str());
                }
            }
            return 0;
        });
        ASSERT_EQ(rc, r4success);
        EXPECT_EQ(problem, "");
        const std::string changed = note(first + kAppends - 1 - (first + kAppends - 1) % 700);
        ASSERT_EQ(d4close(d), r4success);
        ASSERT_EQ(code4initUndo(&w), r4success);

        DATA4* o = OpenWith(other);
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(d4recCount(o), first + kAppends);
        ASSERT_EQ(d4go(o, 1), r4success);
        EXPECT_EQ(f4memoStr(d4field(o, "NOTE")), changed);
        ASSERT_EQ(d4tagSelect(o, d4tag(o, "NAME_TAG")), r4success);
        for (int i = first; i < first + kAppends; ++i) {
            ASSERT_EQ(d4seek(o, Name(i).c_str()), r4success) << i;
            ASSERT_EQ(f4memoStr(d4field(o, "NOTE")), note(i)) << i;
        }
        EXPECT_EQ(error4code(&other), 0);
        ASSERT_EQ(d4close(o), r4success);
    }
}

// Gathered appends that the disc cannot take (a file size limit that the records or their memo
// entries would pass): the call answers the failure, and the table opens with the records it had,
// none of the batch counted and its index in agreement.
TEST_F(Sharing, GatheredAppendsThatCannotBeWrittenAreReportedAndLeaveTheTableAsItWas)
{
    const std::string table = ReadFile(Path("t.dbf")), memos = ReadFile(Path("t.fpt")), index = ReadFile(Path("t.cdx"));
    const std::string path = Path("t");
    struct Case {
        const char* what;
        std::size_t note; // bytes of each new record's memo
    } cases[] = {{"records with memos", 20}, {"records alone", 0}, {"memos past the room kept for them", 300000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string note(c.note, 'n');
        WriteFile(Path("t.dbf"), table);
        WriteFile(Path("t.fpt"), memos);
        WriteFile(Path("t.cdx"), index);
        const auto limit = static_cast<rlim_t>(std::max({table.size(), memos.size(), index.size()}) + 1024);
        pid_t child = Spawn([&] {
            CODE4 c4;
            code4init(&c4);
            c4.lockAttempts = -1;
            code4optStart(&c4);
            DATA4* d = d4open(&c4, path.c_str());
            if (!d || d4optimizeWrite(d, 1) != r4success || d4lockAddFile(d) != r4success || code4lock(&c4) != r4success)
                return 10;
            signal(SIGXFSZ, SIG_IGN);
            rlimit small{limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &small) != 0)
                return 11;
            const int rc = d4gatherAppends(d, [&] {
                for (int i = 100; i < 300; ++i) {
                    if (int rc = d4appendStart(d); rc != r4success)
                        return rc;
                    d4blank(d);
                    f4assign(d4field(d, "NAME"), Name(i).c_str());
                    f4memoAssign(d4field(d, "NOTE"), note.c_str());
                    if (int rc = d4append(d); rc != r4success)
                        return rc;
                }
                return 0;
            });
            d4close(d);
            return rc == e4write ? 0 : 12;
        });
        ASSERT_GT(child, 0);
        ASSERT_EQ(ExitCode(child), 0) << "the failed writes were not reported";

        error4set(&cb, 0);
        DATA4* d = d4open(&cb, path.c_str());
        ASSERT_NE(d, nullptr) << error4code(&cb);
        EXPECT_EQ(d4recCount(d), 5);
        std::set<std::string> names;
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1)) {
            const std::string name(f4str(d4field(d, "NAME")), 7); // the names are 7 letters
            names.insert(name);
            EXPECT_EQ(std::string(f4memoStr(d4field(d, "NOTE"))), "note of " + name);
        }
        EXPECT_EQ(names.size(), 5u);
        ASSERT_EQ(d4tagSelect(d, d4tag(d, "NAME_TAG")), r4success);
        long keys = 0;
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1))
            ++keys;
        EXPECT_EQ(keys, 5) << "the index kept keys of records that were never written";
        EXPECT_EQ(error4code(&cb), 0);
        ASSERT_EQ(d4close(d), r4success);
    }
}

// ---- a writer killed in the middle

TEST_F(Sharing, AWriterKilledInTheMiddleLeavesEveryReturnedAppend)
{
    struct Case {
        const char* what;
        bool buffered; // exclusive, with write buffering
    } cases[] = {{"shared", false}, {"exclusive and buffered", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int ids[2];
        ASSERT_EQ(pipe(ids), 0);
        const std::string path = Path("t");
        const bool buffered = c.buffered;
        pid_t child = Spawn([&] {
            CODE4 c4;
            code4init(&c4);
            if (buffered) {
                c4.accessMode = OPEN4DENY_RW;
                code4optStart(&c4);
            }
            DATA4* d = d4open(&c4, path.c_str());
            for (int i = 1000; d; ++i) {
                if (Append(d, i) != r4success)
                    return 1;
                if (write(ids[1], &i, sizeof i) != sizeof i)
                    return 2;
            }
            return 3;
        });
        ASSERT_GT(child, 0);
        close(ids[1]);
        std::vector<int> returned;
        int id = 0;
        while (returned.size() < 300 && ReadAll(ids[0], &id, sizeof id))
            returned.push_back(id);
        kill(child, SIGKILL);
        while (ReadAll(ids[0], &id, sizeof id))
            returned.push_back(id);
        close(ids[0]);
        waitpid(child, nullptr, 0);
        ASSERT_GE(returned.size(), 300u);

        // The table opens as it is: its count takes in every returned append, and an index that
        // the writer left marked is made anew.
        error4set(&cb, 0);
        DATA4* d = d4open(&cb, Path("t").c_str());
        ASSERT_NE(d, nullptr) << error4code(&cb);
        EXPECT_GE(d4recCount(d), static_cast<long>(returned.size() + 5));
        std::set<std::string> names;
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1))
            names.insert(std::string(f4str(d4field(d, "NAME")), 7)); // the names are 7 letters
        for (int i : returned)
            ASSERT_TRUE(names.count(Name(i))) << i;
        ASSERT_EQ(d4tagSelect(d, d4tag(d, "NAME_TAG")), r4success);
        for (int i : returned) {
            ASSERT_EQ(d4seek(d, Name(i).c_str()), r4success) << i;
            ASSERT_STREQ(f4memoStr(d4field(d, "NOTE")), ("note of " + Name(i)).c_str());
        }
        EXPECT_EQ(error4code(&cb), 0);
        ASSERT_EQ(d4close(d), r4success);
    }
}

} // namespace

} // namespace sharing_test
