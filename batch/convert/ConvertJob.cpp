#include "batch/convert/ConvertJob.h"

#include "batch/BatchResources.h"
#include "batch/ConfirmDialog.h"
#include "batch/OutputOptions.h"
#include "batch/WizardSheet.h"
#include "batch/convert/ConvertPages.h"
#include "core/RegKey.h"
#include "platform/files/CopyMove.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/Paths.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/PageData.h"
#include "plugins/host/PlugInManager.h"
#include "writing/BatchOutput.h"
#include "writing/ImageWriter.h"
#include "writing/WriterSupport.h"

#include <QProgressBar>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kEncoderValueStem[] = "BatchConvertEncoderParams";
constexpr std::size_t kLineLimit = 500;

struct DwordSetting {
    const char* name;
    int ConvertJob::*member;
    DWORD fallback;
};
// Read and written in this order.
const DwordSetting kSettings[] = {
    {"BatchConvertPreserveTimeStamps", &ConvertJob::PreserveTimeStamps, 1},
    {"BatchConvertUseOutputFolder", &ConvertJob::UseOutputFolder, 0},
    {"BatchConvertOverwrite", &ConvertJob::Overwrite, 0},
    {"BatchConvertSkipOptions", &ConvertJob::SkipOptions, 0},
    {"BatchConvertAutoClose", &ConvertJob::AutoClose, 0},
    {"BatchConvertReplaceOriginals", &ConvertJob::ReplaceOriginals, 0},
    {"BatchConvertVectorSpecificRes", &ConvertJob::VectorSpecificRes, 0},
    {"BatchConvertVectorResolution", &ConvertJob::VectorResolution, 1},
    {"BatchConvertVectorAntialias", &ConvertJob::VectorAntialias, 0},
};

std::string FileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::uint64_t Ticks(const FILETIME& time)
{
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// The line "<name> : <text>" of a failure, at most kLineLimit bytes (the text is cut).
std::string CutText(const std::string& name, std::string text)
{
    const std::size_t room = kLineLimit > name.size() + 3 ? kLineLimit - name.size() - 3 : 0;
    if (text.size() > room)
        text.resize(room);
    return text;
}

// The decoders mark no image as carrying metadata; the first page's items say so.
bool HasMetadata(Image& image)
{
    if (image.GetInfoFlags() & 0x8)
        return true;
    const Metadata* metadata = image.GetPageMetadata(0);
    return metadata && metadata->GetCount() > 0;
}

int PageDigits(int count)
{
    int digits = 1;
    for (int n = count; n >= 10; n /= 10)
        ++digits;
    return digits;
}

} // namespace

// One selected file of the run.
struct ConvertJob::FileWork {
    int index = 0;
    DirEntryRefCountPtr entry;
    std::string source;
    std::unique_ptr<Image> image;
    DWORD formatFlags = 0;
    HWND owner = nullptr;
    bool* stopRun = nullptr;
};

ConvertJob::ConvertJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
                       std::list<std::string>* deleted, const std::string& helpFile)
    : BatchJob(browser, modified, created, deleted, helpFile)
{
}

ConvertJob::~ConvertJob()
{
    // An output still open (after Cancel) is no complete picture: it is removed, the old file
    // at its name stays.
    DropWriter();
}

void ConvertJob::LoadSettings(const std::string& keyPath, const std::string& defaultFolder,
                              const CDirRefTable& selection)
{
    SaveAsDefault = 1;
    HistoryValueName = "ConvertHistDstFolders";
    SettingsKey = keyPath;
    EncoderCanWritePages = 0;
    PageSelection = kAllPages;
    PageOutputMode = kStandard;
    OutputFolder = defaultFolder;
    SetSelection(&selection);
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath.c_str());
    for (const DwordSetting& s : kSettings)
        this->*s.member = static_cast<int>(key.ReadDword(s.name, s.fallback));
    FormatID = key.ReadDword("BatchConvertFormatID", 0);
    std::unique_ptr<char[]> folder(key.ReadString("BatchConvertOutputFolder"));
    if (folder && folder[0])
        OutputFolder = folder.get();
}

void ConvertJob::SaveSettings()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, SettingsKey.c_str());
    for (const DwordSetting& s : kSettings)
        key.WriteDword(s.name, static_cast<DWORD>(this->*s.member));
    key.WriteDword("BatchConvertFormatID", FormatID);
    key.WriteString("BatchConvertOutputFolder", OutputFolder.c_str());
}

int ConvertJob::Run(const std::string& keyPath, const std::string& defaultFolder, const CDirRefTable& selection)
{
    LoadSettings(keyPath, defaultFolder, selection);
    ResolveHelpFile();
    int result = 0;
    {
        FirstFolderAsCurrent folder(*this);
        ConvertWizard wizard(*this);
        result = wizard.sheet->DoModal();
    }
    if (result == ID_WIZFINISH && SaveAsDefault)
        SaveSettings();
    return result;
}

bool ConvertJob::FindFormat(DWORD* flags, std::string* extension) const
{
    int index = -1;
    IE_PlugIn* encoder = PlugIns ? PlugIns->FindEncoderByFormat(FormatID, &index) : nullptr;
    int count = 0;
    const IEP_FormatInfoS* formats = encoder ? encoder->GetFormats(&count) : nullptr;
    if (!formats || index < 0 || index >= count)
        return false;
    if (flags)
        *flags = formats[index].flags;
    if (extension) {
        extension->assign(formats[index].extension, strnlen(formats[index].extension, sizeof(formats[index].extension)));
        for (char& c : *extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return true;
}

void ConvertJob::TakeFormat(DWORD formatCode)
{
    FormatID = formatCode;
    int index = -1;
    IE_PlugIn* encoder = PlugIns ? PlugIns->FindEncoderByFormat(FormatID, &index) : nullptr;
    EncoderCanWritePages = encoder && encoder->IsMultiPageFormat(index) ? 1 : 0;
}

void ConvertJob::LoadEncoderOptions()
{
    if (PlugIns)
        EncoderOptions = ::LoadEncodeOptions(*PlugIns, SettingsKey.c_str(), kEncoderValueStem, FormatID,
                                             HKEY_CURRENT_USER);
}

int ConvertJob::EffectiveMode() const
{
    return EncoderCanWritePages ? PageOutputMode : kSeparate;
}

bool ConvertJob::CanStart(std::string* why) const
{
    std::string extension;
    if (FindFormat(nullptr, &extension) && !extension.empty())
        return true;
    if (why)
        *why = BatchString(IDS_NO_ENCODER_FOR_FORMAT);
    return false;
}

bool ConvertJob::MakeOutputPath(int index, int page, int pageCount, HWND owner)
{
    std::string source;
    if (DirEntryRefCountPtr entry = GetItem(index))
        entry->GetDisplayName(source, 0);
    std::string extension;
    if (source.empty() || !FindFormat(nullptr, &extension))
        return false;
    std::string base = UseOutputFolder ? OutputFolder + (OutputFolder.ends_with('/') ? "" : "/") + FileName(source)
                                       : source;
    OutputPath = WithoutExtension(base);
    if (EffectiveMode() == kSeparate && PageSelection == kAllPages && pageCount > 1) {
        char suffix[32];
        std::snprintf(suffix, sizeof(suffix), "_p%0*d", PageDigits(pageCount), page + 1);
        OutputPath += suffix;
    }
    OutputPath += "." + extension;
    WorkPath = OutputPath;
    noFreeName_ = false;
    if (Overwrite == kReplace || !files::Exists(OutputPath))
        return true;
    while (AskOverwrite) {
        switch (Overwrite) {
        case kAsk: {
            ConfirmRecord record;
            record.Set(WithoutExtension(FileName(OutputPath)) + "\n" + BatchString(IDS_CONVERT_OUTPUT_EXISTS),
                       BatchString(IDS_CONVERT_OVERWRITE_CAPTION), BatchModule());
            RunConfirmDialog(record, owner);
            switch (record.answer) {
            case ConfirmRecord::kYes:
                return true;
            case ConfirmRecord::kYesToAll:
                AskOverwrite = 0;
                OverwriteAllExisting = 1;
                return true;
            case ConfirmRecord::kNoToAll:
                AskOverwrite = 0;
                OverwriteAllExisting = 0;
                return false;
            default:
                return false;
            }
        }
        case kRename: {
            const std::string candidate = FreeRenameCandidate(OutputPath);
            if (candidate.empty()) {
                noFreeName_ = true;
                return false;
            }
            OutputPath = WorkPath = candidate;
            return true;
        }
        default:
            return false;
        }
    }
    return OverwriteAllExisting != 0;
}

bool ConvertJob::ConfirmDataLoss(Image& image, const std::string& source, HWND owner)
{
    DWORD flags = 0;
    FindFormat(&flags, nullptr);
    struct Kind {
        bool has;
        bool kept;
        int* ask;
        int* accepted;
        UINT question;
        UINT skip;
    };
    Kind kinds[] = {
        {image.HasAudio(), (flags & kKeepsAudio) != 0, &AskAudioLoss, &AudioLossAccepted, IDS_AUDIO_LOSS,
         IDS_AUDIO_LOSS_SKIPPED},
        {image.HasColorProfile(), (flags & kKeepsProfile) != 0, &AskProfileLoss, &ProfileLossAccepted,
         IDS_PROFILE_LOSS, IDS_PROFILE_LOSS_SKIPPED},
        {HasMetadata(image), (flags & kKeepsMetadata) != 0, &AskMetadataLoss, &MetadataLossAccepted,
         IDS_METADATA_LOSS, IDS_METADATA_LOSS_SKIPPED},
    };
    for (Kind& kind : kinds) {
        if (!kind.has || kind.kept || !*kind.ask)
            continue;
        ConfirmRecord record;
        record.Set(WithoutExtension(FileName(source)) + "\n" + BatchString(kind.question),
                   BatchString(IDS_DATA_LOSS_CAPTION), BatchModule());
        RunConfirmDialog(record, owner);
        *kind.accepted = record.answer == ConfirmRecord::kYes || record.answer == ConfirmRecord::kYesToAll;
        if (record.answer == ConfirmRecord::kYesToAll || record.answer == ConfirmRecord::kNoToAll)
            *kind.ask = 0;
        if (!*kind.accepted) {
            AddFailure(source, BatchString(kind.skip));
            return false;
        }
    }
    // An earlier "No to all" of a kind skips every later file that has it.
    for (const Kind& kind : {kinds[2], kinds[0], kinds[1]})
        if (kind.has && !kind.kept && !*kind.ask && !*kind.accepted) {
            AddFailure(source, BatchString(kind.skip));
            return false;
        }
    return true;
}

void ConvertJob::LogDecodeFailure(Image& image, const std::string& source)
{
    char text[512] = {};
    image.GetLastErrorText(nullptr, text, sizeof(text));
    const std::string name = FileName(source);
    AddFailure(source, CutText(name, text[0] ? text : BatchString(IDS_OUTPUT_WRITE_FAILED)));
}

void ConvertJob::LogWriteFailure(int code, const std::string& source)
{
    std::string text;
    if (Writer)
        GetWriteErrorText(code, *Writer, &text);
    if (text.empty())
        text = BatchString(IDS_OUTPUT_WRITE_FAILED);
    AddFailure(source, CutText(FileName(source), text));
}

void ConvertJob::LogOutputLine(const std::string& output, const std::string& text)
{
    Failures.push_back(FileName(output) + " - " + text);
}

void ConvertJob::NoteSourceTime(const std::string& source)
{
    files::FileFacts facts;
    if (files::GetFileFacts(source, &facts) != ERROR_SUCCESS)
        return;
    if (Ticks(NewestSourceTime) == 0 || Ticks(facts.lastWrite) > Ticks(NewestSourceTime))
        NewestSourceTime = facts.lastWrite;
}

void ConvertJob::DropWriter()
{
    if (Writer && Writer->IsOpen())
        Writer->Abort();
    Writer.reset();
    if (WorkPath != OutputPath && !WorkPath.empty())
        files::DeleteFile(WorkPath);
    // Sources whose pages went into an output that is now gone stay where they are.
    mergedSources_.clear();
    outputSource_ = DirEntryRefCountPtr();
}

bool ConvertJob::OpenOutput(FileWork& work, int page)
{
    const int mode = EffectiveMode();
    if (!MakeOutputPath(work.index, page, work.image->GetPageCount(), work.owner)) {
        if (OutputPath.empty())
            return false;
        LogOutputLine(OutputPath, BatchString(noFreeName_ ? IDS_NO_FREE_OUTPUT_NAME : IDS_OUTPUT_EXISTS_SKIPPED));
        if (mode == kMerged && work.stopRun)
            *work.stopRun = true;
        skipPage_ = mode == kSeparate;
        return false;
    }
    if (IsCdromPath(OutputPath)) {
        LogOutputLine(OutputPath, BatchString(IDS_WRITE_TO_CDROM));
        return false;
    }
    if (!ConfirmDataLoss(*work.image, work.source, work.owner))
        return false;
    DropWriter();
    OutputExisted = files::Exists(OutputPath) ? 1 : 0;
    // The output is written hidden beside the file its name leads to (a link stays a link), and
    // whatever is at that name stays whole until the finished file takes its place.
    placeTarget_ = files::RewriteTarget(OutputPath);
    placeAttributesFrom_ = work.source;
    const std::string extension = OutputPath.substr(WithoutExtension(OutputPath).size());
    if (files::MakeTempBeside(placeTarget_, &WorkPath, extension) != ERROR_SUCCESS) {
        WorkPath = OutputPath;
        LogOutputLine(OutputPath, BatchString(IDS_OUTPUT_WRITE_FAILED));
        return false;
    }
    Writer = std::make_unique<ImageWriter>(*PlugIns);
    Writer->Init();
    if (const int rc = Writer->Open(FormatID, WorkPath.c_str(), true)) {
        LogWriteFailure(rc, work.source);
        DropWriter();
        return false;
    }
    PagesWritten = 0;
    outputSource_ = work.entry;
    return true;
}

bool ConvertJob::WritePage(FileWork& work)
{
    DibPtr picture(TakeDecodedPage(*work.image));
    if (!picture)
        return false;
    DecodedPage decoded;
    decoded.Borrow(picture.get());
    EncodeImageRecord record{};
    decoded.FillRecord(&record);
    PageCompanions companions;
    if (PagesWritten == 0) {
        companions.Gather(*work.image, -1, work.formatFlags);
        companions.FillRecord(&record);
    }
    const int rc = Writer->WritePage(PagesWritten, 1, &record, EncoderOptions.empty() ? nullptr : EncoderOptions.data(),
                                     nullptr, nullptr);
    decoded.Release();
    picture.reset();
    work.image->Reset(false);
    if (rc != 0) {
        LogWriteFailure(rc, work.source);
        return false;
    }
    ++PagesWritten;
    return true;
}

bool ConvertJob::CloseOutput(FileWork& work)
{
    if (const int rc = Writer->Close(nullptr, nullptr, false)) {
        LogWriteFailure(rc, work.source);
        DropWriter();
        return false;
    }
    Writer.reset();
    if (WorkPath != OutputPath) {
        // One rename, with the source's attributes: when it fails the old output stays as it was.
        if (!RenameBatchOutput(WorkPath, placeTarget_, placeAttributesFrom_)) {
            files::DeleteFile(WorkPath);
            LogOutputLine(OutputPath, BatchString(IDS_OUTPUT_PLACE_FAILED));
            DropWriter();
            return false;
        }
        WorkPath = OutputPath;
    }
    if (PreserveTimeStamps && Ticks(NewestSourceTime) != 0) {
        files::SetLastWriteTime(OutputPath, NewestSourceTime);
        NewestSourceTime = FILETIME{};
    }
    if (SourceReadOnly)
        files::SetReadOnly(OutputPath, true);
    SourceReadOnly = false;
    std::list<std::string>* list = OutputExisted ? ModifiedFiles : CreatedFiles;
    if (list)
        list->push_front(OutputPath);
    if (Catalogue) {
        std::string source;
        if (outputSource_)
            outputSource_->GetDisplayName(source, 0);
        if (outputSource_ && source != OutputPath)
            Catalogue->CarryRecord(outputSource_, OutputPath, OutputExisted != 0);
        else if (OutputExisted)
            Catalogue->ForgetFile(OutputPath);
        Catalogue->RegisterWrittenFile(OutputPath);
    }
    OutputFiles.push_back(OutputPath);
    outputSource_ = DirEntryRefCountPtr();
    // The sources of a merged output go only once it is safely in place.
    SourcesToRemove.insert(SourcesToRemove.end(), mergedSources_.begin(), mergedSources_.end());
    mergedSources_.clear();
    return true;
}

void ConvertJob::RemoveSources()
{
    for (const std::string& path : SourcesToRemove) {
        if (DeletedFiles)
            DeletedFiles->push_front(path);
        if (Catalogue)
            Catalogue->ForgetFile(path);
        files::SetReadOnly(path, false);
        files::DeleteFile(path);
    }
    SourcesToRemove.clear();
}

void ConvertJob::ProcessFile(int index, QProgressBar* pictureBar, HWND owner, bool* stopRun)
{
    FileWork work;
    work.index = index;
    work.owner = owner;
    work.stopRun = stopRun;
    work.entry = GetItem(index);
    if (!work.entry || !work.entry->GetDisplayName(work.source, 0) || work.source.empty() || !PlugIns)
        return;
    FindFormat(&work.formatFlags, nullptr);
    if (PreserveTimeStamps)
        NoteSourceTime(work.source);
    work.image.reset(work.entry->GetImage(true));
    if (!work.image || !work.image->CanOpen()) {
        if (work.image)
            LogDecodeFailure(*work.image, work.source);
        else
            AddFailure(work.source, BatchString(IDS_OUTPUT_WRITE_FAILED));
        SourcesToRemove.clear();
        return;
    }
    work.image->LoadAllPageInfo();
    files::FileFacts facts;
    SourceReadOnly = files::GetFileFacts(work.source, &facts) == ERROR_SUCCESS && facts.readOnly;
    const int last = PageSelection == kFirstPage ? 0 : std::max(0, work.image->GetPageCount() - 1);
    if (pictureBar) {
        pictureBar->setRange(0, last + 1);
        pictureBar->setValue(0);
    }
    const int mode = EffectiveMode();
    const bool lastFile = index == GetItemCount() - 1;
    for (int p = 0; p <= last; ++p) {
        if (pictureBar)
            pictureBar->setValue(p + 1);
        if (p > 0 && work.image->SetCurrentPage(p) != 0) {
            char text[512];
            std::snprintf(text, sizeof(text), BatchString(IDS_PAGE_LOAD_FAILED).c_str(), FileName(work.source).c_str(),
                          p + 1);
            AddFailure(work.source, text);
            SourcesToRemove.clear();
            break;
        }
        DecodeOptions options;
        options.targetDepth = 64;
        options.decoderRequest = 1;
        options.supersample = VectorAntialias;
        if (VectorSpecificRes)
            options.targetArea = VectorResolution * 1000000;
        if (!work.image->Decode(options)) {
            if (work.image->GetLastResult() != -11)
                LogDecodeFailure(*work.image, work.source);
            SourcesToRemove.clear();
            break;
        }
        const bool opens = mode == kSeparate || (mode == kStandard && p == 0) || (mode == kMerged && !Writer);
        skipPage_ = false;
        if (opens && !OpenOutput(work, p)) {
            if (skipPage_)
                continue;
            SourcesToRemove.clear();
            break;
        }
        if (!Writer) {
            SourcesToRemove.clear();
            break;
        }
        if (!WritePage(work)) {
            SourcesToRemove.clear();
            DropWriter();
            break;
        }
        if (ReplaceOriginals && p == 0 && work.source != OutputPath)
            SourcesToRemove.push_back(work.source);
        const bool keepOpen = (mode == kStandard && p < last) || (mode == kMerged && (p < last || !lastFile));
        if (!keepOpen) {
            if (!CloseOutput(work)) {
                SourcesToRemove.clear();
                break;
            }
        } else if (mode == kMerged && p == last) {
            mergedSources_.insert(mergedSources_.end(), SourcesToRemove.begin(), SourcesToRemove.end());
            SourcesToRemove.clear();
        }
        if (p == last)
            RemoveSources();
    }
    SourcesToRemove.clear();
}

void ConvertJob::FinishRun(bool cancelled)
{
    if (!Writer)
        return;
    if (cancelled) {
        DropWriter();
        return;
    }
    // A merged output whose last file failed still holds the earlier files' pages.
    FileWork work;
    if (outputSource_)
        outputSource_->GetDisplayName(work.source, 0);
    if (CloseOutput(work))
        RemoveSources();
}
