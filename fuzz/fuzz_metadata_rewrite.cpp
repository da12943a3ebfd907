// Rewriting a user's picture: the input is a transform code (its first byte), one metadata item
// (a tag of two bytes, a type, a count and the item's bytes) and then the picture file. The file
// is transformed losslessly as the rotate commands do it and has its metadata rewritten, with that
// item among a few usual ones, as the properties do it. A failed rewrite leaves the file as it
// was, a successful one a file of the same kind (JPEG, PNG, TIFF); a transform that fails leaves
// no target, one that succeeds a JPEG file, and the source is never changed; neither leaves a
// file beside them. Anything else is a finding.
#include "fuzz/FuzzFolder.h"
#include "plugins/IDE_QORStd/JpegTransform.h"
#include "plugins/IDE_QORStd/MetadataWriter.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    __builtin_trap();
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The kind by the first bytes, as the rewrite and the decoders tell it.
enum class Kind { None, Jpeg, Png, Tiff };

Kind KindOf(const std::string& bytes)
{
    if (bytes.compare(0, 2, "\xFF\xD8") == 0)
        return Kind::Jpeg;
    if (bytes.compare(0, 4, "\x89PNG") == 0)
        return Kind::Png;
    if (bytes.compare(0, 4, std::string("II*\0", 4)) == 0 || bytes.compare(0, 4, std::string("MM\0*", 4)) == 0)
        return Kind::Tiff;
    return Kind::None;
}

std::size_t FilesIn(const std::string& folder)
{
    std::error_code ignored;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder, ignored), {}));
}

// The usual items of a rewrite, the input's own item at their head.
struct Items {
    std::vector<std::uint8_t> own;
    std::uint16_t orientation = 6;
    std::uint32_t resolution[2] = {300, 1};
    IdpMetadataItem list[5] = {};

    void Link(std::uint16_t tag, std::uint16_t type, std::uint32_t count)
    {
        list[0] = {tag, static_cast<std::uint32_t>(own.size()), own.data(), &list[1], type, 0, count};
        list[1] = {274, 2, &orientation, &list[2], 3, 0, 1};
        list[2] = {271, 5, "Fuzz", &list[3], 2, 0, 5};
        list[3] = {282, 8, resolution, &list[4], 5, 0, 1};
        list[4] = {36867, 20, "2026:01:02 03:04:05", nullptr, 2, 0, 20};
    }
};

void CheckTransform(const std::string& folder, const std::string& source, int code)
{
    const std::string before = Read(source);
    const std::string target = folder + "/turned.jpg";
    char error[qorstd::kJpegTransErrorTextSize] = {};
    const int32_t done = qorstd::TransformJpegFile(source.c_str(), target.c_str(), code, nullptr, nullptr, error);
    if (Read(source) != before)
        Fail("a transform changed its source");
    struct stat facts {};
    const bool made = stat(target.c_str(), &facts) == 0;
    if (done != 1 && made)
        Fail("a failed transform left a target");
    if (done == 1 && (!made || KindOf(Read(target)) != Kind::Jpeg))
        Fail("a transform made no JPEG file");
    if (FilesIn(folder) != 1u + made)
        Fail("a transform left a file beside its target");
    std::remove(target.c_str());
}

void CheckRewrite(const std::string& folder, const std::string& path, const IdpMetadataItem* items)
{
    const std::string before = Read(path);
    const std::int32_t result = SetFileMetadata(path.c_str(), items, nullptr);
    const std::string after = Read(path);
    if (result != 0 && after != before)
        Fail("a failed rewrite changed the file");
    if (result == 0 && (KindOf(after) == Kind::None || KindOf(after) != KindOf(before)))
        Fail("a rewrite made a file of another kind");
    if (FilesIn(folder) != 1)
        Fail("a rewrite left a file beside the picture");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const int code = data[0] % 8;
    const std::uint16_t tag = static_cast<std::uint16_t>(data[1] | data[2] << 8);
    const std::uint16_t type = data[3] % 13;
    const std::uint32_t count = data[4];
    const std::size_t itemBytes = std::min<std::size_t>(count * MetadataElementSize(type), size - 5);
    Items items;
    items.own.assign(data + 5, data + 5 + itemBytes);
    items.Link(tag, type, count);
    const std::string picture(reinterpret_cast<const char*>(data) + 5 + itemBytes, size - 5 - itemBytes);

    static const std::string folder = fuzz::PrivatePath("pictures");
    mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/picture";
    Write(path, picture);
    CheckTransform(folder, path, code);
    CheckRewrite(folder, path, items.list);
    std::remove(path.c_str());
    return 0;
}
