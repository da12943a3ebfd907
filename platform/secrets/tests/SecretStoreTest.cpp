// The desktop keyring where there is none, or where it never answers: every call answers
// Unavailable, at once or within a few seconds (nothing hangs and nothing is written to a file in
// its place), and a test's store takes its place.

#include "platform/secrets/FakeSecretStore.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(SecretStoreTest, WithoutKeyringServiceEveryCallIsUnavailable)
{
    uitest::TestApplication();
    // A session bus that is not there: neither the Secret Service nor KWallet answers.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumvex-bus", 1);
    secrets::SecretStore& desktop = secrets::GetSecretStore();
    std::string secret = "untouched";
    EXPECT_EQ(desktop.Write("test/secret", "Zq7-secret"), secrets::SecretStore::Result::Unavailable);
    EXPECT_EQ(desktop.Read("test/secret", &secret), secrets::SecretStore::Result::Unavailable);
    EXPECT_EQ(secret, "untouched");
    EXPECT_EQ(desktop.Remove("test/secret"), secrets::SecretStore::Result::Unavailable);
    // No fallback file of secrets appeared in the private home.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::getenv("HOME")))
        EXPECT_EQ(entry.path().string().find("keychain"), std::string::npos) << entry.path();

    secrets::FakeSecretStore fake;
    EXPECT_EQ(&secrets::GetSecretStore(), &fake);
    EXPECT_EQ(secrets::GetSecretStore().Write("test/secret", "s"), secrets::SecretStore::Result::Done);
}

} // namespace

namespace {

// A keyring behind a session bus that takes the connection and never answers (the bus's greeting
// never comes, so even connecting waits): each call answers Unavailable within the few seconds,
// also the calls that come while the first is still waiting there.
TEST(SilentKeyring, EveryCallAnswersWithinSecondsWhenTheKeyringNeverDoes)
{
    uitest::TestApplication();
    const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/silent-bus";
    const int bus = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(bus, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(bus, 8), 0);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);

    secrets::SecretStore& desktop = secrets::GetSecretStore();
    const auto began = std::chrono::steady_clock::now();
    std::string secret = "untouched";
    EXPECT_EQ(desktop.Read("test/secret", &secret), secrets::SecretStore::Result::Unavailable);
    EXPECT_EQ(secret, "untouched");
    EXPECT_EQ(desktop.Write("test/secret", "Zq7-secret"), secrets::SecretStore::Result::Unavailable);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
    // The bus goes away: what still waits there ends.
    close(bus);
}

} // namespace
