// The File list, Thumbnail display and Details view pages: the change bits, the spacing slider,
// the overlay defaults, and the dialogs they open, which report through the frame even when
// the Options dialog is cancelled.

#include "options/tests/OptionsFixture.h"

#include "options/OptionsPages.h"
#include "options/OptionsResources.h"

#include <QAbstractButton>
#include <QSlider>

namespace {

using optionstest::OptionsFixture;

class FileListPages : public OptionsFixture {
protected:
    void TearDown() override
    {
        OptionsSubDialogHook() = {};
        OptionsFixture::TearDown();
    }
    void Click(int page, int id) { qobject_cast<QAbstractButton*>(dialog_->FindPage(page)->Item(id))->click(); }
    QSlider* Spacing() { return qobject_cast<QSlider*>(dialog_->FindPage(IDD_OPTIONS_THUMBDISPLAY)->Item(3298)); }
    std::pair<int, int> StoredSpacing()
    {
        return WithArea(options_->GetThumbnailOptions(), [](CThumbnailOptions& t) {
            return std::pair{t.thumbSpacingX, t.thumbSpacingY};
        });
    }
};

TEST_F(FileListPages, ChangeBitsFollowWhatWasWritten)
{
    struct Case {
        int page;
        int control;
        int flags;
    };
    const Case cases[] = {
        {IDD_OPTIONS_FILELIST, 3260, 0x800},
        {IDD_OPTIONS_FILELIST, 3243, 0x800 | 0x40000},
        {IDD_OPTIONS_THUMBDISPLAY, 3235, 0x1000},
        {IDD_OPTIONS_DETAILS, 3284, 0x8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Open(c.page);
        Click(c.page, c.control);
        dialog_->OnOK();
        EXPECT_EQ(dialog_->result(), IDOK);
        EXPECT_EQ(dialog_->ChangeFlags(), c.flags);
    }
}

TEST_F(FileListPages, TheSpacingSliderWritesBothSpacingsOnlyWhenMoved)
{
    WithArea(options_->GetThumbnailOptions(), [](CThumbnailOptions& t) { t.thumbSpacingX = 20; });
    Open(IDD_OPTIONS_THUMBDISPLAY);
    EXPECT_EQ(Spacing()->value(), 10);
    EXPECT_EQ(Spacing()->minimum(), 6);
    EXPECT_EQ(Spacing()->maximum(), 36);
    dialog_->OnOK();
    EXPECT_EQ(StoredSpacing(), (std::pair{20, 10}));
    Open(IDD_OPTIONS_THUMBDISPLAY);
    Spacing()->setValue(12);
    dialog_->OnOK();
    EXPECT_EQ(StoredSpacing(), (std::pair{12, 12}));
}

TEST_F(FileListPages, AStoredSpacingOutsideTheSliderIsWrittenBackWithinIt)
{
    WithArea(options_->GetThumbnailOptions(), [](CThumbnailOptions& t) { t.thumbSpacingX = t.thumbSpacingY = 500; });
    Open(IDD_OPTIONS_THUMBDISPLAY);
    EXPECT_EQ(Spacing()->value(), 36);
    dialog_->OnOK();
    EXPECT_EQ(StoredSpacing(), (std::pair{36, 36}));
}

TEST_F(FileListPages, ResetTurnsEveryOverlayOnButTheDatabaseInformation)
{
    WithArea(options_->GetThumbnailOptions(), [](CThumbnailOptions& t) {
        for (int i = 0; i < CThumbnailOptions::kOverlayCount; ++i)
            t.SetOverlayFlag(i, i == 0 ? 1 : 0);
    });
    Open(IDD_OPTIONS_THUMBDISPLAY);
    dialog_->ResetAllPages();
    COptionsDlgTemplate* page = dialog_->FindPage(IDD_OPTIONS_THUMBDISPLAY);
    for (int box : {3233, 3234, 3236, 3246, 3237, 3239, 3240})
        EXPECT_EQ(IsDlgButtonChecked(page, box), BST_CHECKED) << box;
    EXPECT_EQ(IsDlgButtonChecked(page, 3235), BST_UNCHECKED);
    EXPECT_EQ(Spacing()->value(), 10);
}

TEST_F(FileListPages, ConfirmedPickersAndFiltersAreReportedAfterCancelToo)
{
    struct Case {
        int page;
        int button;
        OptionsSubDialog which;
        int answer;
        bool columns;
        bool filters;
    };
    const Case cases[] = {
        {IDD_OPTIONS_THUMBDISPLAY, 3670, OptionsSubDialog::kThumbLines, IDOK, true, false},
        {IDD_OPTIONS_THUMBDISPLAY, 3916, OptionsSubDialog::kTileLines, IDOK, true, false},
        {IDD_OPTIONS_DETAILS, 3137, OptionsSubDialog::kColumns, IDOK, true, false},
        {IDD_OPTIONS_DETAILS, 3137, OptionsSubDialog::kColumns, IDCANCEL, false, false},
        {IDD_OPTIONS_FILELIST, 3133, OptionsSubDialog::kFilters, IDOK, false, true},
        {IDD_OPTIONS_FILELIST, 3133, OptionsSubDialog::kFilters, IDCANCEL, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::vector<OptionsSubDialog> opened;
        OptionsSubDialogHook() = [&opened, &c](OptionsSubDialog which, QWidget*, COptions*) {
            opened.push_back(which);
            return c.answer;
        };
        Open(c.page);
        Click(c.page, c.button);
        dialog_->OnCancel();
        EXPECT_EQ(opened, std::vector<OptionsSubDialog>{c.which});
        EXPECT_EQ(dialog_->result(), IDCANCEL);
        EXPECT_EQ(dialog_->ColumnsChanged(), c.columns ? 1 : 0);
        EXPECT_EQ(dialog_->FiltersChanged(), c.filters ? 1 : 0);
    }
}

} // namespace
