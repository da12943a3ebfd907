#pragma once
// A small file system of a test's own, to see what a writer does when the disc is full or
// read-only: a tmpfs mounted over a folder in a child process that has a mount namespace of its
// own (and a user namespace as well where the test does not run as root), so that nothing of it
// outlives the child and no privilege is needed where the system allows such namespaces. The
// case runs in that child and answers in text: an empty answer passes. Nothing may be asserted
// with gtest in the child; its answer is checked in the test.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace testsupport {

class SmallFileSystem {
public:
    explicit SmallFileSystem(std::string path) : path_(std::move(path)) {}
    // Takes every free byte, with a file of its own in the folder.
    bool Fill();
    // Makes the file system read-only.
    bool MakeReadOnly();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct SmallFileSystemRun {
    // Why the child could not have its file system ("" when it had one): a reason to skip.
    std::string skipped;
    // The case's answer: "" when it passed.
    std::string failure;
};

// Mounts a tmpfs of the size over the folder (which exists) in a child process and runs the case
// there, for at most a minute.
SmallFileSystemRun RunOnSmallFileSystem(const std::string& folder, std::size_t bytes,
                                        const std::function<std::string(SmallFileSystem&)>& work);

} // namespace testsupport
