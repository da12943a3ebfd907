// The excluded-folders dialog over a recording browser: the list read once, Add and Remove
// through the browser's exclusion, folders covered by a new one dropped, Reset's two steps,
// and Close's report of whether the list changed.

#include "options/tests/OptionsFixture.h"

#include "core/DBNotificationHandlers.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "options/OptionsPages.h"
#include "options/OptionsResources.h"

#include <QAbstractButton>
#include <QListWidget>

namespace {

using optionstest::OptionsFixture;

// Every path is an entry of its own.
class PathContext : public CDataManagerContext {
public:
    PathContext() : CDataManagerContext("", "") {}
    DirEntryRefCountPtr GetEntry(const std::string& path, LPCITEMIDLIST, const RefCountPtr<CVirtualFolder>&) override
    {
        return DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(path, this, {}, nullptr, nullptr));
    }
};

struct Call {
    int exclude;
    std::vector<std::string> paths;
    int interactive;
    bool operator==(const Call&) const = default;
};

class RecordingBrowser : public IBrowser {
public:
    explicit RecordingBrowser(CDataManagerContext* context) : context_(context) {}
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
    CDataManagerContext* GetDataContext() override { return context_; }
    bool ExcludeFolders(HWND, int exclude, const CDirRefTable& folders, int interactive) override
    {
        Call call{exclude, {}, interactive};
        for (std::int32_t i = 0; i < folders.GetCount(); ++i)
            call.paths.push_back(folders[i].Get()->GetPath());
        calls.push_back(call);
        return answer;
    }
    bool ExcludeFolder(HWND, int exclude, const DirEntryRefCountPtr& folder, int interactive) override
    {
        calls.push_back({exclude, {folder.Get()->GetPath()}, interactive});
        return answer;
    }

    std::vector<Call> calls;
    bool answer = true;

private:
    CDataManagerContext* context_;
};

class ExclusionList : public OptionsFixture {
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        COptionsExclusionListDlg::ExcludedPathsSource() = [this](IBrowser*) {
            ++reads_;
            return stored_;
        };
    }
    void TearDown() override
    {
        dialog_.reset();
        COptionsExclusionListDlg::ExcludedPathsSource() = source_;
        COptionsExclusionListDlg::FolderPicker() = picker_;
        OptionsFixture::TearDown();
    }
    COptionsExclusionListDlg& Make()
    {
        dialog_ = std::make_unique<COptionsExclusionListDlg>(nullptr, options_.get(), &browser_);
        dialog_->LoadTemplate(OptionsModule(), IDD_OPTIONS_EXCLUSIONS);
        dialog_->ConnectButtons();
        dialog_->OnInitDialog();
        dialog_->Fill();
        return *dialog_;
    }
    void Click(int id) { qobject_cast<QAbstractButton*>(dialog_->Item(id))->click(); }
    void Pick(const std::string& path)
    {
        COptionsExclusionListDlg::FolderPicker() = [path](QWidget*, std::string* chosen) {
            *chosen = path;
            return true;
        };
    }
    void SelectRow(int row) { qobject_cast<QListWidget*>(dialog_->Item(3575))->setCurrentRow(row); }

    PathContext context_;
    RecordingBrowser browser_{&context_};
    std::unique_ptr<COptionsExclusionListDlg> dialog_;
    std::vector<std::string> stored_{"/data/cache/", "/data/tmp/", "/srv/old/"};
    int reads_ = 0;
    std::function<std::vector<std::string>(IBrowser*)> source_ = COptionsExclusionListDlg::ExcludedPathsSource();
    std::function<bool(QWidget*, std::string*)> picker_ = COptionsExclusionListDlg::FolderPicker();
};

TEST_F(ExclusionList, TheListIsReadOnceAndCloseWithoutChangesReportsNothing)
{
    COptionsExclusionListDlg& dialog = Make();
    dialog.Fill();
    EXPECT_EQ(reads_, 1);
    EXPECT_EQ(dialog.Lines(), (std::vector<std::string>{"/data/cache", "/data/tmp", "/srv/old"}));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.IsModified(), 0);
}

TEST_F(ExclusionList, AddingAFolderAboveListedOnesDropsThem)
{
    COptionsExclusionListDlg& dialog = Make();
    Pick("/data/");
    Click(3663);
    EXPECT_EQ(browser_.calls, (std::vector<Call>{{1, {"/data"}, 1}}));
    EXPECT_EQ(dialog.Lines(), (std::vector<std::string>{"/srv/old", "/data"}));
    Pick("/database");
    browser_.answer = false;
    Click(3663);
    EXPECT_EQ(dialog.Lines().size(), 2u) << "a refusal leaves the list";
    dialog.OnOK();
    EXPECT_EQ(dialog.IsModified(), 1);
    EXPECT_EQ(dialog.AddChangeFlags(0), 0x20000);
}

TEST_F(ExclusionList, RemovingSelectsTheLineBeforeAndTheLastRemovalDisablesRemove)
{
    stored_ = {"/a/", "/b/"};
    COptionsExclusionListDlg& dialog = Make();
    SelectRow(0);
    Click(3671);
    EXPECT_EQ(browser_.calls.back(), (Call{0, {"/a"}, 1}));
    EXPECT_EQ(dialog.Lines(), std::vector<std::string>{"/b"});
    EXPECT_EQ(qobject_cast<QListWidget*>(dialog.Item(3575))->currentRow(), 0);
    Click(3671);
    EXPECT_TRUE(dialog.Lines().empty());
    EXPECT_FALSE(dialog.Item(3671)->isEnabled());
    // Escape reports nothing, whatever changed.
    dialog.OnCancel();
    EXPECT_EQ(dialog.IsModified(), 0);
}

TEST_F(ExclusionList, ResetIncludesTheListedFoldersThenExcludesTheDefaults)
{
    COptionsExclusionListDlg& dialog = Make();
    answer_ = IDNO;
    Click(3672);
    EXPECT_TRUE(browser_.calls.empty()) << "refused at the question";
    answer_ = IDYES;
    Click(3672);
    ASSERT_EQ(browser_.calls.size(), 2u);
    EXPECT_EQ(browser_.calls[0], (Call{0, {"/data/cache", "/data/tmp", "/srv/old"}, 0}));
    EXPECT_EQ(browser_.calls[1].exclude, 1);
    EXPECT_EQ(browser_.calls[1].interactive, 0);
    EXPECT_EQ(dialog.Lines().size(), browser_.calls[1].paths.size());
    dialog.OnOK();
    EXPECT_EQ(dialog.IsModified(), dialog.Lines().empty() ? 0 : 1);
}

} // namespace
