// The server's query reader: plain ids are read; every other text makes the query invalid.

#include "sharing/server/ShareQuery.h"

#include <gtest/gtest.h>

namespace {

struct QueryCase {
    const char* query;
    bool valid;
    const char* op;
    std::int64_t share;
    std::int64_t folder;
    std::int64_t picture;
    std::int32_t page;
};

TEST(ShareQuery, ReadsPlainIdsAndRefusesEverythingElse)
{
    const QueryCase cases[] = {
        {"", true, "", 0, 0, 0, 0},
        {"op=index&shareid=12&folderid=34", true, "index", 12, 34, 0, 0},
        {"op=thumb&shareid=1&folderid=2&pic=9&page=3", true, "thumb", 1, 2, 9, 3},
        {"op%3Dindex", false, "", 0, 0, 0, 0},
        {"op=in%64ex&shareid=%31", true, "index", 1, 0, 0, 0},
        {"&&op=index&&", true, "index", 0, 0, 0, 0},
        {"utm=abc&op=index", true, "index", 0, 0, 0, 0},
        {"op=delete", false, "", 0, 0, 0, 0},
        {"op=index&shareid=-1", false, "", 0, 0, 0, 0},
        {"op=index&shareid=1&shareid=2", false, "", 0, 0, 0, 0},
        {"op=index&folderid=../1", false, "", 0, 0, 0, 0},
        {"op=index&folderid=%2e%2e%2f", false, "", 0, 0, 0, 0},
        {"op=index&x=a/b", false, "", 0, 0, 0, 0},
        {"op=index&shareid=99999999999999999999", false, "", 0, 0, 0, 0},
        {"op=index&shareid=", false, "", 0, 0, 0, 0},
        {"op=index&shareid", false, "", 0, 0, 0, 0},
        {"op=index&shareid=1%", false, "", 0, 0, 0, 0},
        {"op=index&shareid=1%4", false, "", 0, 0, 0, 0},
        {"op=index&shareid=1%zz", false, "", 0, 0, 0, 0},
        {"op=index&page=1000001", false, "", 0, 0, 0, 0},
        {"op=index&name=%3Cscript%3E", false, "", 0, 0, 0, 0},
    };
    for (const QueryCase& c : cases) {
        ShareRequest request;
        ASSERT_EQ(ParseShareQuery(c.query, &request), c.valid) << c.query;
        if (!c.valid)
            continue;
        EXPECT_EQ(request.op, c.op) << c.query;
        EXPECT_EQ(request.shareId, c.share) << c.query;
        EXPECT_EQ(request.folderId, c.folder) << c.query;
        EXPECT_EQ(request.pictureId, c.picture) << c.query;
        EXPECT_EQ(request.page, c.page) << c.query;
    }
    ShareRequest request;
    EXPECT_FALSE(ParseShareQuery(std::string(kMaxShareQueryLength + 1, 'a'), &request));
}

// The login form's fields as a browser posts them.
TEST(ShareQuery, FormFieldsAreDecodedAsBrowsersEncodeThem)
{
    const struct {
        const char* form;
        const char* name;
        const char* value;
    } cases[] = {
        {"shareid=3&password=open+sesame", "password", "open sesame"},
        {"password=%26%3D%2B%25&shareid=3", "password", "&=+%"},
        {"password=a&password=b", "password", "a"},
        {"passwords=x&password=y", "password", "y"},
        {"password", "password", ""},
        {"shareid=3", "password", ""},
        {"password=100%&x=1", "password", "100%"},
        {"password=%4", "password", "%4"},
        {"password=%zz", "password", "%zz"},
        {"password=%E5%AF%86", "password", "\xE5\xAF\x86"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormValue(c.form, c.name), c.value) << c.form;
}

// The session cookie among the others a browser sends: only a whole name counts, and the value
// ends at the next ';'.
TEST(ShareQuery, TheSessionCookiesAreTakenByTheirWholeName)
{
    using Values = std::vector<std::string>;
    const struct {
        const char* cookies;
        Values values;
    } cases[] = {
        {"S=abc", {"abc"}},
        {"theme=dark; S=abc; x=1", {"abc"}},
        {"theme=dark;S=abc", {"abc"}},
        {"XS=no; S=yes", {"yes"}},
        {"XS=no", {}},
        {"S=", {""}},
        {"S=a=b", {"a=b"}},
        // One planted for a sibling host comes first: the server's own is still read.
        {"S=planted; theme=dark; S=own", {"planted", "own"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CookieValues(c.cookies, "S"), c.values) << c.cookies;
}

} // namespace
