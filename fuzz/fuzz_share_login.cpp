// The sharing server's login: the input is a request's Cookie header, a line feed, and the body
// of its login form. The session token is taken from the cookie and the share, folder and
// password from the form, as the login takes them; the sessions are then opened as a right
// password opens them. A token that was never issued opens nothing, and one presented at a
// login never opens anything afterwards: the login gives a new one; a session ends for a share
// whose password changed. Anything else is a finding.
#include "sharing/server/ShareQuery.h"
#include "sharing/server/ShareSessions.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    __builtin_trap();
}

// The form's number as the login reads it; 0 when it is none.
std::int64_t Number(std::string_view form, std::string_view name)
{
    try {
        return std::stoll(FormValue(form, name));
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t line = input.find('\n');
    const std::string_view cookies = input.substr(0, line);
    const std::string_view form = line == std::string_view::npos ? std::string_view() : input.substr(line + 1);
    const std::vector<std::string> presented = CookieValues(cookies, "LumvexShareSession");
    for (const std::string& value : presented)
        if (value.find(';') != std::string::npos)
            Fail("a cookie value runs past its end");
    const std::int64_t shareId = Number(form, "shareid");
    Number(form, "folderid");
    const std::string mark = SharePasswordMark(FormValue(form, "password"));
    ShareSessions sessions([] { return ShareClock::time_point(std::chrono::hours(1)); });
    const auto unlocksAny = [&](const std::vector<std::string>& tokens, std::int64_t share) {
        for (const std::string& token : tokens)
            if (sessions.Unlocks(token, share, mark))
                return true;
        return false;
    };
    if (unlocksAny(presented, shareId))
        Fail("a token never issued opens a share");
    const std::string token = sessions.Open(presented, shareId, mark, std::chrono::seconds(60));
    if (token.empty() || !sessions.Unlocks(token, shareId, mark) || unlocksAny(presented, shareId))
        Fail("the login's token is not a new one that opens the share");
    if (sessions.Unlocks(token, shareId, mark + "x"))
        Fail("a session outlives a changed password");
    // A second login presenting the first token ends it; its shares move to the new one.
    const std::string again = sessions.Open({}, shareId, mark, std::chrono::seconds(60));
    const std::string next = sessions.Open({again}, shareId + 1, mark, std::chrono::seconds(60));
    if (next.empty() || sessions.Unlocks(again, shareId, mark) || !sessions.Unlocks(next, shareId, mark) ||
        !sessions.Unlocks(next, shareId + 1, mark))
        Fail("a presented token outlives the login");
    return 0;
}
