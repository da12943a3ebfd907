#include "sharing/server/ShareSessions.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>

namespace {

std::string NewToken()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 0xF];
    }
    return text;
}

} // namespace

std::string SharePasswordMark(const std::string& stored)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : digest) {
        text += kHex[b >> 4];
        text += kHex[b & 0xF];
    }
    return text;
}

std::string ShareSessions::Open(const std::vector<std::string>& presented, std::int64_t shareId,
                                const std::string& mark, std::chrono::seconds lifetime)
{
    const ShareClock::time_point now = now_();
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<std::int64_t, std::string> shares;
    for (const std::string& token : presented)
        if (auto found = sessions_.find(token); found != sessions_.end()) {
            if (found->second.expires >= now)
                shares.merge(found->second.shares);
            sessions_.erase(found);
        }
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second.expires < now; });
    if (sessions_.size() >= kMaxSessions)
        return std::string();
    std::string token = NewToken();
    if (token.empty() || sessions_.count(token))
        return std::string();
    shares[shareId] = mark;
    sessions_.emplace(token, Session{now + lifetime, lifetime, std::move(shares)});
    return token;
}

bool ShareSessions::Unlocks(const std::string& token, std::int64_t shareId, const std::string& mark)
{
    if (token.empty())
        return false;
    const ShareClock::time_point now = now_();
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = sessions_.find(token);
    if (found == sessions_.end())
        return false;
    Session& session = found->second;
    if (session.expires < now) {
        sessions_.erase(found);
        return false;
    }
    const auto share = session.shares.find(shareId);
    if (share == session.shares.end())
        return false;
    if (share->second != mark) {
        session.shares.erase(share); // the password changed since the login
        return false;
    }
    session.expires = now + session.lifetime;
    return true;
}

int LoginLimit::Wait(const std::string& address, std::int64_t shareId)
{
    const ShareClock::time_point now = now_();
    std::lock_guard<std::mutex> lock(mutex_);
    ShareClock::time_point until = now;
    auto own = addresses_.find(address);
    if (own == addresses_.end() || now - own->second.last > kForgetAfter)
        return 0; // the share's wait holds only addresses that guessed wrong themselves
    until = std::max(until, own->second.until);
    if (auto found = shares_.find(shareId); found != shares_.end())
        until = std::max(until, found->second.until);
    const auto wait = std::chrono::ceil<std::chrono::seconds>(until - now);
    return static_cast<int>(wait.count());
}

void LoginLimit::Fail(Count& count, int free, std::chrono::seconds longest, ShareClock::time_point now)
{
    if (now - count.last > kForgetAfter)
        count.failures = 0;
    count.last = now;
    ++count.failures;
    const int beyond = count.failures - free;
    if (beyond <= 0)
        return;
    // 1, 2, 4, ... seconds, up to the longest wait.
    const std::chrono::seconds wait =
        beyond > 20 ? longest : std::min<std::chrono::seconds>(std::chrono::seconds(1LL << (beyond - 1)), longest);
    count.until = now + wait;
}

void LoginLimit::MakeRoomForAddress(ShareClock::time_point now)
{
    if (addresses_.size() < kMaxAddresses)
        return;
    std::erase_if(addresses_, [&](const auto& entry) { return now - entry.second.last > kForgetAfter; });
    if (addresses_.size() < kMaxAddresses)
        return;
    auto oldest = std::min_element(addresses_.begin(), addresses_.end(),
                                   [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
    addresses_.erase(oldest);
}

void LoginLimit::Failed(const std::string& address, std::int64_t shareId)
{
    const ShareClock::time_point now = now_();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!addresses_.count(address))
        MakeRoomForAddress(now);
    Fail(addresses_[address], kFreeAddressFailures, kLongestAddressWait, now);
    Fail(shares_[shareId], kFreeShareFailures, kLongestShareWait, now);
}

void LoginLimit::Succeeded(const std::string& address)
{
    std::lock_guard<std::mutex> lock(mutex_);
    addresses_.erase(address);
}
