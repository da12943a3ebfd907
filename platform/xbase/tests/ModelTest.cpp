// Thousands of seeded random appends, changes, deletions, recalls, packs, zaps, memo compactions
// and reopenings, checked against a plain in-memory model of the table.

#include "platform/xbase/tests/Fixture.h"

#include <random>
#include <vector>

namespace model_test {

namespace {

struct Row {
    bool deleted = false;
    std::string name;
    std::int32_t v = 0;
    double id = 0;
    std::string note;
    std::string bin;
};

class Model : public XBaseTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    std::mt19937 rng{20261214};
    std::vector<Row> rows;
    double nextId = 1;
    DATA4* d = nullptr;

    std::uint32_t Pick(std::uint32_t n) { return rng() % n; }

    std::string Text(std::size_t maxSize, bool binary)
    {
        std::size_t size = Pick(4) == 0 ? 0 : Pick(static_cast<std::uint32_t>(maxSize));
        std::string s(size, ' ');
        for (auto& c : s)
            c = binary ? static_cast<char>(Pick(256)) : static_cast<char>('a' + Pick(26));
        return s;
    }

    void Fill(Row& row)
    {
        row.name = Text(30, false);
        row.v = static_cast<std::int32_t>(rng());
        row.note = Text(Pick(10) == 0 ? 5000 : 300, false);
        row.bin = Text(200, true);
    }

    void Store(const Row& row)
    {
        ASSERT_EQ(f4assignN(d4field(d, "NAME"), row.name.data(), static_cast<unsigned>(row.name.size())), r4success);
        ASSERT_EQ(f4assignLong(d4field(d, "V"), row.v), r4success);
        ASSERT_EQ(f4memoAssignN(d4field(d, "NOTE"), row.note.data(), static_cast<unsigned>(row.note.size())),
                  r4success);
        ASSERT_EQ(f4memoAssignN(d4field(d, "BIN"), row.bin.data(), static_cast<unsigned>(row.bin.size())), r4success);
    }

    void Append()
    {
        Row row;
        Fill(row);
        row.id = nextId++;
        ASSERT_EQ(d4appendStart(d), r4success);
        ASSERT_EQ(d4blank(d), r4success);
        Store(row);
        ASSERT_EQ(d4append(d), r4success);
        rows.push_back(row);
    }

    void Change()
    {
        long r = static_cast<long>(Pick(static_cast<std::uint32_t>(rows.size()))) + 1;
        ASSERT_EQ(d4go(d, r), r4success);
        Row& row = rows[static_cast<std::size_t>(r - 1)];
        double id = row.id;
        bool deleted = row.deleted;
        Fill(row);
        row.id = id;
        row.deleted = deleted;
        Store(row);
        if (Pick(2)) {
            ASSERT_EQ(d4write(d), r4success);  // else written when the pointer moves
        }
    }

    void Mark(bool deleted)
    {
        long r = static_cast<long>(Pick(static_cast<std::uint32_t>(rows.size()))) + 1;
        ASSERT_EQ(d4go(d, r), r4success);
        ASSERT_EQ(deleted ? d4delete(d) : d4recall(d), r4success);
        rows[static_cast<std::size_t>(r - 1)].deleted = deleted;
    }

    void Pack()
    {
        ASSERT_EQ(d4pack(d), r4success);
        std::erase_if(rows, [](const Row& r) { return r.deleted; });
    }

    void Zap()
    {
        long first = static_cast<long>(Pick(static_cast<std::uint32_t>(rows.size()) + 2));
        long last = first + static_cast<long>(Pick(20)) - 1; // before first now and then: nothing goes
        ASSERT_EQ(d4zap(d, first, last), r4success);
        std::vector<Row> kept;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            long recNo = static_cast<long>(i) + 1;
            if (recNo < first || recNo > last)
                kept.push_back(rows[i]);
        }
        rows = kept;
    }

    void Reopen()
    {
        ASSERT_EQ(d4close(d), r4success);
        d = Open("model");
        ASSERT_NE(d, nullptr);
    }

    void Verify(int step)
    {
        ASSERT_EQ(d4recCount(d), static_cast<long>(rows.size())) << "step " << step;
        int rc = d4top(d);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rc, r4success) << "step " << step;
            const Row& want = rows[i];
            std::string name = f4str(d4field(d, "NAME"));
            ASSERT_EQ(name, want.name + std::string(30 - want.name.size(), ' ')) << "step " << step << " row " << i;
            ASSERT_EQ(f4int(d4field(d, "V")), want.v) << "step " << step << " row " << i;
            ASSERT_EQ(f4double(d4field(d, "ID")), want.id) << "step " << step << " row " << i;
            ASSERT_EQ(d4deleted(d) != 0, want.deleted) << "step " << step << " row " << i;
            FIELD4* note = d4field(d, "NOTE");
            ASSERT_EQ(std::string(f4memoPtr(note), f4memoLen(note)), want.note) << "step " << step << " row " << i;
            FIELD4* bin = d4field(d, "BIN");
            ASSERT_EQ(std::string(f4memoPtr(bin), f4memoLen(bin)), want.bin) << "step " << step << " row " << i;
            rc = d4skip(d, 1);
        }
        ASSERT_EQ(rc, r4eof) << "step " << step;
        ASSERT_EQ(cb.errorCode, 0) << "step " << step;
    }
};

TEST_P(Model, RandomOperationsAgreeWithTheModel)
{
    cb.memSizeMemo = std::get<0>(GetParam());
    code4memoCompress(&cb, std::get<1>(GetParam()) ? 1 : 0);
    FIELD4INFO fields[] = {
        {"NAME", r4str, 30, 0, 0}, {"V", r4int, 4, 0, 0},       {"ID", r4double, 8, 0, r4autoIncrement},
        {"NOTE", r4memo, 0, 0, 0}, {"BIN", r4memoBin, 0, 0, 0}, {nullptr, 0, 0, 0, 0}};
    d = Create("model", fields);
    ASSERT_NE(d, nullptr);
    for (int step = 0; step < 3000; ++step) {
        std::uint32_t op = Pick(100);
        if (rows.empty() || op < 35)
            Append();
        else if (op < 55)
            Change();
        else if (op < 70)
            Mark(true);
        else if (op < 80)
            Mark(false);
        else if (op < 82)
            Pack();
        else if (op < 83)
            Zap();
        else if (op < 85)
            EXPECT_EQ(d4memoCompress(d), r4success);
        else if (op < 88)
            Reopen();
        else if (op < 90)
            EXPECT_EQ(d4flush(d), r4success);
        else
            EXPECT_GE(d4skip(d, static_cast<long>(Pick(5))), 0);
        if (HasFatalFailure())
            return;
        if (step % 250 == 0)
            Verify(step);
    }
    Verify(3000);
    Reopen();
    Verify(3001);
}

INSTANTIATE_TEST_SUITE_P(BlockSizesAndCompression, Model,
                         ::testing::Values(std::make_tuple(64, false), std::make_tuple(512, true)));

}  // namespace

} // namespace model_test
