// Form-data documents: the input is read as a document's text (outer elements and content
// markup through the cursor); what was read is written again and that text read once more.
#include "printlayout/papersheet/formdata/PffDocument.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CPffDocument document;
    document.LoadFromText(reinterpret_cast<const char*>(data), size);
    const std::string written = document.SaveToText();
    CPffDocument again;
    again.LoadFromText(written.data(), written.size());
    return 0;
}
