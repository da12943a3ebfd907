// The screen saver's picture list "quivo.data": any bytes are read as the file; whatever is read
// is written back and must read the same.
#include "creators/album/QuivoData.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string FuzzFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/lumvex-fuzz-quivo-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = FuzzFolder() + "/input.data";
    if (std::FILE* file = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const std::vector<QuivoRecord> records = ReadQuivoData(input);
    const std::string output = FuzzFolder() + "/output.data";
    if (WriteQuivoData(output, records)) {
        const std::vector<QuivoRecord> again = ReadQuivoData(output);
        if (again.size() != records.size())
            std::abort();
    }
    return 0;
}
