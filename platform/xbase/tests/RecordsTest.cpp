// Moving through records, the record buffer's life (append start, blank, write on move, flush,
// unlock and close), deletion flags, and opening, creating and closing tables.

#include "platform/xbase/tests/Fixture.h"

#include "platform/xbase/Data.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

class Records : public XBaseTest {
protected:
    FIELD4INFO fields[4] = {
        {"NAME", r4str, 20, 0, 0}, {"V", r4int, 4, 0, 0}, {"NOTE", r4memo, 0, 0, 0}, {nullptr, 0, 0, 0, 0}};

    DATA4* MakeTable(const std::string& name, int rows)
    {
        DATA4* d = Create(name, fields);
        for (int i = 1; d && i <= rows; ++i) {
            EXPECT_EQ(d4appendStart(d), r4success);
            EXPECT_EQ(d4blank(d), r4success);
            EXPECT_EQ(f4assignLong(d4field(d, "V"), i), r4success);
            EXPECT_EQ(f4memoAssign(d4field(d, "NOTE"), ("note " + std::to_string(i)).c_str()), r4success);
            EXPECT_EQ(d4append(d), r4success);
        }
        return d;
    }

    static int V(DATA4* d) { return f4int(d4field(d, "V")); }
};

TEST_F(Records, NaturalOrderMovesAndReportsTheEnds)
{
    DATA4* d = MakeTable("walk", 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d4top(d), r4eof);
    EXPECT_EQ(d4bottom(d), r4eof);
    EXPECT_TRUE(d4eof(d));
    EXPECT_EQ(d4recNo(d), 1);
    ASSERT_EQ(d4close(d), r4success);

    d = MakeTable("walk3", 3);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4top(d), r4success);
    EXPECT_EQ(V(d), 1);
    EXPECT_EQ(d4skip(d, 2), r4success);
    EXPECT_EQ(V(d), 3);
    EXPECT_EQ(d4skip(d, 1), r4eof);
    EXPECT_EQ(d4recNo(d), 4);
    EXPECT_EQ(V(d), 0);  // the buffer at the end is blank
    EXPECT_EQ(d4skip(d, -1), r4success);
    EXPECT_EQ(V(d), 3);
    EXPECT_EQ(d4skip(d, -5), r4bof);
    EXPECT_TRUE(d4bof(d));
    EXPECT_EQ(d4recNo(d), 1);
    EXPECT_EQ(d4bottom(d), r4success);
    EXPECT_EQ(d4recNo(d), 3);
    EXPECT_EQ(d4go(d, 0), r4entry);
    EXPECT_EQ(d4go(d, 4), r4entry);
    EXPECT_EQ(d4go(d, 2), r4success);
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), "note 2");
}

TEST_F(Records, ChangedBufferIsWrittenOnMoveFlushUnlockAndClose)
{
    DATA4* d = MakeTable("write", 4);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4go(d, 1), r4success);
    f4assignLong(d4field(d, "V"), 10);
    ASSERT_EQ(d4skip(d, 1), r4success);  // move
    f4assignLong(d4field(d, "V"), 20);
    f4memoAssign(d4field(d, "NOTE"), "changed");
    ASSERT_EQ(d4flush(d), r4success);
    ASSERT_EQ(d4go(d, 3), r4success);
    f4assignLong(d4field(d, "V"), 30);
    ASSERT_EQ(d4unlock(d), r4success);
    ASSERT_EQ(d4go(d, 4), r4success);
    f4assignLong(d4field(d, "V"), 40);
    ASSERT_EQ(d4close(d), r4success);

    d = Open("write");
    ASSERT_NE(d, nullptr);
    int expected[] = {10, 20, 30, 40};
    for (long r = 1; r <= 4; ++r) {
        ASSERT_EQ(d4go(d, r), r4success);
        EXPECT_EQ(V(d), expected[r - 1]);
    }
    ASSERT_EQ(d4go(d, 2), r4success);
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), "changed");
}

TEST_F(Records, AppendStartCopiesTheCurrentRecord)
{
    DATA4* d = MakeTable("copy", 2);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4bottom(d), r4success);
    f4assign(d4field(d, "NAME"), "last");
    ASSERT_EQ(d4appendStart(d), r4success);  // writes the change, then starts from the buffer
    ASSERT_EQ(d4append(d), r4success);
    EXPECT_EQ(d4recNo(d), 3);
    EXPECT_EQ(V(d), 2);
    EXPECT_STREQ(f4str(d4field(d, "NAME")), "last                ");
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), "");  // memos are not carried without asking
    f4assignLong(d4field(d, "V"), 3);                // written when the table is closed

    ASSERT_EQ(d4go(d, 1), r4success);
    ASSERT_EQ(d4appendStart(d, 1), r4success);
    ASSERT_EQ(d4append(d), r4success);
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), "note 1");
    ASSERT_EQ(d4close(d), r4success);

    d = Open("copy");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4go(d, 2), r4success);
    EXPECT_STREQ(f4str(d4field(d, "NAME")), "last                ");
    ASSERT_EQ(d4go(d, 3), r4success);
    EXPECT_EQ(V(d), 3);
    ASSERT_EQ(d4go(d, 4), r4success);
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), "note 1");
    // An append that is started and abandoned adds nothing.
    ASSERT_EQ(d4appendStart(d), r4success);
    ASSERT_EQ(d4top(d), r4success);
    EXPECT_EQ(d4recCount(d), 4);
    EXPECT_EQ(d4append(d), e4append);
}

TEST_F(Records, DeletedFlagIsKeptUntilPacked)
{
    DATA4* d = MakeTable("del", 3);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4go(d, 2), r4success);
    ASSERT_EQ(d4delete(d), r4success);
    EXPECT_TRUE(d4deleted(d));
    ASSERT_EQ(d4go(d, 3), r4success);
    EXPECT_FALSE(d4deleted(d));
    ASSERT_EQ(d4go(d, 2), r4success);
    EXPECT_TRUE(d4deleted(d));
    ASSERT_EQ(d4recall(d), r4success);
    ASSERT_EQ(d4go(d, 1), r4success);
    ASSERT_EQ(d4delete(d), r4success);
    ASSERT_EQ(d4close(d), r4success);

    d = Open("del");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4go(d, 1), r4success);
    EXPECT_TRUE(d4deleted(d));
    ASSERT_EQ(d4go(d, 2), r4success);
    EXPECT_FALSE(d4deleted(d));
    ASSERT_EQ(d4pack(d), r4success);
    EXPECT_EQ(d4recCount(d), 2);
    ASSERT_EQ(d4top(d), r4success);
    EXPECT_EQ(V(d), 2);
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), "note 2");
    ASSERT_EQ(d4zap(d, 1, 1000000000), r4success);
    EXPECT_EQ(d4recCount(d), 0);
    EXPECT_EQ(d4top(d), r4eof);
}

TEST_F(Records, ZapRemovesTheRecordsFromFirstToLast)
{
    DATA4* d = MakeTable("zap", 6);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4zap(d, 2, 4), r4success);
    std::vector<int> left;
    for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1))
        left.push_back(V(d));
    EXPECT_EQ(left, (std::vector<int>{1, 5, 6}));
    ASSERT_EQ(d4zap(d, 3, 2), r4success); // last before first: nothing goes
    EXPECT_EQ(d4recCount(d), 3);
}

TEST_F(Records, SkipsOfAnySizeStopAtTheEnds)
{
    DATA4* d = MakeTable("far", 3);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4go(d, 2), r4success);
    EXPECT_EQ(d4skip(d, LONG_MAX), r4eof);
    EXPECT_EQ(d4skip(d, LONG_MIN), r4bof);
    EXPECT_EQ(d4recNo(d), 1);
    EXPECT_EQ(d4skip(d, LONG_MAX), r4eof);
    EXPECT_EQ(d4skip(d, LONG_MAX), r4eof);
    EXPECT_EQ(d4go(d, LONG_MAX), r4entry);
    EXPECT_EQ(d4go(d, LONG_MIN), r4entry);
}

TEST_F(Records, CopiesAreWholeTablesOpenedAsTheCopy)
{
    TAG4INFO tags[] = {{"V_TAG", "V", nullptr, 0, 1}, {nullptr, nullptr, nullptr, 0, 0}};
    cb.memSizeMemo = 64;
    DATA4* d = d4create(&cb, Path("src").c_str(), fields, tags);
    ASSERT_NE(d, nullptr);
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(d4appendStart(d), r4success);
        ASSERT_EQ(d4blank(d), r4success);
        f4assignLong(d4field(d, "V"), i);
        f4memoAssign(d4field(d, "NOTE"), (std::string(200, 'x') + std::to_string(i)).c_str());
        ASSERT_EQ(d4append(d), r4success);
    }
    ASSERT_EQ(d4go(d, 2), r4success);
    ASSERT_EQ(d4delete(d), r4success);
    ASSERT_EQ(d4go(d, 3), r4success);
    f4assignLong(d4field(d, "V"), 30); // pending: written by the copy
    code4memoCompress(&cb, 1);
    DATA4* copy = d4copyTable(d, Path("dst").c_str());
    ASSERT_NE(copy, nullptr) << error4code(&cb);
    EXPECT_STREQ(d4alias(copy), "dst");
    EXPECT_EQ(d4recCount(copy), 5);
    ASSERT_EQ(d4go(copy, 2), r4success);
    EXPECT_TRUE(d4deleted(copy));
    ASSERT_EQ(d4tagSelect(copy, d4tag(copy, "V_TAG")), r4success);
    ASSERT_EQ(d4top(copy), r4success);
    EXPECT_EQ(V(copy), 30);
    for (int i : {5, 4, 2, 1}) {
        ASSERT_EQ(d4skip(copy, 1), r4success);
        EXPECT_EQ(V(copy), i);
        EXPECT_EQ(std::string(f4memoStr(d4field(copy, "NOTE"))), std::string(200, 'x') + std::to_string(i));
    }
    EXPECT_EQ(ReadFile(Path("dst.fpt"))[8], 'Z') << "the copy's memos are compressed as the instance asks";
    EXPECT_LT(ReadFile(Path("dst.fpt")).size(), ReadFile(Path("src.fpt")).size());

    // A copy never takes the place of the table itself, of a file that safety keeps, or of a table
    // that someone has open.
    error4set(&cb, 0);
    EXPECT_EQ(d4copyTable(d, Path("src").c_str()), nullptr);
    EXPECT_EQ(error4code(&cb), e4create);
    cb.safety = 1;
    EXPECT_EQ(d4copyTable(d, Path("dst").c_str()), nullptr);
    cb.safety = 0;
    EXPECT_EQ(d4copyTable(d, Path("dst").c_str()), nullptr) << "the copy is open";
    ASSERT_EQ(d4close(copy), r4success);
    error4set(&cb, 0);
    copy = d4copyTable(d, Path("dst").c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(d4recCount(copy), 5);
    auto entries = std::filesystem::directory_iterator(dir.path());
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 6) << "no temporary file is left";
}

TEST_F(Records, MemoCompactionDropsEntriesNoRecordUses)
{
    DATA4* d = MakeTable("compact", 3);
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(d4go(d, 2), r4success);
        f4memoAssign(d4field(d, "NOTE"), std::string(1000 + static_cast<std::size_t>(i), 'c').c_str());
        ASSERT_EQ(d4write(d), r4success);
    }
    ASSERT_EQ(d4flush(d), r4success);
    std::size_t before = ReadFile(Path("compact.fpt")).size();
    EXPECT_GT(before, 30000u);
    ASSERT_EQ(d4memoCompress(d), r4success);
    EXPECT_LE(ReadFile(Path("compact.fpt")).size(), 512u * 6);  // the header and three entries
    for (long r = 1; r <= 3; ++r) {
        ASSERT_EQ(d4go(d, r), r4success);
        EXPECT_EQ(std::string(f4memoStr(d4field(d, "NOTE"))),
                  r == 2 ? std::string(1029, 'c') : "note " + std::to_string(r));
    }
}

// Entries are made one after another in the same room: a short one after a long one leaves
// nothing of the long one in its block.
TEST_F(Records, AShortMemoEntryAfterALongOneIsPaddedWithZeros)
{
    DATA4* d = MakeTable("pad", 2);
    ASSERT_NE(d, nullptr);
    const std::string longNote(3000, 'L');
    ASSERT_EQ(d4go(d, 1), r4success);
    ASSERT_EQ(f4memoAssign(d4field(d, "NOTE"), longNote.c_str()), r4success);
    ASSERT_EQ(d4go(d, 2), r4success); // writes record 1
    ASSERT_EQ(f4memoAssign(d4field(d, "NOTE"), "s"), r4success);
    ASSERT_EQ(d4go(d, 1), r4success);
    EXPECT_EQ(std::string(f4memoStr(d4field(d, "NOTE"))), longNote);
    ASSERT_EQ(d4go(d, 2), r4success);
    EXPECT_EQ(std::string(f4memoStr(d4field(d, "NOTE"))), "s");
    ASSERT_EQ(d4flush(d), r4success);
    const std::string memo = ReadFile(Path("pad.fpt"));
    const std::size_t blockSize = (static_cast<unsigned char>(memo[6]) << 8) | static_cast<unsigned char>(memo[7]);
    const std::size_t last = memo.size() - blockSize; // the short entry fills one block
    ASSERT_GT(blockSize, 9u);
    EXPECT_EQ(memo.substr(last + 4, 5), std::string("\0\0\0\1s", 5));
    EXPECT_EQ(memo.substr(last + 9), std::string(blockSize - 9, '\0'));
}

TEST_F(Records, OpenAnswersMissingFilesAsTheSettingsAsk)
{
    EXPECT_EQ(d4open(&cb, Path("missing").c_str()), nullptr);
    EXPECT_EQ(error4code(&cb), e4open);
    error4set(&cb, 0);
    cb.errOpen = 0;
    EXPECT_EQ(d4open(&cb, Path("missing").c_str()), nullptr);
    EXPECT_EQ(error4code(&cb), r4noOpen);
    // A memo column without its memo file cannot be opened either.
    DATA4* d = MakeTable("nomemo", 1);
    ASSERT_EQ(d4close(d), r4success);
    std::filesystem::remove(Path("nomemo.fpt"));
    error4set(&cb, 0);
    EXPECT_EQ(d4open(&cb, Path("nomemo.dbf").c_str()), nullptr);
    EXPECT_EQ(error4code(&cb), r4noOpen);
}

TEST_F(Records, ReadOnlyTablesRefuseWrites)
{
    DATA4* d = MakeTable("ro", 1);
    ASSERT_EQ(d4close(d), r4success);
    cb.readOnly = 1;
    d = Open("ro");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4top(d), r4success);
    EXPECT_EQ(d4appendStart(d), e4readOnly);
    f4assignLong(d4field(d, "V"), 99);
    EXPECT_EQ(d4write(d), e4readOnly);
    EXPECT_EQ(d4pack(d), e4readOnly);
    ASSERT_EQ(d4close(d), r4success);
    cb.readOnly = 0;
    d = Open("ro");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4top(d), r4success);
    EXPECT_EQ(V(d), 1);
}

TEST_F(Records, CreateHonoursSafetyTemporariesAndStructureCopies)
{
    DATA4* d = MakeTable("orig", 2);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d4alias(d), "orig");
    cb.safety = 1;
    EXPECT_EQ(d4create(&cb, Path("orig").c_str(), fields), nullptr);
    EXPECT_EQ(error4code(&cb), e4create);
    error4set(&cb, 0);

    // A copy of the structure: same columns, no records.
    std::vector<FIELD4INFO> info = d4fieldInfo(d);
    ASSERT_EQ(info.size(), 4u);
    DATA4* copy = d4create(&cb, Path("copy").c_str(), info.data());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(d4recCount(copy), 0);
    EXPECT_EQ(d4numFields(copy), 3);
    EXPECT_EQ(f4len(d4fieldJ(copy, 1)), 20u);
    EXPECT_EQ(f4type(d4fieldJ(copy, 3)), r4memo);

    // Temporary tables, named or not, leave nothing behind when closed.
    DATA4* unnamed = d4create(&cb, nullptr, fields);
    ASSERT_NE(unnamed, nullptr);
    cb.createTemp = 1;
    DATA4* named = d4create(&cb, Path("scratch").c_str(), fields);
    cb.createTemp = 0;
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(std::filesystem::exists(Path("scratch.dbf")));
    EXPECT_EQ(d4close(named), r4success);
    EXPECT_FALSE(std::filesystem::exists(Path("scratch.dbf")));
    EXPECT_FALSE(std::filesystem::exists(Path("scratch.fpt")));
    EXPECT_EQ(code4closeAll(&cb), r4success);
    EXPECT_TRUE(std::filesystem::exists(Path("copy.dbf")));
}

// An unnamed scratch table lives in a folder only its process can enter, never under a name
// in the shared temporary folder that another user could guess or take beforehand; a new
// temporary folder gets a private folder of its own.
TEST_F(Records, AnUnnamedScratchTableIsMadeInAPrivateFolderOfItsOwn)
{
    const char* shared = std::getenv("TMPDIR");
    ASSERT_NE(shared, nullptr);
    const std::string before = shared;
    for (const std::string& tmp : {before, before + "/other"}) {
        std::filesystem::create_directories(tmp);
        setenv("TMPDIR", tmp.c_str(), 1);
        DATA4* scratch = d4create(&cb, nullptr, fields);
        ASSERT_NE(scratch, nullptr);
        std::vector<std::filesystem::path> inside;
        for (const auto& entry : std::filesystem::directory_iterator(tmp))
            if (entry.path().filename() != "other")
                inside.push_back(entry.path());
        ASSERT_EQ(inside.size(), 1u) << tmp;
        EXPECT_TRUE(std::filesystem::is_directory(inside[0])) << inside[0];
        EXPECT_EQ(std::filesystem::status(inside[0]).permissions(), std::filesystem::perms::owner_all);
        EXPECT_FALSE(std::filesystem::is_empty(inside[0]));
        EXPECT_EQ(d4close(scratch), r4success);
        EXPECT_TRUE(std::filesystem::is_empty(inside[0]));
    }
    setenv("TMPDIR", before.c_str(), 1);
}

// A temporary table that no one else can open keeps back the records appended to it and writes
// them together: a seek, a move, a change, a query that scans, a pack and a flush each find them
// as if every one had been written at once.
TEST_F(Records, ATemporaryTableWritesItsAppendsTogetherAndEveryUseFindsThem)
{
    FIELD4INFO small[] = {{"NAME", r4str, 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"NAME_TAG", "NAME", nullptr, 0, 0}, {}};
    cb.createTemp = 1;
    cb.accessMode = OPEN4DENY_RW;
    DATA4* d = d4create(&cb, Path("scratch").c_str(), small, tags);
    cb.createTemp = 0;
    cb.accessMode = OPEN4DENY_NONE;
    ASSERT_NE(d, nullptr);
    auto name = [](long i) {
        char text[16];
        std::snprintf(text, sizeof text, "K%07ld", i);
        return std::string(text);
    };
    long added = 0;
    auto append = [&](long n) {
        for (long i = 0; i < n; ++i) {
            ASSERT_EQ(d4appendStart(d), r4success);
            f4assign(d4field(d, "NAME"), name(++added).c_str());
            ASSERT_EQ(d4append(d), r4success);
        }
    };
    auto nameAt = [&](long rec) {
        EXPECT_EQ(d4go(d, rec), r4success);
        return std::string(f4str(d4field(d, "NAME")));
    };
    auto count = [&](const char* query) {
        RELATE4* r = relate4init(d);
        relate4querySet(r, query);
        const long n = relate4count(r);
        relate4free(r);
        return n;
    };
    append(20000); // more than one batch of writes
    ASSERT_EQ(d4tagSelect(d, d4tag(d, "NAME_TAG")), r4success);
    EXPECT_EQ(d4seek(d, name(19999).c_str()), r4success);
    EXPECT_EQ(d4recNo(d), 19999);
    ASSERT_EQ(d4tagSelect(d, nullptr), r4success);
    append(5);
    EXPECT_EQ(nameAt(20003), name(20003));
    append(5);
    ASSERT_EQ(d4go(d, 20008), r4success);
    f4assign(d4field(d, "NAME"), "CHANGED");
    EXPECT_EQ(d4flush(d), r4success);
    EXPECT_EQ(nameAt(20008), "CHANGED ");
    append(5);
    EXPECT_EQ(count("SUBSTR(NAME, 8, 1) = '5'"), 2000 + 2);
    append(5);
    ASSERT_EQ(d4go(d, 2), r4success);
    ASSERT_EQ(d4delete(d), r4success);
    ASSERT_EQ(d4pack(d), r4success);
    EXPECT_EQ(d4recCount(d), added - 1);
    EXPECT_EQ(nameAt(1), name(1));
    EXPECT_EQ(nameAt(added - 1), name(added));
    append(3);
    EXPECT_EQ(d4flush(d), r4success);
    EXPECT_EQ(count("NAME <> 'NONE'"), added - 1);
    EXPECT_EQ(nameAt(added - 1), name(added));
    EXPECT_EQ(d4close(d), r4success);
    // Its index went in place without a sync, and every file of it (and of the pack) is gone.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ADD_FAILURE() << "left behind: " << entry.path().filename();
}

// Index maintenance and locking will watch every write through a hook: it sees the record's
// old and new contents, and can stop the write.
class RecordingHook : public xbase::DataHook {
public:
    int beforeWrite(xbase::Data&, long recNo, const char* oldRecord, const char* newRecord) override
    {
        calls.push_back({recNo, oldRecord ? std::string(oldRecord, 9) : "new", std::string(newRecord, 9)});
        return refuse;
    }
    int afterRewrite(xbase::Data&) override
    {
        ++rewrites;
        return 0;
    }
    struct Call {
        long recNo;
        std::string before, after;
    };
    std::vector<Call> calls;
    int rewrites = 0;
    int refuse = 0;
};

TEST_F(Records, HooksSeeEveryWriteAndCanRefuseIt)
{
    FIELD4INFO small[] = {{"NAME", r4str, 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = Create("hooks", small);
    ASSERT_NE(d, nullptr);
    RecordingHook hook;
    d->addHook(&hook);
    for (const char* name : {"one", "two"}) {
        ASSERT_EQ(d4appendStart(d), r4success);
        ASSERT_EQ(d4blank(d), r4success);
        f4assign(d4field(d, "NAME"), name);
        ASSERT_EQ(d4append(d), r4success);
    }
    // The buffer of record 2 written over record 1: the hook sees record 1's old contents.
    f4assign(d4field(d, "NAME"), "three");
    ASSERT_EQ(d4write(d, 1), r4success);
    ASSERT_EQ(hook.calls.size(), 3u);
    EXPECT_EQ(hook.calls[0].before, "new");
    EXPECT_EQ(hook.calls[1].after, " two     ");
    EXPECT_EQ(hook.calls[2].recNo, 1);
    EXPECT_EQ(hook.calls[2].before, " one     ");
    EXPECT_EQ(hook.calls[2].after, " three   ");

    hook.refuse = r4unique;
    ASSERT_EQ(d4go(d, 2), r4success);
    f4assign(d4field(d, "NAME"), "four");
    EXPECT_EQ(d4write(d), r4unique);
    ASSERT_EQ(d4appendStart(d), r4unique);  // the pending change is still refused
    EXPECT_EQ(ReadFile(Path("hooks.dbf")).find("four"), std::string::npos);
    hook.refuse = 0;
    ASSERT_EQ(d4pack(d), r4success);
    EXPECT_EQ(hook.rewrites, 1);
    ASSERT_EQ(d4go(d, 1), r4success);
    EXPECT_STREQ(f4str(d4field(d, "NAME")), "three   ");
    ASSERT_EQ(d4go(d, 2), r4success);
    EXPECT_STREQ(f4str(d4field(d, "NAME")), "four    ");  // kept in the buffer until it was let through
}

TEST_F(Records, BadColumnListsAreRefused)
{
    struct Case {
        FIELD4INFO field;
        int expected;
    } cases[] = {
        {{"", r4str, 10, 0, 0}, e4fieldName},
        {{"ELEVENCHARS", r4str, 10, 0, 0}, e4fieldName},
        {{"C", r4str, 0, 0, 0}, e4fieldType},
        {{"Q", 'Q', 4, 0, 0}, e4fieldType},
        {{"C", r4str, 10, 0, r4autoIncrement}, e4fieldType},
        {{"N", r4num, 5, 5, 0}, e4fieldType},
        {{"C", r4str, 65535, 0, 0}, e4recordLen},
    };
    for (const auto& c : cases) {
        FIELD4INFO list[] = {c.field, {nullptr, 0, 0, 0, 0}};
        error4set(&cb, 0);
        EXPECT_EQ(d4create(&cb, Path("bad").c_str(), list), nullptr) << c.field.name;
        EXPECT_EQ(error4code(&cb), c.expected) << c.field.name;
    }
    FIELD4INFO twice[] = {{"A", r4int, 4, 0, 0}, {"a", r4int, 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    error4set(&cb, 0);
    EXPECT_EQ(d4create(&cb, Path("bad").c_str(), twice), nullptr);
    EXPECT_EQ(error4code(&cb), e4fieldName);
    EXPECT_FALSE(std::filesystem::exists(Path("bad.dbf")));
}

}  // namespace

// A table no one else may open keeps the records it read; every change made through it (a write,
// an append, a pack, a zap) is what the next move shows.
TEST_F(Records, ExclusiveTablesShowTheirOwnChangesToRecordsTheyKept)
{
    cb.accessMode = OPEN4DENY_RW;
    DATA4* d = MakeTable("kept", 50);
    ASSERT_NE(d, nullptr);
    auto valueAt = [&](long rec) { return d4go(d, rec) == r4success ? V(d) : -1; };
    for (long rec : {7L, 30L, 2L})
        EXPECT_EQ(valueAt(rec), rec);
    ASSERT_EQ(d4go(d, 30), r4success);
    ASSERT_EQ(f4assignLong(d4field(d, "V"), 300), r4success);
    ASSERT_EQ(d4go(d, 31), r4success); // writes 30
    EXPECT_EQ(valueAt(30), 300);
    ASSERT_EQ(d4appendStart(d), r4success);
    ASSERT_EQ(f4assignLong(d4field(d, "V"), 51), r4success);
    ASSERT_EQ(d4append(d), r4success);
    EXPECT_EQ(valueAt(51), 51);
    for (long rec : {1L, 2L, 3L}) {
        ASSERT_EQ(d4go(d, rec), r4success);
        d4delete(d);
    }
    ASSERT_EQ(d4pack(d), r4success);
    EXPECT_EQ(d4recCount(d), 48);
    EXPECT_EQ(valueAt(1), 4);
    EXPECT_EQ(valueAt(27), 300);
    ASSERT_EQ(d4zap(d, 1, 10), r4success);
    EXPECT_EQ(valueAt(1), 14);
    EXPECT_EQ(valueAt(17), 300);
    ASSERT_EQ(d4close(d), r4success);
}
