// Page XML: the input is read as a template, a handed-over page or clipboard text. A tree that
// was read must write text that reads back into a tree writing the same text; anything else is
// a finding.
#include "printlayout/engine/XMLTree.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto root = ParseXMLTreeNode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root)
        return 0;
    const std::string written = CXMLTree(std::move(root)).ToXML();
    auto again = ParseXMLTreeNode(written);
    if (!again || CXMLTree(std::move(again)).ToXML() != written) {
        std::fprintf(stderr, "read back differently: %s\n", written.c_str());
        __builtin_trap();
    }
    return 0;
}
