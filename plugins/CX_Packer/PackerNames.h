#pragma once
// The create-archive command's rules on names, passwords, ratios and its log, apart from its
// dialogs so that they can be checked alone. Paths are POSIX paths ('/'); where the command
// once spoke of a drive root it now means "/".
//
// Threads: plain functions, any thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace packer {

// One selected entry as the host's file record gives it.
struct Selected {
    std::string path;
    bool folder = false; // a folder or a volume root (file-record flags 0x10 or 0x20)
};

// The longest common leading text of the paths, compared byte by byte.
std::string CommonPrefix(const std::vector<std::string>& paths);

// The folder the stored names are relative to: for one path its folder part, for several the
// common leading text cut after its last '/' ("/A/B/x.jpg" and "/A/C/y.jpg" give "/A/").
std::string CommonFolder(const std::vector<std::string>& paths);

// The path without the common folder and without a leading '/'.
std::string RelativeName(const std::string& path, const std::string& commonFolder);

// The archive's default path for the selection; extension with its dot (".zip").
std::string DefaultArchiveName(const std::vector<Selected>& selection, const std::string& extension);

// When the name equals a selected path (ignoring case), a counter in square brackets goes
// before the extension ("photo.zip" -> "photo[1].zip", continuing from a counter already
// there) and is raised while exists() says a file of that name is there.
std::string MakeUniqueArchiveName(const std::string& name, const std::vector<Selected>& selection,
                                  const std::function<bool(const std::string&)>& exists);

// At most 7 characters, or only lower-case letters, only upper-case letters, or only digits.
bool IsWeakPassword(const std::string& utf8);

// 100 - packed / total x 100 (truncated); 0 when total is 0.
int CompressionRatio(std::uint64_t total, std::uint64_t packed);

// The progress log: text goes at the end; when the characters appended since the last cut
// would pass 30,720, the oldest three quarters are dropped at a line start and "...\r\n" is put
// in their place.
class Log {
public:
    static constexpr std::size_t kLimit = 30720;
    void Append(const std::string& text);
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    std::size_t count_ = 0;
};

// The file part of a path (after its last '/').
std::string FileNamePart(const std::string& path);
// The path with the extension of its file name replaced by extension, or extension appended
// when the file name has no dot.
std::string ReplaceExtension(const std::string& path, const std::string& extension);

} // namespace packer
