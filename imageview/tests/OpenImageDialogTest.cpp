// The Open Image dialog: its filters and the filter it opens on, the files it accepts (the last
// chosen first), and its preview of the current file.

#include "imageview/OpenImageDialog.h"
#include "imageview/tests/ViewFixture.h"
#include "platform/ui/Dialogs.h"

#include <QFileDialog>
#include <QLabel>

#include <fstream>

namespace {

using Filters = std::vector<std::pair<std::string, std::string>>;

// Answers the dialog with chosen paths instead of showing it, and keeps its filter choice.
class AnsweredDialog : public OpenImageDialog {
public:
    using OpenImageDialog::OpenImageDialog;
    QStringList answer;
    QString shownFilter;

protected:
    QStringList Run(QFileDialog& dialog) override
    {
        shownFilter = dialog.selectedNameFilter();
        return answer;
    }
};

class OpenDialog : public viewtest::ViewTest {
protected:
    std::string Scripted(const std::string& name)
    {
        const std::string path = files_.file(name);
        std::ofstream(path, std::ios::binary) << "LVXS w=6 h=4";
        return path;
    }
};

TEST(OpenImageFilters, TheWantedFilterFollowsTheFiltersThatAreThere)
{
    const Filters combined{{"所有圖檔", "*.jpg;*.png"}};
    const Filters perFormat{{"JPEG (*.jpg)", "*.jpg"}, {"PNG (*.png)", "*.png"}};
    const Filters tooLong{{"所有圖檔", std::string(331, 'x')}};
    struct Case {
        const Filters* combined;
        bool sequences;
        int index;
        std::size_t count;
        int wanted;
    } cases[] = {
        {&combined, false, 0, 4, 2}, {&combined, false, 1, 4, 1}, {&combined, true, 1, 5, 3},
        {&combined, false, 7, 4, 1}, {&tooLong, false, 0, 3, 1},  {&tooLong, true, 1, 4, 2},
    };
    for (const Case& c : cases) {
        int wanted = 0;
        const Filters filters = OpenImageDialog::ArrangeFilters(*c.combined, perFormat, c.sequences, c.index, &wanted);
        EXPECT_EQ(filters.size(), c.count) << c.index << " " << c.sequences;
        EXPECT_EQ(wanted, c.wanted) << c.index << " " << c.sequences;
        EXPECT_EQ(filters.front().first, kAllFilesFilter);
        EXPECT_EQ(filters.back().second, "*.png");
    }
    int wanted = 0;
    const Filters exact{{"所有圖檔", std::string(330, 'x')}};
    EXPECT_EQ(OpenImageDialog::ArrangeFilters(exact, {}, false, 0, &wanted).size(), 2u);
}

TEST_F(OpenDialog, ChosenFilesComeBackLastFirstAndOnlyWhenTheyOpen)
{
    AnsweredDialog dialog(*manager_);
    dialog.multiSelect = true;
    const std::string a = Scripted("A.lvs");
    const std::string b = Scripted("B.lvs");
    const std::string c = Scripted("C.lvs");
    const std::string text = files_.file("notes.txt");
    std::ofstream(text) << "not a picture";
    dialog.answer = {QString::fromStdString(a), QString::fromStdString(b), QString::fromStdString(text),
                     QString::fromStdString(c)};
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.files, (std::vector<std::string>{c, b, a}));
    EXPECT_TRUE(dialog.couldNotOpen);
    EXPECT_EQ(OpenImageDialog::LastFolder(), files_.path());
    EXPECT_TRUE(dialog.shownFilter.startsWith(QString::fromUtf8("所有圖檔"))) << dialog.shownFilter.toStdString();

    dialog.answer.clear();
    EXPECT_EQ(dialog.DoModal(), 0) << "cancelled";
    EXPECT_TRUE(dialog.files.empty());
}

TEST_F(OpenDialog, ImageSequencesTakeOtherFilesUnseenAndQsxFilesOnlyWhenTheyOpen)
{
    AnsweredDialog dialog(*manager_);
    dialog.imageSequences = true;
    const std::string text = files_.file("list.txt");
    std::ofstream(text) << "anything";
    const std::string badSequence = files_.file("set.qsx");
    std::ofstream(badSequence) << "not a picture";
    EXPECT_TRUE(dialog.AcceptsFile(text));
    EXPECT_FALSE(dialog.AcceptsFile(badSequence));
    dialog.imageSequences = false;
    EXPECT_FALSE(dialog.AcceptsFile(text));
}

TEST_F(OpenDialog, ThePreviewShowsTheCurrentFilesFormatAndSize)
{
    AnsweredDialog record(*manager_);
    record.showPreview = 1;
    QFileDialog dialog(nullptr, QString(), QString::fromStdString(files_.path()));
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    OpenImagePreview preview(*manager_, dialog, record);
    const std::string picture = Scripted("shown.lvs");
    preview.OnCurrentChanged(QString::fromStdString(picture));
    auto text = [&](int id) { return qobject_cast<QLabel*>(GetDlgItem(&dialog, id))->text().toStdString(); };
    EXPECT_EQ(text(IDC_OPEN_PREVIEW_WIDTH), "6");
    EXPECT_EQ(text(IDC_OPEN_PREVIEW_HEIGHT), "4");
    EXPECT_FALSE(text(IDC_OPEN_PREVIEW_FORMAT).empty());
    ASSERT_NE(preview.GetPreviewImage(), nullptr);
    preview.OnCurrentChanged(QString::fromStdString(files_.path()));
    EXPECT_EQ(text(IDC_OPEN_PREVIEW_WIDTH), "");
    EXPECT_EQ(preview.GetPreviewImage(), nullptr);
}

} // namespace
