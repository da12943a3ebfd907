#pragma once
// An add made while another connection keeps its table locked as a whole (as an optimized
// connection keeps every table), on a thread of its own: an add that waited for the lock for good
// fails the test instead of hanging it.

#include "catalogue/tables/DBTableBase.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace tabletest {

struct LockedElsewhereAnswer {
    bool inTime = false; // add answered within the wait deadline
    int status = -1;     // its answer
};

// Locks holder (the table opened on another connection) as a whole, runs add on a thread and lets
// the table go once add answered or the wait deadline passed (so that an add that waits for the
// lock goes on and its thread ends).
inline LockedElsewhereAnswer AddWhileLockedElsewhere(CDBTableBase& holder, const std::function<int()>& add)
{
    LockedElsewhereAnswer answer;
    EXPECT_EQ(holder.StartOptimization(1), DB_STATUS_SUCCESS);
    testsupport::Gate answered;
    std::thread adder([&] {
        answer.status = add();
        answered.Open();
    });
    answer.inTime = answered.Wait();
    d4unlock(holder.GetDataHandle());
    holder.EndOptimization();
    adder.join();
    return answer;
}

} // namespace tabletest
