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

TimingLog& BusinessTimingLog()
{
    static TimingLog log(kBusinessTimingLogName, 1);
    return log;
}

TimingLog& LocalServerTimingLog()
{
    static TimingLog log(kLocalServerTimingLogName, 1);
    return log;
}

TimingLog& CommunicationTimingLog()
{
    static TimingLog log(kCommunicationTimingLogName, 1);
    return log;
}

TimingLog& ClientTimingLog()
{
    static TimingLog log(kClientTimingLogName, 1);
    return log;
}
