#pragma once
// What the batch tests share: a step taken once the running modal loop reaches a state, and
// the message boxes answered in order while their texts are kept.

#include "core/RegKey.h"
#include "model/testing/TestContext.h"
#include "platform/settings/Registry.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "writing/BatchOutput.h"

#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace batchtest {

// Runs action once condition holds, checked on every turn of whichever event loop runs (a
// modal wizard's or the one a tool's work pumps).
inline void When(std::function<bool()> condition, std::function<void()> action)
{
    QTimer::singleShot(0, [condition = std::move(condition), action = std::move(action)]() mutable {
        if (condition())
            action();
        else
            When(std::move(condition), std::move(action));
    });
}

// Message boxes answered from a list (IDOK when it runs out); their texts are kept.
class MessageBoxes {
public:
    explicit MessageBoxes(std::deque<int> answers = {}) : answers_(std::move(answers))
    {
        SetMessageBoxHook([this](QMessageBox& box) {
            texts.push_back(box.text().toStdString());
            if (answers_.empty())
                return int(IDOK);
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }
    ~MessageBoxes() { SetMessageBoxHook(nullptr); }
    std::vector<std::string> texts;

private:
    std::deque<int> answers_;
};

// A run of a tool over real files in a private folder, written through the standard picture
// plug-in (LUMVEX_QORSTD_MODULE), with the tool's settings under a key of the test's own.
class PictureRun : public ::testing::Test {
protected:
    explicit PictureRun(const char* keyPath) : keyPath_(keyPath) {}

    void SetUp() override
    {
        uitest::TestApplication();
        RegDeleteTree(HKEY_CURRENT_USER, keyPath_);
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        modelPlugIns_ = std::make_unique<FolderModelPlugIns>(manager_.get());
        scope_ = std::make_unique<modeltest::FolderModelScope>(modelPlugIns_.get());
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
    }
    void TearDown() override
    {
        SetBatchRenameForTesting(nullptr);
        SetDialogShownHook(nullptr);
        selection_ = CDirRefTable();
        context_.reset();
        scope_.reset();
    }

    static std::string Must(const std::vector<std::string>& arguments)
    {
        const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(arguments);
        EXPECT_EQ(answer.status, 0) << arguments[0] << ": " << answer.output;
        return answer.output;
    }
    void Select(const std::string& path) { selection_.Add(context_->GetEntry(path)); }
    // A setting the tool then loads.
    void Store(const char* name, DWORD value)
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, keyPath_);
        key.WriteDword(name, value);
    }
    DWORD Stored(const char* name, DWORD fallback)
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, keyPath_);
        return key.ReadDword(name, fallback);
    }

    // The wizard's sheet goes to start; dialogs shown after it (the questions) go to later.
    void OnWizard(std::function<void(PropertySheet*)> start, std::function<void(HWND)> later = {})
    {
        started_ = false;
        SetDialogShownHook([this, start, later](HWND dialog) {
            auto* sheet = dynamic_cast<PropertySheet*>(WidgetFromHandle(dialog));
            if (sheet && !started_) {
                started_ = true;
                start(sheet);
            } else if (later) {
                later(dialog);
            }
        });
    }

    const char* keyPath_;
    testsupport::TempDir plugIns_{"batch-plugins"};
    testsupport::TempDir journal_{"batch-journal"};
    testsupport::TempDir dir_{"batch-files"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<FolderModelPlugIns> modelPlugIns_;
    std::unique_ptr<modeltest::FolderModelScope> scope_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    CDirRefTable selection_;
    std::list<std::string> modified_, created_, deleted_;
    bool started_ = false;
};

} // namespace batchtest
