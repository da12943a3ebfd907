// Disc catalogue index files: the input is an index file and, for a disc of the third kind, its
// folder file: a 32-bit little-endian length, that many bytes of the index file, then the folder
// file. Both are read as a disc's import reads them; every record's path is placed in the
// catalogue and below the disc's root, and every folder's path is made. A place must be a plain
// path below the disc: no empty, "." or ".." component, no root. Anything else (a crash, a hang,
// a huge allocation) is a finding.
#include "fuzz/FuzzFolder.h"
#include "model/AmbryxCatalogue.h"
#include "model/DiscIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Fail(const char* what, const std::string& path)
{
    std::fprintf(stderr, "%s: %s\n", what, path.c_str());
    __builtin_trap();
}

// Each component between the separators is a plain name.
void CheckPlain(const std::string& path, const char* separators, std::size_t from)
{
    for (std::size_t at = from; at <= path.size();) {
        const std::size_t end = std::min(path.find_first_of(separators, at), path.size());
        const std::string part = path.substr(at, end - at);
        if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos)
            Fail("a record is placed outside its disc", path);
        at = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t length = 0;
    if (size >= 4)
        std::memcpy(&length, data, 4);
    const std::size_t rest = size >= 4 ? size - 4 : 0;
    const std::size_t head = std::min<std::size_t>(length, rest);
    const std::string index = fuzz::WriteInput("DISC.DDF", data + (size - rest), head);
    fuzz::WriteInput("DISC.DFT", data + (size - rest) + head, rest - head);
    DiscIndex disc;
    disc.SetPath(index.c_str());
    if (disc.Read(DiscIndex::kReadHeader | DiscIndex::kReadPictures) != 0)
        return 0;
    const std::string root = fuzz::FreshFolder("root");
    for (std::int32_t i = 0; i < disc.pictures.GetCount(); ++i) {
        PictItem* record = disc.pictures[i];
        DiscCataloguePlace place;
        if (record && SplitCataloguePath(*record, disc.header, "Disc", &place)) {
            CheckPlain(place.entryPath, "/", 0);
            if (place.folderPath != "\\")
                CheckPlain(place.folderPath, "\\", 1);
        }
        std::string file;
        if (record && record->path && ResolveDiscPath(root, record->path.get(), &file) && file != root &&
            (file.compare(0, root.size() + 1, root + "/") != 0 || file.find("/../") != std::string::npos))
            Fail("a record resolves outside the disc", file);
    }
    for (std::int32_t i = 0; i < disc.folders.GetCount(); ++i) {
        std::string path;
        GetImageFolderPath(&path, disc.folders, i);
    }
    std::string serial(disc.header.serialText, strnlen(disc.header.serialText, sizeof(disc.header.serialText)));
    NormaliseSerialText(serial);
    return 0;
}
