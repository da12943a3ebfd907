// Eight threads mixing pooled, exclusive and optimized use of two catalogues through the
// facade for thousands of rounds: every request ends, and every connection comes back.

#include "catalogue/service/CommunicationLayer.h"

#include "catalogue/service/testing/ScriptedConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

class CountingSink : public INotificationHandler {
public:
    int Notify(const ChangeNotice&) override
    {
        ++count;
        return 1;
    }
    std::atomic<int> count{0};
};

} // namespace

TEST(CatalogueServiceStressTest, MixedUseFromEightThreadsEndsWithEveryConnectionBack)
{
    ChangeNoticeQueue queue;
    scripted::Script script(&queue);
    script.SetNotice("AddAsset", 4);
    CConnectionManager manager;
    manager.SetConnectionFactory(script.Factory());
    CConnectionManager::Timing timing;
    timing.exclusivePollMilliseconds = 1;
    timing.shutdownRoundSleepMilliseconds = 0;
    manager.SetTiming(timing);
    CDBCommunicationLayer layer(manager, queue, false);
    CountingSink sink;
    ASSERT_EQ(layer.Start(&sink), 1);

    constexpr int kThreads = 8;
    constexpr int kRounds = 400;
    const char* const paths[] = {"/catalogues/A", "/catalogues/B"};
    std::atomic<int> failures{0};
    std::atomic<int> specialRounds{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::minstd_rand random(static_cast<unsigned>(t + 1));
            for (int round = 0; round < kRounds; ++round) {
                CLocalDatabase db(paths[random() % 2], &layer.GetProtocols());
                CDBAssetRec asset;
                const unsigned kind = random() % 8;
                int ticket = 0;
                int opened = 0;
                if (kind == 0)
                    opened = layer.OpenExclusiveConnection(&db, &ticket);
                else if (kind == 1)
                    opened = layer.OpenOptimizedConnection(&db, 1, &ticket);
                if (kind <= 1 && opened != 513) {
                    // Another thread holds the catalogue's special connection.
                    if (opened != 618)
                        ++failures;
                    continue;
                }
                if (ticket)
                    ++specialRounds;
                db.SetConnectionMode(ticket);
                for (int request = 0; request < 3; ++request)
                    if (layer.AddAsset(&db, &asset) != 513)
                        ++failures;
                if (kind == 0 && layer.CloseExclusiveConnection(&db) != 513)
                    ++failures;
                if (kind == 1 && layer.CloseOptimizedConnection(&db) != 513)
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(specialRounds.load(), 0);
    EXPECT_EQ(manager.GetWaiterCount(), 0);
    EXPECT_EQ(manager.GetPoolCount(), static_cast<unsigned>(manager.GetIdleCount()));
    EXPECT_EQ(static_cast<unsigned>(script.Made() - script.Destroyed()), manager.GetPoolCount());
    EXPECT_LE(manager.GetPoolCount(), CConnectionPool::kDefaultMaximum);
    for (const char* path : paths)
        EXPECT_EQ(manager.GetRecordFlags(path), 0);
    EXPECT_GT(sink.count.load(), 0);
    layer.Shutdown();
    EXPECT_EQ(script.Made(), script.Destroyed());
}
