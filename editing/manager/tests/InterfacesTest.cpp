#include "editing/manager/CommandDocument.h"
#include "editing/manager/EditViewTool.h"
#include "editing/manager/TabFilterPage.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- Subject and observers -----------------------------------------------------------------------

struct Heard {
    int observer;
    int code;
    const void* data;
};

class Listener : public IObserver {
public:
    Listener(int id, std::vector<Heard>& log) : id_(id), log_(log) {}
    void OnSubjectChanged(int code, const void* data) override { log_.push_back({id_, code, data}); }

private:
    int id_;
    std::vector<Heard>& log_;
};

TEST(SubjectTest, ObserversHearEachNoticeInTheOrderTheyWereAttached)
{
    std::vector<Heard> log;
    Listener one(1, log), two(2, log);
    CSubject subject;
    subject.Attach(&two);
    subject.Attach(&one);
    subject.Attach(&two);
    const RECT frame{1, 2, 3, 4};
    subject.Notify(0, &frame);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].observer, 2);
    EXPECT_EQ(log[1].observer, 1);
    EXPECT_EQ(log[2].observer, 2);
    for (const Heard& h : log) {
        EXPECT_EQ(h.code, 0);
        EXPECT_EQ(h.data, &frame);
    }

    // Detach takes out every entry of the observer; one never attached is no error.
    log.clear();
    Listener stranger(3, log);
    subject.Detach(&stranger);
    subject.Detach(&two);
    subject.Notify(1, nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].observer, 1);
    EXPECT_EQ(log[0].code, 1);
}

TEST(EditViewToolTest, TheBaseToolLeavesEveryEventToTheView)
{
    CEditViewTool tool;
    tool.AttachView(nullptr);
    tool.SetPointPicking(TRUE);
    tool.SetColorPickMode(2);
    EXPECT_FALSE(tool.OnButtonDown(1, 5, 5));
    EXPECT_FALSE(tool.OnButtonUp(0, 5, 5));
    EXPECT_FALSE(tool.OnDoubleClick(1, 5, 5));
    EXPECT_FALSE(tool.OnMouseMove(1, 6, 6));
    EXPECT_FALSE(tool.OnPaint());
    EXPECT_FALSE(tool.OnSetCursor(nullptr, 1, 0x200));
}

// ---- The page base -------------------------------------------------------------------------------

class PlainPage : public CTabFilterPage {
public:
    BOOL CreatePage(QWidget*) override { return TRUE; }
    BOOL GetPageInfo(FilterInfo*, IFilterCB*) override { return TRUE; }
    BOOL RenderFilter(Dib*, Dib**, const RECT*, int, int, ProgressFn, void*, const RenderOptions*) override
    {
        return FALSE;
    }
    int GetFilterName(char* buffer, int purpose) override
    {
        purposes.push_back(purpose);
        std::strcpy(buffer, "Brightness");
        return 1;
    }
    void WriteSettingsDocument(std::string* out) override
    {
        CommandDocument document;
        document.CreateCommandDocument("ExposureBrightness");
        document.SetIntParameter("Brightness", 12);
        document.Write(*out);
    }

    std::vector<int> purposes;
};

TEST(TabFilterPageTest, TheBaseKeepsPresetsUnderTheDisplayNameAndSettingsAsTheWrittenDocument)
{
    uitest::TestApplication();
    PlainPage page;
    char key[CTabFilterPage::kFilterNameSize] = {};
    page.GetPresetKey(key);
    EXPECT_STREQ(key, "Brightness");
    EXPECT_EQ(page.purposes, std::vector<int>{0});

    FilterSettings settings;
    settings.SetText("Preset one");
    ASSERT_TRUE(page.SaveSettings(&settings));
    std::string text;
    page.WriteSettingsDocument(&text);
    int size = 0;
    const BYTE* data = settings.GetData(&size);
    ASSERT_EQ(size, static_cast<int>(text.size() + 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data)), text);
    EXPECT_STREQ(settings.GetText(), "Preset one");

    CommandDocument back;
    ASSERT_TRUE(back.ReadSettings(settings));
    int brightness = 0;
    EXPECT_TRUE(back.GetIntParameter("Brightness", &brightness));
    EXPECT_EQ(brightness, 12);

    EXPECT_TRUE(page.IsModified());
    EXPECT_TRUE(page.HasPresets());
    EXPECT_FALSE(page.SupportsPixelFormat(40));
    EXPECT_EQ(page.GetHelpId(), 0);
    EXPECT_FALSE(page.SaveSettings(nullptr));
}

} // namespace
