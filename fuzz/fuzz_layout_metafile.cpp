// The Windows metafiles of the print-layout projects' picture tools, as the layout-document
// decoder draws them through libwmf: the input is read as a metafile file and drawn at its own
// size and into a small box. A drawing is null or of the size asked for (its own size never more
// than the longest side allowed); the records let through to the player are whole and inside the
// file. Anything else is a finding. A placeable metafile whose box makes a picture of more than a
// megapixel is drawn into the box only: drawing 4000 pixels a side, as such a file rightly asks,
// takes longer than a run gives an input.
#include "fuzz/FuzzFolder.h"
#include "plugins/decoders/LayoutDoc/ProjectMetafile.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<unsigned char> file(data, data + size);
    for (std::size_t recordsAt : {std::size_t(18), std::size_t(40)}) {
        if (recordsAt > file.size())
            continue;
        for (int objects : {0, 4})
            if (PlayableMetafileRecords(file, recordsAt, objects, file.size()) > file.size() - recordsAt)
                Fail("the records to play pass the end of the file");
    }
    if (!IsMetafileData(data, size))
        return 0;
    const std::string path = fuzz::PrivatePath("picture.wmf");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const bool placeable = size >= 16 && (data[0] | data[1] << 8 | data[2] << 16 |
                                          static_cast<std::uint32_t>(data[3]) << 24) == kPlaceableMetafileKey;
    const auto word = [data](int at) { return static_cast<std::int16_t>(data[at] | data[at + 1] << 8); };
    const int inch = placeable ? static_cast<std::uint16_t>(word(14)) : 0;
    const bool large =
        placeable && inch > 0 &&
        std::int64_t(word(10) - word(6)) * 96 / inch * (std::int64_t(word(12) - word(8)) * 96 / inch) > (1 << 20);
    const QImage own = large ? QImage() : ProjectMetafile(path, 0, 0);
    if (!own.isNull() && (own.width() > kMaxMetafileSide || own.height() > kMaxMetafileSide))
        Fail("a metafile drawn at its own size is larger than allowed");
    const QImage boxed = ProjectMetafile(path, 40, 30);
    if (!boxed.isNull() && (boxed.width() != 40 || boxed.height() != 30))
        Fail("a metafile drawn into a box has another size");
    return 0;
}
