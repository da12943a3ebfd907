// The browser's "compare images" in the started program: the selection opens in the
// compare-images window while the browser hides, and OK hands the tagged pictures back to the
// browser, which shows itself again with exactly those selected.

#include "AppTestSupport.h"

#include "browser/BrowserFileListHost.h"
#include "comparator/ImageComparator.h"
#include "comparator/addfile/AddFileView.h"
#include "model/DirEntry.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QImage>
#include <QPointer>

#include <algorithm>

using apptest::AppFixture;

namespace {

constexpr UINT kCompareImagesCommand = 2528;

CImageComparator* OpenComparator()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* comparator = dynamic_cast<CImageComparator*>(widget))
            return comparator;
    return nullptr;
}

class CompareImagesCommand : public AppFixture {};

TEST_F(CompareImagesCommand, TheSelectionIsComparedAndTheTaggedOnesComeBack)
{
    testsupport::TempDir folder{"lumvex-app-compare"};
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        ASSERT_TRUE(picture.save(QString::fromStdString(folder.file(name)), "JPG"));
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    browser->NavigateToPath(folder.path().c_str());
    CDirRefTable entries;
    ASSERT_TRUE(uitest::RunUntil([&] {
        entries.RemoveAll();
        browser->GetFileListController()->GetEntries(entries, true);
        return entries.GetCount() == 3;
    }, 10000));
    browser->GetFileListController()->SelectAll();

    browser->RouteCommand(kCompareImagesCommand);
    QPointer<CImageComparator> comparator = OpenComparator();
    ASSERT_NE(comparator, nullptr);
    EXPECT_FALSE(browser->isVisible()) << "the browser hides while the pictures are compared";
    EXPECT_EQ(comparator->GetViewCount(), 3);
    ASSERT_EQ(comparator->List()->GetItemCount(), 3);

    const std::string kept = comparator->List()->GetItemPath(2);
    comparator->List()->SetTag(2, true, false);
    SendMessage(WindowHandle(comparator.data()), WM_ADDFILE_CONFIRM, 0, 0);
    ASSERT_TRUE(uitest::RunUntil([&] { return comparator.isNull(); }, 10000));
    EXPECT_TRUE(browser->isVisible());
    CDirRefTable selected;
    ASSERT_TRUE(uitest::RunUntil([&] {
        selected.RemoveAll();
        browser->GetFileListController()->GetEntries(selected, false);
        return selected.GetCount() == 1;
    }, 10000));
    EXPECT_EQ(selected[0]->GetPath(), kept);
}

} // namespace
