#pragma once
// The output-folder probe of the creators' builds, the message for its failure codes, and the
// two helpers of long builds: the message pump and a file's size.
//
// Paths end folders with '/': what the probe's callers call a trailing backslash.
//
// Threads: the user-interface thread (ReportPathError and PumpMessages); the probe keeps no
// shared state.

#include <cstdint>
#include <exception>
#include <string>

// A probe's failure: 1 not enough free space, 2 no file can be made in the folder, 3 the
// folder does not exist (or is no folder). Builds report other exceptions as -1.
class CPathAnalyzerException : public std::exception {
public:
    explicit CPathAnalyzerException(int code) : code_(code) {}
    int GetCode() const { return code_; }
    const char* what() const noexcept override { return "output folder"; }

private:
    int code_;
};

class CPathAnalyzer {
public:
    enum : int { kNoFreeSpace = 1, kNotWritable = 2, kNoFolder = 3 };

    // path: a file, or a folder ending with '/'. With raise, failures throw
    // CPathAnalyzerException; the constructor probes at once, so it may throw.
    CPathAnalyzer(const char* path, bool raise);

    // The folder that holds the path (the path itself when it ends with '/'), then whether a
    // file can be made there. The probe file has a name of its own, made exclusively and
    // removed, so no file of the user's is touched.
    bool Analyze(const char* path);
    // Whether the folder exists (a link to a folder counts).
    bool IsFolder() const;
    // Whether more than bytes are free for this user on the folder's volume; exactly as many
    // is not enough. With raise, too few throws code 1.
    bool HasFreeSpace(std::uint64_t bytes) const;

    const std::string& GetPath() const { return path_; }
    bool IsWritable() const { return writable_; }
    void SetRaise(bool raise) { raise_ = raise; }

private:
    bool Refuse(int code) const;

    std::string path_;
    bool writable_ = false;
    bool raise_ = false;
};

// The path with a '/' at its end.
std::string AddBackslash(const std::string& path);

// The message box for a probe's failure code (any other code: an unexpected error).
void ReportPathError(int code);

// Serves the windows between the steps of a build run inside a message handler: every waiting
// event, then the application's idle work for as long as it asks for more. A quit asked for
// meanwhile stays asked for: the main loop ends when the build returns to it.
void PumpMessages();

// The file's size in bytes; 0 when it cannot be told.
std::int64_t FileSizeOf(const char* path);
