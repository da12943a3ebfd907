#include "acquire/wizard/SyncDevice.h"

#include "platform/base/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

constexpr char kDeviceWord[] = "裝置";
constexpr std::uint64_t kTicksPerDay = 864000000000ull;

void PutInt(std::vector<BYTE>& block, std::size_t offset, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        block[offset + i] = static_cast<BYTE>(bits >> (8 * i));
}

std::int32_t GetInt(const BYTE* block, std::size_t offset)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= std::uint32_t(block[offset + i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

// Cut to at most limit bytes without splitting a UTF-8 character.
std::string CutText(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

void PutText(std::vector<BYTE>& block, std::size_t offset, std::size_t field, const std::string& text)
{
    const std::string cut = CutText(text, field - 1);
    std::memcpy(block.data() + offset, cut.data(), cut.size());
}

std::string GetText(const BYTE* block, std::size_t offset, std::size_t field)
{
    const char* begin = reinterpret_cast<const char*>(block + offset);
    return std::string(begin, strnlen(begin, field));
}

std::uint64_t Ticks(const FILETIME& time)
{
    return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FromTicks(std::uint64_t ticks)
{
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The catalogue keeps a file time to the millisecond; the card's file system may keep more.
constexpr std::uint64_t kTicksPerMillisecond = 10000;

bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return Ticks(a) / kTicksPerMillisecond == Ticks(b) / kTicksPerMillisecond;
}

// A calendar value whose month or day lies outside its range carried into the next field,
// as the date-time conversion normalises it.
SYSTEMTIME Normalised(int year, int month, int day, const SYSTEMTIME& timeOfDay)
{
    using namespace std::chrono;
    const int zeroBased = month - 1;
    const int carry = zeroBased >= 0 ? zeroBased / 12 : -((11 - zeroBased) / 12);
    const int y = year + carry;
    const unsigned m = static_cast<unsigned>(zeroBased - carry * 12 + 1);
    const sys_days first = sys_days(std::chrono::year(y) / std::chrono::month(m) / 1);
    const year_month_day date(first + days(day - 1));
    SYSTEMTIME out = timeOfDay;
    out.wYear = static_cast<WORD>(int(date.year()));
    out.wMonth = static_cast<WORD>(unsigned(date.month()));
    out.wDay = static_cast<WORD>(unsigned(date.day()));
    return out;
}

} // namespace

std::vector<BYTE> SyncDeviceSettings::ToBlock() const
{
    std::vector<BYTE> block(kSize, 0);
    const std::int32_t numbers[] = {rename,          autoRotate, keywordPrompt, fileChoice,  namingChoice,
                                    storageChoice,   deleteOption, automaticRule, ageUnit, subfolderChoice,
                                    percentage,      pictureCount, age};
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        PutInt(block, i * 4, numbers[i]);
    PutText(block, 52, kTemplateSize, nameTemplate);
    PutText(block, 308, kDestinationSize, destination);
    PutText(block, 564, kSubfolderSize, subfolder);
    return block;
}

bool SyncDeviceSettings::FromBlock(const BYTE* block, std::size_t length, SyncDeviceSettings* settings)
{
    if (!block || length != kSize || !settings)
        return false;
    std::int32_t* numbers[] = {&settings->rename,        &settings->autoRotate,     &settings->keywordPrompt,
                               &settings->fileChoice,    &settings->namingChoice,   &settings->storageChoice,
                               &settings->deleteOption,  &settings->automaticRule,  &settings->ageUnit,
                               &settings->subfolderChoice, &settings->percentage,   &settings->pictureCount,
                               &settings->age};
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        *numbers[i] = GetInt(block, i * 4);
    settings->nameTemplate = GetText(block, 52, kTemplateSize);
    settings->destination = GetText(block, 308, kDestinationSize);
    settings->subfolder = GetText(block, 564, kSubfolderSize);
    return true;
}

std::string DefaultDeviceName(const std::vector<std::string>& taken, bool listRead)
{
    for (int n = 1;; ++n) {
        const std::string name = kDeviceWord + std::to_string(n);
        if (!listRead || std::find(taken.begin(), taken.end(), name) == taken.end())
            return name;
    }
}

bool IsOldCardFile(const SyncCardFile& file, const std::vector<SyncJoin>& joins)
{
    return std::any_of(joins.begin(), joins.end(),
                       [&](const SyncJoin& join) { return join.name == file.name && SameTime(join.time, file.time); });
}

SYSTEMTIME AgeCutOff(const SYSTEMTIME& now, int unit, int age)
{
    switch (unit) {
    case 0:
    case 1: {
        FILETIME ft{};
        SYSTEMTIME out = now;
        if (!SystemTimeToFileTime(&now, &ft))
            return out;
        const std::uint64_t span = std::uint64_t(std::max(age, 0)) * (unit == 1 ? 7 : 1) * kTicksPerDay;
        const std::uint64_t ticks = Ticks(ft);
        FILETIME back = FromTicks(ticks > span ? ticks - span : 0);
        FileTimeToSystemTime(&back, &out);
        return out;
    }
    case 2: {
        int month = now.wMonth - age;
        int year = now.wYear;
        if (month < 1) {
            month += 12;
            --year;
        }
        return Normalised(year, month, now.wDay, now);
    }
    default:
        return Normalised(now.wYear - age, now.wMonth, now.wDay, now);
    }
}

SyncCleanUpPlan PlanCleanUp(const std::vector<SyncCardFile>& files, const std::set<int>& copiedThisRun,
                            const std::vector<SyncJoin>& joins, const SyncDeviceSettings& settings,
                            const SyncVolumeSpace& space, const SYSTEMTIME& now)
{
    const int count = static_cast<int>(files.size());
    std::vector<bool> copied(files.size(), false);
    for (int i = 0; i < count; ++i)
        copied[i] = copiedThisRun.count(i) != 0 || IsOldCardFile(files[i], joins);

    SyncCleanUpPlan plan;
    const bool custom = settings.storageChoice == 2;
    const int option = custom ? settings.deleteOption : 2;
    for (int i = 0; i < count; ++i)
        if (copied[i]) {
            if (option == 0)
                plan.toRecord.push_back(i);
            else if (option == 1)
                plan.toOffer.push_back(i);
            else if (option == 2)
                plan.toDelete.push_back(i);
        }
    if (option != 3 || count == 0)
        return plan;

    std::vector<int> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return Ticks(files[a].time) < Ticks(files[b].time); });
    std::uint64_t sum = 0;
    for (const SyncCardFile& file : files)
        sum += file.size;
    const double estimate = std::min(std::floor(double(sum / std::uint64_t(count)) * 1.15), 4294967295.0);
    double amount = 0;
    if (settings.automaticRule == 0)
        amount = settings.percentage * double(space.totalBytes) * 0.01 - double(space.freeBytes);
    else if (settings.automaticRule == 1)
        amount = (double(settings.pictureCount) + 1) * estimate - double(space.freeBytes);

    std::vector<bool> flagged(files.size(), false);
    if (settings.automaticRule == 2) {
        const SYSTEMTIME cut = AgeCutOff(now, settings.ageUnit, settings.age);
        FILETIME cutTime{};
        const bool cutKnown = SystemTimeToFileTime(&cut, &cutTime);
        for (int i : order) {
            FILETIME local{};
            if (!copied[i] || !cutKnown || !FileTimeToLocalFileTime(&files[i].time, &local))
                continue;
            if (Ticks(local) < Ticks(cutTime))
                flagged[i] = true;
        }
    }
    for (std::size_t k = 0; amount > 0 && k < order.size(); ++k) {
        const int i = order[k];
        if (!copied[i])
            continue;
        flagged[i] = true;
        amount -= double(files[i].size);
    }
    for (int i : order) {
        if (flagged[i])
            plan.toDelete.push_back(i);
        else if (copied[i])
            plan.toRecord.push_back(i);
    }
    return plan;
}
