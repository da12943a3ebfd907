// The services' checks of what a plug-in hands in, and the path lists they hand out.

#include "plugins/extensions/ExtensionServices.h"

#include "plugins/extensions/CommandExtensionTable.h"
#include "plugins/extensions/PaneExtensions.h"
#include "plugins/host/PlugInManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace extensions;

TEST(FieldRequests, AWriteIsTakenOnlyWhenItsBlockHoldsWhatItsKindSays)
{
    // Blocks of exactly their size on the heap, so that a read past one is caught.
    auto block = [](const std::string& bytes) {
        void* data = std::malloc(bytes.size());
        std::memcpy(data, bytes.data(), bytes.size());
        return std::unique_ptr<void, decltype(&std::free)>(data, &std::free);
    };
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"Description", LVX_CX_FIELD_TEXT, std::string("caption\0", 8), true},
        {"description", LVX_CX_FIELD_TEXT, std::string("caption", 7), false},
        {"Author", LVX_CX_FIELD_DATE, std::string("someone\0", 8), false},
        {"Notes", LVX_CX_FIELD_TEXT, std::string("\0", 1), true},
        {"Rating", LVX_CX_FIELD_TEXT, std::string("4\0", 2), true},
        {"Date", LVX_CX_FIELD_DATE, std::string(8, '\x01'), true},
        {"Date", LVX_CX_FIELD_DATE, std::string(7, '\x01'), false},
        {"Date", LVX_CX_FIELD_TEXT, std::string("2006\0", 5), false},
        {"Keywords", LVX_CX_FIELD_KEYWORDS, std::string("sea\0sky\0\0", 9), true},
        {"Keywords", LVX_CX_FIELD_KEYWORDS, std::string("\0", 1), true},
        {"Keywords", LVX_CX_FIELD_KEYWORDS, std::string("sea\0sky\0", 8), false},
        {"Keywords", LVX_CX_FIELD_KEYWORDS, std::string("sea", 3), false},
        {"Keywords", LVX_CX_FIELD_TEXT, std::string("sea\0\0", 5), false},
        {"Title", LVX_CX_FIELD_TEXT, std::string("x\0", 2), false},
    };
    for (const Case& c : cases) {
        auto data = block(c.bytes);
        CxFieldRequest request{};
        request.name = c.name;
        request.data = data.get();
        request.size = c.bytes.size();
        request.kind = c.kind;
        EXPECT_EQ(IsWritableFieldRequest(&request), c.valid) << c.name << " " << c.bytes.size();
        EXPECT_EQ(SetPropertyOfPath(nullptr, "/x", &request), c.valid ? -14 : -3) << c.name;
    }
    CxFieldRequest noData{};
    noData.name = "Notes";
    noData.kind = LVX_CX_FIELD_TEXT;
    noData.size = 4;
    EXPECT_FALSE(IsWritableFieldRequest(&noData));
    EXPECT_FALSE(IsWritableFieldRequest(nullptr));
    CxFieldRequest read{};
    read.name = "Rating";
    EXPECT_EQ(GetPropertyOfPath(nullptr, "/x", &read), -13);
}

// Keywords go through the keeper the program hands over: read as a list ending with an empty
// string, written as the names the plug-in lists.
TEST(KeywordServices, ReadAndWriteThroughTheProgramsKeywordStore)
{
    SetKeywordStore({});
    CxFieldRequest read{};
    read.name = "Keywords";
    EXPECT_EQ(GetPropertyOfPath(nullptr, "/p.jpg", &read), -13) << "no keeper: no keywords";
    std::string list("sea\0New York\0\0", 15);
    CxFieldRequest write{};
    write.name = "keywords";
    write.data = list.data();
    write.size = list.size();
    write.kind = LVX_CX_FIELD_KEYWORDS;
    EXPECT_EQ(SetPropertyOfPath(nullptr, "/p.jpg", &write), -14) << "no keeper: no catalogue";

    std::map<std::string, std::vector<std::string>> catalogue{{"/p.jpg", {}}, {"/q.jpg", {"sky", "harbour"}}};
    KeywordStore store;
    store.read = [&](CDataManagerContext*, const char* path, std::vector<std::string>* keywords) {
        auto found = catalogue.find(path);
        if (found == catalogue.end())
            return false;
        *keywords = found->second;
        return true;
    };
    store.write = [&](CDataManagerContext*, const char* path, const std::vector<std::string>& keywords) {
        auto found = catalogue.find(path);
        if (found == catalogue.end())
            return false;
        found->second = keywords;
        return true;
    };
    SetKeywordStore(store);
    EXPECT_EQ(GetPropertyOfPath(nullptr, "/p.jpg", &read), -13) << "an entry without keywords";
    EXPECT_EQ(GetPropertyOfPath(nullptr, "/gone.jpg", &read), -13);
    EXPECT_EQ(SetPropertyOfPath(nullptr, "/gone.jpg", &write), -14);
    EXPECT_EQ(SetPropertyOfPath(nullptr, "/p.jpg", &write), 0);
    EXPECT_EQ(catalogue["/p.jpg"], (std::vector<std::string>{"sea", "New York"}));
    ASSERT_EQ(GetPropertyOfPath(nullptr, "/q.jpg", &read), 0);
    EXPECT_EQ(read.kind, static_cast<std::uint32_t>(LVX_CX_FIELD_KEYWORDS));
    ASSERT_EQ(read.size, 13u);
    EXPECT_EQ(std::memcmp(read.data, "sky\0harbour\0\0", 13), 0);
    std::free(read.data);
    SetKeywordStore({});
}

TEST(PathLists, AreSizedFromTheirPathsAndReadBackWhole)
{
    const std::string longPath = "/" + std::string(600, 'p');
    char* list = MakePathList({"/a", longPath, "/c"});
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ReadPathList(list), (std::vector<std::string>{"/a", longPath, "/c"}));
    std::free(list);
    char* empty = MakePathList({});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    EXPECT_TRUE(ReadPathList(empty).empty());
    std::free(empty);
}

// The services reach the manager of a living table only: a manager freed after its tables
// went must not be used by a later call.
TEST(ServiceManager, IsForgottenOnceNoTableHoldsIt)
{
    auto first = std::make_unique<PlugInManager>();
    auto second = std::make_unique<PlugInManager>();
    {
        CommandExtensionTable commands(*first);
        EXPECT_EQ(ServiceManager(), first.get());
        {
            auto panes = std::make_unique<CPaneExtensions>(*second);
            EXPECT_EQ(ServiceManager(), second.get());
            CommandExtensionTable sameManager(*second);
            panes.reset();
            EXPECT_EQ(ServiceManager(), second.get()) << "still held by a table";
        }
        EXPECT_EQ(ServiceManager(), first.get()) << "the table still alive takes over";
    }
    first.reset();
    EXPECT_EQ(ServiceManager(), nullptr);
    second.reset();
}

} // namespace
