#pragma once
// The visitors' way into password shares: the sessions that a right password opens, and the
// limit on wrong ones.
//
// ShareSessions: a session is a random token (the cookie) that opens the shares whose passwords
// its browser gave. Every successful login issues a new token: the token the browser presented
// (when live) ends, and its shares move to the new one, so that a token planted in a browser
// before the login never opens anything. A session lasts its lifetime from its last use, and
// opens a share only while the share's password is the one given at the login: a session keeps
// a digest of the share's stored password (never the password), and a changed password ends it
// for that share.
//
// LoginLimit: wrong passwords are counted per address and per share. An address has a few free
// tries, then waits a time that doubles with each further failure (up to a quarter of an hour);
// a share tried from many addresses waits the same way, up to half a minute, but that wait holds
// only the addresses that have guessed wrong themselves: guessing from many addresses stays slow
// (each new address gets one try before the share's wait holds it too), while the rightful
// visitors, who have not failed, are never kept out by others. A right password ends its
// address's count. Counts are forgotten a quarter of an hour after their last failure.
//
// Threads: any; each object holds one lock.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using ShareClock = std::chrono::steady_clock;
using ShareNow = std::function<ShareClock::time_point()>;

class ShareSessions {
public:
    static constexpr std::size_t kMaxSessions = 10000;

    explicit ShareSessions(ShareNow now) : now_(std::move(now)) {}

    // A new token that opens the share (while its stored password has the mark) and the shares
    // of the presented live sessions, which end; empty when no token could be made or too many
    // sessions are live.
    std::string Open(const std::vector<std::string>& presented, std::int64_t shareId, const std::string& mark,
                     std::chrono::seconds lifetime);
    // True when the token's live session opens the share whose stored password has the mark now;
    // its lifetime starts again.
    bool Unlocks(const std::string& token, std::int64_t shareId, const std::string& mark);

private:
    struct Session {
        ShareClock::time_point expires;
        std::chrono::seconds lifetime;
        std::map<std::int64_t, std::string> shares; // share id: the mark of its password at the login
    };

    ShareNow now_;
    std::mutex mutex_;
    std::map<std::string, Session> sessions_;
};

// The mark of a share's stored password that a session keeps: its SHA-256, in hex.
std::string SharePasswordMark(const std::string& stored);

class LoginLimit {
public:
    static constexpr int kFreeAddressFailures = 5;
    static constexpr int kFreeShareFailures = 20;
    static constexpr std::chrono::seconds kLongestAddressWait{15 * 60};
    static constexpr std::chrono::seconds kLongestShareWait{30};
    static constexpr std::chrono::seconds kForgetAfter{15 * 60};
    static constexpr std::size_t kMaxAddresses = 10000;

    explicit LoginLimit(ShareNow now) : now_(std::move(now)) {}

    // The whole seconds the address must wait before trying a password of the share; 0 when it
    // may try now.
    int Wait(const std::string& address, std::int64_t shareId);
    void Failed(const std::string& address, std::int64_t shareId);
    void Succeeded(const std::string& address);

private:
    struct Count {
        int failures = 0;
        ShareClock::time_point last;
        ShareClock::time_point until;
    };

    void Fail(Count& count, int free, std::chrono::seconds longest, ShareClock::time_point now);
    void MakeRoomForAddress(ShareClock::time_point now);

    ShareNow now_;
    std::mutex mutex_;
    std::map<std::string, Count> addresses_;
    std::map<std::int64_t, Count> shares_;
};
