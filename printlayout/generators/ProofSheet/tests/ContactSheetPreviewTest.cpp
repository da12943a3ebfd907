// The contact-sheet preview stepping through its pages while the host changes the pictures.

#include "printlayout/generators/ProofSheet/ContactSheetPreview.h"
#include "printlayout/engine/Frame.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/papersheet/tests/PaperSheetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ContactSheetPreview : public papersheettest::PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        ASSERT_EQ(SavePaperTypes(*MakePage()), 1);
        for (int i = 1; i <= 26; ++i) {
            CImageSignature signature;
            signature.SetFile(std::to_string(i));
            images.push_back(signature);
        }
        preview.resize(300, 300);
        page = preview.CreatePage();
        ASSERT_NE(page, nullptr);
    }

    void TearDown() override
    {
        DiscardPendingPage(page);
        PaperSheetCase::TearDown();
    }

    std::vector<std::string> Shown() const
    {
        std::vector<std::string> files;
        for (int i = 0; i < page->GetNumTools(); ++i)
            if (CFrame* frame = page->GetToolAt(i)->GetFrame())
                files.push_back(frame->GetSignature().GetFile());
        return files;
    }

    ContactSheetSettings settings;
    std::vector<CImageSignature> images;
    ContactSheetPreviewWnd preview{&settings, &images};
    CPage* page = nullptr;
};

TEST_F(ContactSheetPreview, SteppingBackAfterTheHostRemovedPicturesShowsThoseLeft)
{
    preview.Paginate();
    EXPECT_EQ(settings.pageCount, 2);
    preview.NextPage();
    EXPECT_EQ(Shown().front(), "26");

    images.resize(3);
    preview.PreviousPage();
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 25u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
              (std::vector<std::string>{"1", "2", "3", ""}));
    EXPECT_EQ(preview.GetPager().GetCurrentPage(), 1);
}

TEST_F(ContactSheetPreview, APaperChangeKeepsTheShownPage)
{
    preview.Paginate();
    preview.NextPage();
    settings.portrait = 0;
    preview.SwapOrientation();
    EXPECT_EQ(preview.GetPager().GetCurrentPage(), 2);
    EXPECT_EQ(Shown().front(), "26");
    EXPECT_GT(page->GetPageDim().GetRealWidth(), page->GetPageDim().GetRealHeight());
}

} // namespace
