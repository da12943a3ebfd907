// The photo-sharing server's query reader: any text from a request line. A query it accepts must
// hold only what a plain query holds: a known op (or none) and ids that are not negative.
#include "sharing/server/ShareQuery.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view query(reinterpret_cast<const char*>(data), size);
    ShareRequest request;
    if (!ParseShareQuery(query, &request))
        return 0;
    const bool knownOp = request.op.empty() || request.op == "index" || request.op == "picture" ||
                         request.op == "thumb" || request.op == "image" || request.op == "full";
    if (!knownOp || request.shareId < 0 || request.folderId < 0 || request.pictureId < 0 || request.page < 0 ||
        size > kMaxShareQueryLength)
        std::abort();
    return 0;
}
