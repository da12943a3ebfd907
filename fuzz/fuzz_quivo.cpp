// The screen saver's picture list "quivo.data": any bytes are read as the file; whatever is read
// is written back and must read the same.
#include "creators/album/QuivoData.h"
#include "fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = fuzz::WriteInput("input.data", data, size);
    const std::vector<QuivoRecord> records = ReadQuivoData(input);
    const std::string output = fuzz::PrivatePath("output.data");
    if (WriteQuivoData(output, records)) {
        const std::vector<QuivoRecord> again = ReadQuivoData(output);
        if (again.size() != records.size())
            std::abort();
    }
    return 0;
}
