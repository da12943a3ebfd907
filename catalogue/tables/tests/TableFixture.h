#pragma once
// A small catalogue table for the table base's tests: an id, a name, an amount with two decimals,
// a count, a date-time, a text memo and a binary memo, with an index on the name. Its restore
// hook copies records as most catalogue tables do.

#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/testing/TestConnection.h"

#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace tabletest {

inline DBFieldList SampleColumns()
{
    return {{"NAME", r4str, 20, 0, 0},     {"AMOUNT", r4double, 8, 2, 0}, {"COUNT", r4int, 4, 0, 0},
            {"WHEN", r4dateTime, 8, 0, 0}, {"NOTE", r4memo, 0, 0, 0},     {"BLOB", r4memoBin, 0, 0, 0}};
}

inline DBTagList SampleTags()
{
    return {{"NAME_TAG", "NAME", "", 0, 0}};
}

// One record's values.
struct SampleRow {
    std::string name;
    double amount = 0;
    int count = 0;
    std::string when; // the engine's date-time text, or "" for none
    std::string note;
    std::string blob;
};

class SampleTable : public CDBTableBase {
public:
    explicit SampleTable(ITableConnection* connection, std::string name = "Sample")
        : CDBTableBase(connection), name_(std::move(name))
    {
    }
    ~SampleTable() override = default;

    int Create() override { return CreateAs(name_.c_str(), 0); }
    int CreateAs(const char* name, int flags)
    {
        DBFieldList fields = SampleColumns();
        DBTagList tags = SampleTags();
        return CreateTable("ID", &fields, &tags, name, flags);
    }
    int Open(int flag) override { return OpenTable(name_.c_str(), flag); }
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char*) override
    {
        DBTagList own = SampleTags();
        tags.insert(tags.end(), own.begin(), own.end());
        idColumn = "ID";
        return DB_STATUS_SUCCESS;
    }
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override
    {
        int status = CopyCurrentRecordFrom(source);
        if (status == DB_STATUS_SUCCESS)
            lastId = GetFieldInt64(FindColumn("ID"));
        return status;
    }

    // Appends a record (numbered by the engine unless id is given) and answers its id.
    std::int64_t Append(const SampleRow& row, std::int64_t id = 0)
    {
        DATA4* d = GetDataHandle();
        EXPECT_EQ(d4appendStart(d, 0), r4success);
        d4blank(d);
        if (id != 0)
            SetFieldInt64(FindColumn("ID"), id);
        SetFieldString(FindColumn("NAME"), row.name.c_str());
        f4assignDouble(FindColumn("AMOUNT"), row.amount);
        SetFieldLong(FindColumn("COUNT"), row.count);
        f4assign(FindColumn("WHEN"), row.when.c_str());
        f4memoAssignN(FindMemoColumn("NOTE"), row.note.data(), static_cast<unsigned>(row.note.size()));
        f4memoAssignN(FindMemoColumn("BLOB"), row.blob.data(), static_cast<unsigned>(row.blob.size()));
        EXPECT_EQ(d4append(d), r4success);
        std::int64_t made = GetFieldInt64(FindColumn("ID"));
        EXPECT_EQ(d4unlock(d), r4success);
        return made;
    }

    // The live records in id order.
    std::vector<SampleRow> Rows()
    {
        std::vector<SampleRow> rows;
        DATA4* d = GetDataHandle();
        d4tagSelect(d, FindTag("ID_ND_TAG"));
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1)) {
            SampleRow row;
            GetFieldString(FindColumn("NAME"), row.name);
            row.amount = f4double(FindColumn("AMOUNT"));
            row.count = GetFieldInt(FindColumn("COUNT"));
            row.when = f4str(FindColumn("WHEN"));
            GetMemoString(FindMemoColumn("NOTE"), row.note);
            GetMemoString(FindMemoColumn("BLOB"), row.blob);
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<std::int64_t> Ids()
    {
        std::vector<std::int64_t> ids;
        DATA4* d = GetDataHandle();
        d4tagSelect(d, FindTag("ID_ND_TAG"));
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1))
            ids.push_back(GetFieldInt64(FindColumn("ID")));
        return ids;
    }

private:
    std::string name_;
};

// Another engine instance of this process with the table at path open, trying each lock once.
struct OtherOpener {
    explicit OtherOpener(const std::string& path)
    {
        code4init(&c4);
        c4.errOpen = 0;
        c4.lockAttempts = 1;
        data = d4open(&c4, path.c_str());
    }
    ~OtherOpener() { code4initUndo(&c4); }
    CODE4 c4;
    DATA4* data = nullptr;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline bool operator==(const SampleRow& a, const SampleRow& b)
{
    return a.name == b.name && a.amount == b.amount && a.count == b.count && a.when == b.when && a.note == b.note &&
           a.blob == b.blob;
}

inline std::ostream& operator<<(std::ostream& out, const SampleRow& r)
{
    return out << "{" << r.name << ", " << r.amount << ", " << r.count << ", " << r.when << ", " << r.note.size()
               << " note bytes, " << r.blob.size() << " blob bytes}";
}

// A connection with the Sample table created and open.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(table.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(table.Open(0), DB_STATUS_SUCCESS);
    }

    SampleRow Row(int i) const
    {
        SampleRow r;
        r.name = "row" + std::to_string(i);
        r.amount = i * 1.25;
        r.count = i;
        r.when = i % 3 == 0 ? "" : "2024022912:34:56.789";
        r.note = i % 2 ? "note " + std::to_string(i) : "";
        r.blob = std::string(static_cast<std::size_t>(i % 5), static_cast<char>(i));
        return r;
    }

    void AppendRows(int count)
    {
        for (int i = 1; i <= count; ++i)
            table.Append(Row(i));
    }

    TestConnection connection;
    SampleTable table{&connection};
};

} // namespace tabletest
