#pragma once
// The convert tool: a wizard (format, destination, pages, progress, finish) that writes every
// selected picture into one format of the installed encoders - page by page into one output
// per file, one output per page ("_p01"...), or every page of every file merged into one -
// with the existing-output rule, the questions about audio, colour profiles and metadata the
// format cannot keep, the newest source time kept on request, and the sources removed when
// asked once their output is safely in place.
//
// Outputs are written under a temporary name in their folder whenever something exists at
// the final name, and take its place in one rename: an existing file stays whole until the
// new one is complete.
//
// Threads: user-interface thread only; the work runs inside the progress page.

#include "batch/BatchJob.h"
#include "writing/EncodeOptions.h"

#include <memory>
#include <string>
#include <vector>

class ImageWriter;
class QProgressBar;
class ConvertProgressPage;

class ConvertJob : public BatchJob {
public:
    enum : int { kAsk = 0, kSkip = 1, kReplace = 2, kRename = 3 };
    enum : int { kFirstPage = 1, kAllPages = 2 };
    enum : int { kStandard = 1, kSeparate = 2, kMerged = 3 };
    // The format flag bits the tool reads.
    enum : DWORD {
        kHasOptionsDialog = 0x1,
        kWritesPages = 0x2,
        kKeepsAudio = 0x10,
        kKeepsMetadata = 0x20,
        kKeepsProfile = 0x100
    };

    ConvertJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
               std::list<std::string>* deleted, const std::string& helpFile);
    ~ConvertJob() override;

    int Run(const std::string& keyPath, const std::string& defaultFolder, const CDirRefTable& selection);
    void LoadSettings(const std::string& keyPath, const std::string& defaultFolder, const CDirRefTable& selection);
    void SaveSettings();

    // The flags of FormatID's format and its extension; false when no enabled encoder has it.
    bool FindFormat(DWORD* flags, std::string* extension) const;
    // The chosen format's multi-page ability, taken when the format page is left.
    void TakeFormat(DWORD formatCode);
    // The stored options of FormatID, or the encoder's defaults.
    void LoadEncoderOptions();
    // Standard, separate or merged as the run treats it.
    int EffectiveMode() const;

    // The run's start: false (with the reason in *why) when no enabled encoder has the format.
    bool CanStart(std::string* why) const;
    // Sets OutputPath and WorkPath for the page; false when the existing-output rule skips it.
    bool MakeOutputPath(int index, int page, int pageCount, HWND owner);
    // False (the file's line recorded) when the file is skipped for data the format loses.
    bool ConfirmDataLoss(Image& image, const std::string& source, HWND owner);
    // One selected file; *stopRun is set when the run must end after it (merged mode).
    void ProcessFile(int index, QProgressBar* pictureBar, HWND owner, bool* stopRun);
    // An output still open at the end of the run (a merged output whose last file failed) is
    // closed and put in place; after Cancel it is dropped.
    void FinishRun(bool cancelled);

    // Settings.
    int PreserveTimeStamps = 1;
    int Overwrite = kAsk;
    int SaveAsDefault = 1;
    std::string HistoryValueName = "ConvertHistDstFolders";
    std::string OutputFolder;
    std::string SettingsKey;
    int EncoderCanWritePages = 0;
    int PageSelection = kAllPages;
    int PageOutputMode = kStandard;
    int VectorSpecificRes = 0;
    int VectorResolution = 1;
    int VectorAntialias = 0;
    int SkipOptions = 0;
    int AutoClose = 0;
    EncodeOptionsBlock EncoderOptions;
    DWORD FormatID = 0;
    int UseOutputFolder = 0;
    int ReplaceOriginals = 0;

    // Per-run answers.
    int AskAudioLoss = 1, AskProfileLoss = 1, AskMetadataLoss = 1, AskOverwrite = 1;
    int OverwriteAllExisting = 0;
    int AudioLossAccepted = 0, ProfileLossAccepted = 0, MetadataLossAccepted = 0;

    // Output state.
    int PagesWritten = 0;
    std::unique_ptr<ImageWriter> Writer;
    FILETIME NewestSourceTime{};
    std::string WorkPath;
    std::string OutputPath;
    int OutputExisted = 0;
    bool SourceReadOnly = false;
    std::vector<std::string> SourcesToRemove;

private:
    std::string placeTarget_;         // the file OutputPath leads to, which the output replaces
    std::string placeAttributesFrom_; // the source whose attributes the output takes

    struct FileWork;
    bool OpenOutput(FileWork& work, int page);
    bool WritePage(FileWork& work);
    bool CloseOutput(FileWork& work);
    void RemoveSources();
    void DropWriter();
    void LogDecodeFailure(Image& image, const std::string& source);
    void LogWriteFailure(int code, const std::string& source);
    void LogOutputLine(const std::string& output, const std::string& text);
    void NoteSourceTime(const std::string& source);
    // The source entry of the open output (merged mode: the first file's).
    DirEntryRefCountPtr outputSource_;
    // Sources whose pages are in the open merged output: removed once it is in place.
    std::vector<std::string> mergedSources_;
    bool noFreeName_ = false;
    bool skipPage_ = false;
};
