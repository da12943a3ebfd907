// The source page: the kinds listed for each start and the one selected, the drives a card
// reader shows, the camera list's download entry, and the controller Next makes or keeps.

#include "acquire/wizard/tests/WizardTestSupport.h"

#include "acquire/wizard/AcquireResources.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdlib>

namespace acquirewizardtest {
namespace {

class SourceTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    // The wizard on its source page.
    std::unique_ptr<CAcquireWizard> OpenSource(int twainFirst = 0)
    {
        SetAcquire([](CAcquireOptions& o) { o.showWelcome = 0; });
        auto wizard = std::make_unique<CAcquireWizard>(browser_.get(), nullptr, twainFirst);
        Show(*wizard);
        EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_SOURCE);
        return wizard;
    }
    static std::vector<std::string> Texts(QTreeWidget* list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back(list->topLevelItem(i)->text(0).toStdString());
        return out;
    }
    static std::vector<int> Kinds(CAcquireSource* page)
    {
        std::vector<int> out;
        for (int i = 0; i < page->KindList()->topLevelItemCount(); ++i)
            out.push_back(page->KindAt(i));
        return out;
    }
    static int SelectedKind(CAcquireSource* page)
    {
        return page->KindAt(page->KindList()->indexOfTopLevelItem(page->KindList()->currentItem()));
    }

    std::vector<std::string> messages;
};

TEST_F(SourceTest, TheKindsListedAndTheOneSelectedFollowTheStart)
{
    struct Case {
        const char* name;
        int twainFirst;
        bool stillImage;
        int storedPosition;
        std::vector<int> kinds;
        int selected;
    } const cases[] = {
        {"scanner command ignores the stored kind",
         1,
         true,
         3,
         {kKindMassStorage, kKindStillImage, kKindTwain},
         kKindTwain},
        {"stored position 1 with still-image devices",
         0,
         true,
         1,
         {kKindMassStorage, kKindStillImage, kKindTwain, kKindCamera},
         kKindStillImage},
        {"stored position 1 without them", 0, false, 1, {kKindMassStorage, kKindTwain, kKindCamera}, kKindTwain},
        {"a stored position past the list",
         0,
         true,
         9,
         {kKindMassStorage, kKindStillImage, kKindTwain, kKindCamera},
         kKindMassStorage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stillImage_.available = c.stillImage;
        SetAcquire([&](CAcquireOptions& o) { o.deviceType = c.storedPosition; });
        auto wizard = OpenSource(c.twainFirst);
        EXPECT_EQ(Kinds(wizard->SourcePage()), c.kinds);
        EXPECT_EQ(SelectedKind(wizard->SourcePage()), c.selected);
        wizard->OnCancel();
    }
}

TEST_F(SourceTest, CardReadersListRemovableAndOpticalDrivesByLabel)
{
    drives_.Add("/media/u/CARD", true, false, 0x11, "CANON_DC");
    drives_.Add("/media/u/DISC", true, true, 0x22);
    drives_.Add("/srv/fixed", false, false, 0x33, "DATA");
    SetAcquire([](CAcquireOptions& o) {
        o.deviceType = 0;
        o.msdDrive = 0x22;
    });
    auto wizard = OpenSource();
    CAcquireSource* page = wizard->SourcePage();
    EXPECT_EQ(Texts(page->DeviceList()), (std::vector<std::string>{"CANON_DC (/media/u/CARD)", "(/media/u/DISC)"}));
    EXPECT_EQ(page->DeviceList()->currentItem()->text(0).toStdString(), "(/media/u/DISC)")
        << "the drive whose medium was used last";
    EXPECT_EQ(CAcquireSource::DriveText("/media/u/X", "", "SanDisk Cruzer"), "SanDisk Cruzer (/media/u/X)");
    wizard->OnCancel();
}

// A device chosen with the mouse is as chosen as one picked with the keys: Next stays on.
TEST_F(SourceTest, ADeviceClickedWithTheMouseKeepsNextOn)
{
    drives_.Add("/media/u/CARD", true, false, 0x11, "CANON_DC");
    drives_.Add("/media/u/DISC", true, true, 0x22);
    SetAcquire([](CAcquireOptions& o) { o.deviceType = 0; });
    auto wizard = OpenSource();
    QTreeWidget* list = wizard->SourcePage()->DeviceList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    ASSERT_TRUE(wizard->Button(ID_WIZNEXT)->isEnabled());
    QTreeWidgetItem* other = list->currentItem() == list->topLevelItem(0) ? list->topLevelItem(1) : list->topLevelItem(0);
    const QPoint at = list->visualItemRect(other).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &click);
    }
    uitest::RunPending();
    ASSERT_EQ(list->currentItem(), other);
    EXPECT_TRUE(other->isSelected());
    EXPECT_TRUE(wizard->Button(ID_WIZNEXT)->isEnabled());
    wizard->OnCancel();
}

TEST_F(SourceTest, TheDownloadEntryNeverLeavesThePage)
{
    setenv("LUMVEX_OPEN_PROGRAM", "true", 1);
    SetAcquire([](CAcquireOptions& o) { o.deviceType = 3; });
    auto wizard = OpenSource();
    CAcquireSource* page = wizard->SourcePage();
    ASSERT_EQ(SelectedKind(page), kKindCamera);
    EXPECT_EQ(Texts(page->DeviceList()), std::vector<std::string>{AcquireString(IDS_DOWNLOAD_MORE)});
    wizard->PressNext();
    EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_SOURCE);
    EXPECT_EQ(page->GetController(), nullptr);
    EXPECT_TRUE(wizard->History().empty());
    unsetenv("LUMVEX_OPEN_PROGRAM");
    wizard->OnCancel();
}

TEST_F(SourceTest, ACardWithoutFilesSaysSoAndKeepsNoController)
{
    drives_.Add(card_.path(), true, false, 0x44);
    auto wizard = OpenSource();
    wizard->PressNext();
    EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_SOURCE);
    EXPECT_EQ(messages, std::vector<std::string>{AcquireString(IDS_NO_PICTURES)});
    EXPECT_EQ(wizard->GetController(), nullptr);
    wizard->OnCancel();
}

TEST_F(SourceTest, TheSameCardKeepsItsControllerAndAnotherGetsANewOne)
{
    Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
    Write("DCIM/100ABCDE/IMG_0002.JPG", "two");
    testsupport::TempDir other{"lumvex-acquire-other"};
    std::ofstream(other.file("x.jpg")) << "x";
    drives_.Add(card_.path(), true, false, 0x55);
    drives_.Add(other.path(), true, false, 0x66);
    SetAcquire([&](CAcquireOptions& o) { o.msdDrive = 0x55; });
    auto wizard = OpenSource();
    CAcquireSource* page = wizard->SourcePage();
    wizard->PressNext();
    ASSERT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_IMAGES);
    CAcquireFLController* first = wizard->GetController();
    ASSERT_EQ(first->GetItemCount(true), 2);
    first->SetItemCheck(1, 0);
    EXPECT_EQ(ReadAcquire([](CAcquireOptions& o) { return o.msdDrive; }), 0x55);

    wizard->PressBack();
    wizard->PressNext();
    EXPECT_EQ(wizard->GetController(), first) << "back and forth on one card";
    EXPECT_EQ(wizard->GetController()->IsItemChecked(1), 0);

    wizard->PressBack();
    for (int i = 0; i < page->DeviceList()->topLevelItemCount(); ++i)
        if (page->DeviceList()->topLevelItem(i)->text(0).toStdString().find(other.path()) != std::string::npos)
            page->DeviceList()->setCurrentItem(page->DeviceList()->topLevelItem(i));
    wizard->PressNext();
    ASSERT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_IMAGES);
    EXPECT_EQ(wizard->GetController()->GetItemCount(true), 1);
    EXPECT_EQ(wizard->ImagesPage()->Controller(), wizard->GetController()) << "the files page shows the new card";
    EXPECT_EQ(ReadAcquire([](CAcquireOptions& o) { return o.msdDrive; }), 0x66);
    wizard->OnCancel();
}

} // namespace
} // namespace acquirewizardtest
