#include "core/Timing.h"

namespace {

void DeleteFunctionTime(clientframework::CFunctionTime* record)
{
    delete record;
}

} // namespace

FunctionTimeCollector::FunctionTimeCollector(CriticalSection*)
    : table_(FunctionTimeTable::kDefaultCapacity, &DeleteFunctionTime)
{
}

TimingLog::TimingLog(const char*, int) : table_(FunctionTimeTable::kDefaultCapacity, &DeleteFunctionTime) {}
