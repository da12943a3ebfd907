// The viewer's menu tables share runs of entries between menus; every menu must still hold its
// entries exactly (order, flags, ids and texts), so each is compared with a fingerprint of the
// table as it was written out in full.

#include "app/LumvexApp.h"
#include "app/ViewerResources.h"
#include "platform/ui/Commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>

namespace {

struct Fingerprint {
    std::size_t count = 0;
    std::uint64_t hash = 0;
    bool operator==(const Fingerprint&) const = default;
};

void PrintTo(const Fingerprint& print, std::ostream* out)
{
    *out << print.count << " entries, hash 0x" << std::hex << print.hash;
}

// FNV-1a over each entry's flags and id (four bytes each, low first) and its text with its
// terminating zero (0xFF for no text).
Fingerprint Of(const MenuTable& table)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    auto mix = [&hash](const void* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char*>(bytes)[i];
            hash *= 0x100000001b3ull;
        }
    };
    for (std::size_t i = 0; i < table.count; ++i) {
        const MenuResource& entry = table.items[i];
        const std::uint32_t flags = entry.flags;
        const std::uint32_t id = entry.id;
        mix(&flags, sizeof flags);
        mix(&id, sizeof id);
        if (entry.text)
            mix(entry.text, std::strlen(entry.text) + 1);
        else
            mix("\xff", 1);
    }
    return {table.count, hash};
}

TEST(ViewerResources, EveryMenuHoldsItsEntriesExactly)
{
    const struct {
        UINT menu;
        Fingerprint print;
    } menus[] = {
        {IDR_VIEWERFRAME, {172, 0x598d3a5d19f47587ull}},
        {IDR_VIEWER_PICTURE_MENU, {16, 0x1d7224d5750d80c4ull}},
        {IDR_VIEWER_SELECTION_MENU, {9, 0x69dd2436e320a7b6ull}},
        {IDR_VIEWER_EFFECTS_SHORT, {7, 0x93e81aca5ea54526ull}},
        {IDR_VIEWER_EFFECTS_LONG, {9, 0xe4bcdc02aab77f26ull}},
        {IDR_VIEWER_EDITORS_MENU, {4, 0x7b801863564d8b08ull}},
        {IDR_VIEWER_TOOLBAR_MENU, {5, 0xe6c68be647a667c4ull}},
    };
    for (const auto& expected : menus)
        EXPECT_EQ(Of(FindMenu(ViewerResources(), expected.menu)), expected.print) << "menu " << expected.menu;
}

} // namespace
