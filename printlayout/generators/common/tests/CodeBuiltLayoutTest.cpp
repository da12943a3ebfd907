// The generators' text entry keeps its controls whole and apart at every text scale, in both
// of its modes (a band's or card's text, a caption with its fields).

#include "printlayout/engine/TextObject.h"
#include "printlayout/generators/common/GeneratorTextEntry.h"

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(GeneratorsLayout, TheTextEntryFitsAtEveryTextScale)
{
    CTextObject text;
    text.SetText("Happy birthday");
    uitest::CodeBuiltLayoutCheck check("printlayout_generators_common");
    for (int mode : {0, 1})
        check.Expect("text entry, mode " + std::to_string(mode),
                     [&text, mode] { return std::make_unique<GeneratorTextEntryDialog>(text, mode); });
}

} // namespace
