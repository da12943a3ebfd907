#pragma once
// The output of the batch tools that rewrite pictures (exposure, resize, rotate): over the
// source, beside it under a new name, or into a chosen folder; the rule for an output that
// exists and the rule for a read-only source, both asked through the four-answer question;
// the folder history the three tools share; and the options dialog that edits them.
//
// Threads: user-interface thread only.

#include "core/ProgramHelp.h"
#include "platform/base/Types.h"
#include "platform/ui/Dialogs.h"
#include "writing/EncodeOptions.h"

#include <string>
#include <vector>

class BatchJob;
class QComboBox;

// The output options a tool's job holds, with the answers of one run.
struct BatchOutputOptions {
    enum : int { kReplaceSource = 0, kRenameBeside = 1, kIntoFolder = 2 };
    enum : int { kAsk = 0, kSkip = 1, kReplace = 2, kRename = 3 };

    int FileOutput = kRenameBeside;
    std::string OutputFolder;
    int Overwrite = kAsk;
    int SaveLastModified = 0;
    int AutoClose = 0;
    int SaveAsDefault = 1;
    EncodeOptionsBlock EncoderOptions;

    int OverwriteAllExisting = 0;
    int SkipAllExisting = 0;
    int ReplaceAllReadOnly = 0;
    int SkipAllReadOnly = 0;

    void ClearExistingAnswers() { OverwriteAllExisting = SkipAllExisting = 0; }
    void ClearReadOnlyAnswers() { ReplaceAllReadOnly = SkipAllReadOnly = 0; }
};

// The output path of a source: itself; beside it as "<name>_<suffix><extension>"; or the
// source's file name in OutputFolder.
std::string MakeOutputPath(const BatchOutputOptions& options, const std::string& source, const std::string& suffix);
// The first free "<name>_2<ext>" ... "<name>_98<ext>" beside the output; "" when all are taken.
std::string FreeRenameCandidate(const std::string& output);
// The existing-output rule (modes 1 and 2): true to go on with *output (the rename rule may
// have changed it), false to skip. When every rename candidate from _2 to _98 is taken the
// file is skipped: nothing is ever overwritten by the rename rule.
bool CheckExistingOutput(BatchOutputOptions& options, std::string* output, HWND parent);
// The read-only rule (mode 0) on the source: true to go on (the source is replaced), false to
// skip. The question's text (with the name) and caption are the tool's.
bool CheckReadOnlySource(BatchOutputOptions& options, const std::string& source, HWND parent, UINT textId,
                         UINT captionId);
// A relative output folder is taken from the current folder (where the wizard put it).
std::string MakeOutputFolderAbsolute(const std::string& folder);

// The value all three tools keep their recent output folders in.
inline constexpr char kFolderHistoryValue[] = "BatchRotateHistDstFolders";

// The output options dialog; the tools' variants differ in template, help and JPEG button.
class OutputOptionsDialog : public DialogBase {
public:
    struct Variant {
        UINT templateId;
        int helpTopic;
        const char* encoderValueStem;  // null: no JPEG button
        std::vector<ControlHelpTopic> controlHelp;
    };
    OutputOptionsDialog(BatchJob& job, BatchOutputOptions& options, const std::string& keyPath, const Variant& variant,
                        QWidget* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnFileOutput(int mode);
    void OnBrowse();
    void OnEncoderOptions();
    QComboBox* Folders();

    BatchJob& job_;
    BatchOutputOptions& options_;
    std::string keyPath_;
    Variant variant_;
};

class CBatchResizeOptionsDialog : public OutputOptionsDialog {
public:
    CBatchResizeOptionsDialog(BatchJob& job, BatchOutputOptions& options, const std::string& keyPath,
                              QWidget* parent);
};
