// The screen-saver picture dialog: its starting list (selection first, then the stored pictures
// that still exist), adding pictures, the two-picture minimum, the file OK writes and the
// set-as-screen-saver box.

#include "creators/album/QuivoDlg.h"
#include "creators/album/QuivoFileList.h"
#include "creators/album/QuivoScreenSaver.h"

#include "browser/filelist/tests/FileListTestSupport.h"
#include "core/OptionsViewer.h"
#include "core/RegKey.h"

#include <QMessageBox>

#include <filesystem>

namespace filelisttest {
namespace {

class SelectionBrowser : public browsertest::RecordingBrowser {
public:
    using RecordingBrowser::RecordingBrowser;
    void GetEntries(int kind, CDirRefTable& entries, int) override
    {
        if (kind == 0)
            entries = selection;
    }
    CDirRefTable selection;
};

class QuivoDlgTest : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        plugIns_.AddDecoderFormat("bmp", 0);
        browser_ = std::make_unique<SelectionBrowser>(context_.get());
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return IDOK;
        });
        data_ = dir_.file("quivo.data");
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        dialog_.reset();
        FileListTest::TearDown();
    }
    SelectionBrowser& Browser() { return static_cast<SelectionBrowser&>(*browser_); }
    CQuivoDlg& Open()
    {
        dialog_ = std::make_unique<CQuivoDlg>(nullptr, browser_.get(), nullptr);
        dialog_->dataPath = data_;
        dialog_->OnInitDialog();
        return *dialog_;
    }
    std::vector<std::string> Listed()
    {
        CDirRefTable entries;
        dialog_->List()->CopyEntries(entries);
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            names.push_back(entries[i]->GetName());
        return names;
    }
    void Store(const std::vector<std::string>& paths)
    {
        std::vector<QuivoRecord> records;
        for (const std::string& path : paths)
            records.push_back({path, "", ""});
        ASSERT_TRUE(WriteQuivoData(data_, records));
    }

    std::string data_;
    std::vector<std::string> messages_;
    std::unique_ptr<CQuivoDlg> dialog_;
};

TEST_F(QuivoDlgTest, OpensWithTheSelectedPicturesThenTheStoredOnesThatStillExist)
{
    const std::string a = WriteFile("a.bmp"), b = WriteFile("b.bmp"), c = WriteFile("c.bmp");
    const std::string notes = WriteFile("notes.txt");
    Store({c, dir_.file("gone.bmp"), a});
    Browser().selection.Add(Entry(a));
    Browser().selection.Add(Entry(notes));
    Browser().selection.Add(Entry(b));
    Open();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}))
        << "a stored picture also selected stays at its selection place; a lost one and a non-picture are dropped";
    EXPECT_FALSE(GetDlgItem(dialog_.get(), CQuivoDlg::kRemove)->isEnabled()) << "nothing selected";
}

TEST_F(QuivoDlgTest, AddAppendsNewPicturesAndNamesTheUnsupported)
{
    const std::string a = WriteFile("a.bmp"), b = WriteFile("b.bmp"), notes = WriteFile("notes.txt");
    Browser().selection.Add(Entry(a));
    CQuivoDlg& dialog = Open();
    dialog.choosePictures = [&](QWidget* owner, std::vector<std::string>* paths) {
        EXPECT_EQ(owner, &dialog);
        *paths = {b, a, notes};
        return true;
    };
    dialog.OnAdd();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a.bmp", "b.bmp"}));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "部分選取的項目不受支援，將不會加入。");
    messages_.clear();
    dialog.choosePictures = [](QWidget*, std::vector<std::string>*) { return false; };
    dialog.OnAdd();
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(QuivoDlgTest, OkNeedsTwoPicturesAndWritesTheirPaths)
{
    const std::string a = WriteFile("a.bmp"), b = WriteFile("b.bmp");
    Store({dir_.file("gone.bmp")});
    const auto before = std::filesystem::file_size(data_);
    Browser().selection.Add(Entry(a));
    Open().OnOK();
    ASSERT_EQ(messages_.size(), 1u) << "one picture is one too few";
    EXPECT_EQ(messages_[0], "螢幕保護程式至少需要兩張相片。");
    EXPECT_EQ(std::filesystem::file_size(data_), before) << "the stored list is untouched";
    dialog_.reset();

    std::filesystem::remove(data_);
    Browser().selection.Add(Entry(b));
    {
        auto profile = MakeQuivoProfile();
        profile->useHeader = 0;
        profile->useFooter = 0;
    }
    messages_.clear();
    Open().OnOK();
    EXPECT_TRUE(messages_.empty());
    const std::vector<QuivoRecord> written = ReadQuivoData(data_);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].path, a);
    EXPECT_EQ(written[1].path, b);
    EXPECT_EQ(written[0].header, "");
    EXPECT_EQ(std::filesystem::file_size(data_), 4 + (12 + a.size()) + (12 + b.size()));
}

TEST_F(QuivoDlgTest, TheBoxSetsOrStopsOnlyTheOwnSaver)
{
    const std::string a = WriteFile("a.bmp"), b = WriteFile("b.bmp");
    Browser().selection.Add(Entry(a));
    Browser().selection.Add(Entry(b));
    struct Case {
        const char* what;
        std::string before;
        bool checked;
        std::string after;
    };
    const Case cases[] = {
        {"own saver unchecked", OwnScreenSaverPath(), false, ""},
        {"another saver unchecked", "/opt/other.scr", false, "/opt/other.scr"},
        {"checked", "/opt/other.scr", true, OwnScreenSaverPath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SetSystemScreenSaver(c.before));
        CQuivoDlg& dialog = Open();
        EXPECT_EQ(IsDlgButtonChecked(&dialog, CQuivoDlg::kUseAsScreenSaver),
                  c.before == OwnScreenSaverPath() ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(&dialog, CQuivoDlg::kUseAsScreenSaver, c.checked ? BST_CHECKED : BST_UNCHECKED);
        dialog.OnOK();
        RegKey key;
        key.Open(HKEY_CURRENT_USER, "Control Panel\\Desktop");
        std::unique_ptr<char[]> value(key.ReadString("SCRNSAVE.EXE"));
        EXPECT_EQ(value ? std::string(value.get()) : "<none>", c.after);
    }
}

} // namespace
} // namespace filelisttest
