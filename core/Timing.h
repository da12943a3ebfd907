#pragma once
// Timing records, the data-manager context's timing collector and the catalogue layers'
// timing logs. Collection is switched off in this system: a scope measures nothing, the
// tables stay empty and no timing log file is ever written. The classes keep their shapes
// so that callers can place their scopes.
//
// Each object is used by the thread that made it.

#include "core/Table.h"

#include <string>

class CriticalSection;
class TimingLog;

namespace clientframework {

// One timing record.
class CFunctionTime {
public:
    CFunctionTime() = default;
    // Neither the log, the label nor the flag is used.
    CFunctionTime(const TimingLog* log, const char* label, int flag) {}
    CFunctionTime(const CFunctionTime&) = delete;
    CFunctionTime& operator=(const CFunctionTime&) = delete;

    const std::string& GetName() const { return name_; }

private:
    std::string name_;
};

} // namespace clientframework

using FunctionTimeTable = Table<clientframework::CFunctionTime>;

// The collector that a data-manager context owns; its table stays empty.
class FunctionTimeCollector {
public:
    // The context's lock is not used.
    explicit FunctionTimeCollector(CriticalSection* lock = nullptr);
    FunctionTimeCollector(const FunctionTimeCollector&) = delete;
    FunctionTimeCollector& operator=(const FunctionTimeCollector&) = delete;

    const FunctionTimeTable& GetTable() const { return table_; }
    const std::string& GetName() const { return name_; }

private:
    FunctionTimeTable table_;
    std::string name_;
};

// A named scope around one catalogue query; records nothing.
class FunctionTimingScope {
public:
    FunctionTimingScope(FunctionTimeCollector* collector, const char* functionName) {}
    FunctionTimingScope(const FunctionTimingScope&) = delete;
    FunctionTimingScope& operator=(const FunctionTimingScope&) = delete;

    const std::string& GetName() const { return name_; }

private:
    std::string name_;
};

// The names the catalogue layers give their program-wide timing logs (never written).
constexpr const char* kClientTimingLogName = "Client_BAS_HiRes.txt";
constexpr const char* kLocalServerTimingLogName = "DBLocalServerHiRes.txt";
constexpr const char* kBusinessTimingLogName = "DBBizHiRes.txt";
constexpr const char* kCommunicationTimingLogName = "DBBizCommunicationLayer.txt";

// A catalogue layer's timing log; keeps no name, opens no file and writes nothing.
class TimingLog {
public:
    TimingLog(const char* logFileName, int flag);
    TimingLog(const TimingLog&) = delete;
    TimingLog& operator=(const TimingLog&) = delete;

    const FunctionTimeTable& GetTable() const { return table_; }

private:
    FunctionTimeTable table_;
    std::string first_;
    std::string second_;
};

// The catalogue layers' name for a timing record made with a log.
using TimingScope = clientframework::CFunctionTime;

// The program-wide timing logs of the catalogue layers, made on first use: the business layer's
// (the one the interfaces and the tables pass), the service's, the communication layer's and
// the client side's.
TimingLog& BusinessTimingLog();
TimingLog& LocalServerTimingLog();
TimingLog& CommunicationTimingLog();
TimingLog& ClientTimingLog();

// The end of a catalogue operation: keeps nothing and answers the status.
inline int ReturnStatus(const char* label, int status)
{
    return status;
}
