// The print dialog's run that writes contact sheets to picture files instead of printing them.

#include "core/PathUtils.h"
#include "model/DirEntry.h"
#include "platform/files/Paths.h"
#include "plugins/host/PlugInManager.h"
#include "printing/ContactSheetOutput.h"
#include "printing/ContactSheetOutputDlg.h"
#include "printing/PrintDlg.h"
#include "printing/PrintResources.h"

#include "core/ThreadLib.h"

#include <vector>

// The sheets go beside the first picture unless the user chooses another folder.
void CPrintDlg::TakeOutputFolder()
{
    if (state_->kind != kPrintKindOutput || !state_->entries || state_->entries->GetCount() == 0)
        return;
    if (DirEntryRefCountPtr first = state_->entries->GetAtOrNull(0))
        state_->outputFolder = files::ParentPath(first->GetPath());
}

// A picture path whose extension is not the format's: changed, kept, or the run not started.
bool CPrintDlg::ConfirmOutputExtension()
{
    PlugInManager* plugIns = renderer_->plugIns;
    std::string extension;
    if (!plugIns || !plugIns->GetEncoderExtension(state_->contactSheet.dwFormatID, &extension) ||
        HasExtension(state_->outputPath.c_str(), extension.c_str()))
        return true;
    const int answer = MessageBox(WindowHandle(this), PrintString(IDS_EXTENSION_DIFFERS).c_str(),
                                  PrintString(IDS_OUTPUT_ERROR).c_str(), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES) {
        std::vector<char> changed(state_->outputPath.size() + extension.size() + 2);
        if (ChangeExtension(state_->outputPath.c_str(), extension.c_str(), changed.data()))
            outputSettings_->SetOutputPath(changed.data());
    }
    return true;
}

void CPrintDlg::StartOutputRun()
{
    if (jobThreadId_ || output_ || !outputSettings_ || !renderer_->plugIns)
        return;
    outputSettings_->SaveHistory();
    if (!ConfirmOutputExtension()) {
        StartLayout();
        return;
    }
    if (!StopPreviewThread()) {
        beep();
        return;
    }
    output_ = std::make_unique<CContactSheetOutput>(*state_, *renderer_, *renderer_->plugIns);
    output_->picturePath = state_->outputPath;
    output_->imageMapPath = state_->imageMapPath;
    output_->imageMap = state_->contactSheet.fImageMap != 0;
    output_->formatCode = state_->contactSheet.dwFormatID;
    if (state_->encodeOptions.empty()) {
        const std::string key = state_->settingsKey + "CS";
        state_->encodeOptions = LoadEncodeOptions(*renderer_->plugIns, key.c_str(), "EncodeSettings",
                                                  output_->formatCode, HKEY_CURRENT_USER);
    }
    output_->options = state_->encodeOptions;
    HWND owner = WindowHandle(this);
    output_->askOverwrite = [this, owner](const std::string& question) {
        return AskOnUserInterfaceThread([&] {
            if (askOverwrite)
                return askOverwrite(question);
            COverwriteWarning warning(WidgetFromHandle(owner));
            return warning.Ask(question);
        });
    };
    output_->tell = [owner](const std::string& text, UINT caption, UINT type) {
        AskUser(owner, text, PrintString(caption), type);
    };
    StartJobProgress(IDS_WRITING_OUTPUT);
    output_->progress = jobProgress_.get();
    // The run reads the pages and the record: nothing may change them until it ends.
    setEnabled(false);
    jobThreadId_ = ThreadLib::CreateThread(&CPrintDlg::JobThread, this);
    if (!jobThreadId_ || !ThreadLib::SetThreadName(jobThreadId_, "Sheet output") ||
        !ThreadLib::StartThread(jobThreadId_)) {
        if (jobThreadId_)
            ThreadLib::TerminateThread(jobThreadId_);
        jobThreadId_ = 0;
        OnJobEnded(output_->Run());
    }
}

void CPrintDlg::OnOutputEnded(int result)
{
    output_.reset();
    setEnabled(true);
    if (result == CContactSheetOutput::kFailed) {
        StartLayout();
        return;
    }
    state_->pages.clear();
    state_->pageCount = 0;
    state_->contactSheet.strLastOutputFilePath = state_->outputPath;
    state_->contactSheet.strLastOutputImageMap = state_->imageMapPath;
    state_->SaveContactSheetFormat();
    Finish(IDOK);
}
