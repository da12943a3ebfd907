#include "ComposerFixture.h"

using composertest::ComposerCase;

namespace {

class CloseAll : public ComposerCase {};

TEST_F(CloseAll, ClosesEveryTemplateWindow)
{
    ASSERT_TRUE(Start(""));
    Frame()->show();
    for (int i = 0; i < 3; ++i)
        Frame()->NewChild();
    ASSERT_GE(Frame()->Children().size(), 3u);
    ASSERT_TRUE(Frame()->RouteCommand(ID_TC_CLOSE_ALL));
    uitest::DeleteDeferred();
    EXPECT_TRUE(Frame()->Children().empty());
    EXPECT_EQ(Frame()->ActiveChild(), nullptr);
}

} // namespace
