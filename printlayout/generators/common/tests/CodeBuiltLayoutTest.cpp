// The generators' own windows keep their controls whole and apart at every text scale: the text
// entry in both of its modes (a band's or card's text, a caption with its fields), and the page
// warning of the generation frame.

#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/controls/PageWarning.h"
#include "printlayout/generators/common/GeneratorTextEntry.h"

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(GeneratorsLayout, TheTextEntryAndThePageWarningFitAtEveryTextScale)
{
    CTextObject text;
    text.SetText("Happy birthday");
    uitest::CodeBuiltLayoutCheck check("printlayout_generators_common");
    for (int mode : {0, 1})
        check.Expect("text entry, mode " + std::to_string(mode),
                     [&text, mode] { return std::make_unique<GeneratorTextEntryDialog>(text, mode); });
    check.Expect("page warning", [] { return std::make_unique<CPageWarning>(); });
}

} // namespace
