// The private home of the app tests holds the user's Documents folder, as a user's home does:
// a browser opened without a path browses there, and a missing folder would stop its start
// with a message.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class UserFolders : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (const char* home = std::getenv("HOME"))
            std::filesystem::create_directories(std::filesystem::path(home) / "Documents");
    }
};

[[maybe_unused]] ::testing::Environment* const kUserFolders = ::testing::AddGlobalTestEnvironment(new UserFolders);

} // namespace
