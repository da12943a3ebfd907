#pragma once
// What a piece of code allocates, seen through the address sanitizer's allocation hook: the
// largest single block asked for while the code ran. Decoders must not let a small file make
// them allocate what the file and the page it describes cannot need; the tests check that with
// this. Without the address sanitizer nothing can be seen and Available() is false.
//
// Threads: allocations of every thread count while the code runs; one measurement at a time.

#include <cstddef>
#include <functional>

namespace testsupport {

struct AllocationRecord {
    std::size_t largest = 0; // the largest single block, in bytes
    std::size_t total = 0;   // every block added up
};

bool AllocationsAvailable();
AllocationRecord RecordAllocations(const std::function<void()>& code);

}  // namespace testsupport
