#pragma once
// Temporary folders for tests; removed with everything in them when the object ends. They are
// made in the run's test-file folder (LUMVEX_TEST_FILES), which is not the program's temporary
// folder (TMPDIR): the program keeps its temporary folder out of a new catalogue.

#include <string>

namespace testsupport {

class TempDir {
public:
    explicit TempDir(const char* prefix = "lumvex-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string path_;
};

// The folder that the test main made for this run (HOME and the XDG folders live in it).
const std::string& RunFolder();

}  // namespace testsupport
