#pragma once
// Source tables of older catalogues written through our xBase engine, as the tests need them:
// each row gives the columns' values as text, in column order (numbers as decimal text, date-time
// columns as "YYYYMMDDhh:mm:ss.mmm", memos as their bytes); the rows listed in deleted are marked
// deleted after they are written.

#include "platform/xbase/XBase.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace testxbase {

using Rows = std::vector<std::vector<std::string>>;

inline void WriteTable(const std::string& path, const std::vector<FIELD4INFO>& columns, const Rows& rows,
                       const std::vector<TAG4INFO>& tags = {}, const std::set<std::size_t>& deleted = {})
{
    CODE4 engine;
    code4init(&engine);
    std::vector<FIELD4INFO> fields = columns;
    fields.push_back({nullptr, 0, 0, 0, 0});
    std::vector<TAG4INFO> tagList = tags;
    tagList.push_back({nullptr, nullptr, nullptr, 0, 0});
    DATA4* data = d4create(&engine, path.c_str(), fields.data(), tags.empty() ? nullptr : tagList.data());
    ASSERT_NE(data, nullptr) << path;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(d4appendStart(data), r4success);
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
            FIELD4* field = d4fieldJ(data, int(i) + 1);
            const std::string& value = rows[r][i];
            const int type = f4type(field);
            if (type == r4memo || type == r4memoBin)
                f4memoAssignN(field, value.data(), unsigned(value.size()));
            else if ((type == r4double || type == r4int) && !value.empty())
                f4assignDouble(field, std::stod(value));
            else
                f4assign(field, value.c_str());
        }
        ASSERT_EQ(d4append(data), r4success);
        if (deleted.count(r))
            d4delete(data);
    }
    d4close(data);
    code4initUndo(&engine);
}

} // namespace testxbase
