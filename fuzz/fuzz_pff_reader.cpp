// Form-data documents: the input is read as a document's text (outer elements and content
// markup through the cursor); what was read is written again and that text read once more. A
// document that was read must read back from what it was written as, into a tree that writes
// the same text: anything else is a finding.
#include "printlayout/papersheet/formdata/PffDocument.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CPffDocument document;
    const int read = document.LoadFromText(reinterpret_cast<const char*>(data), size);
    const std::string written = document.SaveToText();
    CPffDocument again;
    const int reread = again.LoadFromText(written.data(), written.size());
    if (read == PFF_OK && (reread != PFF_OK || again.SaveToText() != written)) {
        std::fprintf(stderr, "read back with %d: %s\n", reread, written.c_str());
        __builtin_trap();
    }
    return 0;
}
