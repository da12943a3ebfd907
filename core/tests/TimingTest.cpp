#include "core/Timing.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Runs in a folder of its own and goes back to the previous one afterwards.
class InFolder {
public:
    explicit InFolder(const std::string& path) : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~InFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

TEST(TimingTest, ScopesRecordNothingAndNoLogFileIsWritten)
{
    testsupport::TempDir dir("lumvex-timing");
    {
        InFolder here(dir.path());
        const char* names[] = {kClientTimingLogName, kLocalServerTimingLogName, kBusinessTimingLogName,
                               kCommunicationTimingLogName};
        for (const char* name : names) {
            TimingLog log(name, 1);
            for (int i = 0; i < 100; ++i) {
                TimingScope scope(&log, "CDBAssetInterface::EditAsset", 1);
                EXPECT_EQ("", scope.GetName());
            }
            EXPECT_EQ(0, log.GetTable().GetCount());
            EXPECT_EQ(32, log.GetTable().GetCapacity());
            EXPECT_EQ(64, log.GetTable().GetGrowthStep());
        }
        FunctionTimeCollector collector;
        {
            FunctionTimingScope scope(&collector, "GetDateCount");
            EXPECT_EQ("", scope.GetName());
        }
        EXPECT_EQ(0, collector.GetTable().GetCount());
        EXPECT_FALSE(collector.GetTable().OwnsItems());
        EXPECT_EQ("", collector.GetName());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
