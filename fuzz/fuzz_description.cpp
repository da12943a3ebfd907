// Description files ("descript.ion"): the input is read as a folder's list. A list that was read
// and changed (an entry added) is written back, and must read back into the same entries in the
// same order.
// Anything else is a finding.
#include "core/DescriptionFile.h"
#include "fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries EntriesOf(const DescriptionFile& file)
{
    Entries entries;
    for (std::int32_t i = 0; i < file.GetCount(); ++i)
        if (const DescriptionEntry* entry = file.GetAtOrNull(i))
            entries.emplace_back(entry->name, entry->hasDescription ? entry->description : std::string("\x01"));
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteInput("descript.ion", data, size);
    Entries kept;
    {
        DescriptionFile file(path, false, false, true);
        if (!file.IsLoaded() || file.GetCount() == 0)
            return 0;
        const DescriptionEntry* first = file.GetAtOrNull(0);
        if (!file.GetDescription(first->name))
            __builtin_trap();
        // A change to write back: a new entry, whose name needs its quotes.
        file.SetDescription("added file.jpg", "added");
        kept = EntriesOf(file);
    }
    DescriptionFile again(path, false, false, true);
    if (EntriesOf(again) != kept) {
        std::fprintf(stderr, "the list reads back differently:\n");
        for (const auto& entries : {kept, EntriesOf(again)}) {
            for (const auto& [name, text] : entries)
                std::fprintf(stderr, "  [%s] [%s]\n", name.c_str(), text.c_str());
            std::fprintf(stderr, "--\n");
        }
        __builtin_trap();
    }
    return 0;
}
