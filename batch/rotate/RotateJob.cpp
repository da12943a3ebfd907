#include "batch/rotate/RotateJob.h"

#include "batch/BatchResources.h"
#include "batch/WizardSheet.h"
#include "batch/rotate/RotatePages.h"
#include "core/RegKey.h"
#include "imaging/Geometry.h"
#include "platform/files/Paths.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "writing/BatchOutput.h"
#include "writing/PictureFiles.h"
#include "writing/WriterSupport.h"

#include <memory>

namespace {

constexpr DWORD kJpegCode = LVX_FORMAT_CODE('J', 'P', 'G', 0);

struct OutputSetting {
    const char* name;
    int BatchOutputOptions::*member;
    DWORD fallback;
};

bool ValidOperation(int operation)
{
    return operation >= RotateNone && operation <= RotateLeftFlip;
}

// The extension of the path with its dot ("" without one): the encoder that writes the
// tags of a turned file goes by it.
std::string DottedExtension(const std::string& path)
{
    const std::string extension = PlugInManager::GetFileExtension(path.c_str());
    return extension.empty() ? std::string() : "." + extension;
}

void SetNumberIfPresent(Metadata& metadata, std::uint32_t tag, std::uint32_t number)
{
    if (MetadataItem* item = metadata.Find(tag))
        item->SetNumber(number);
}

} // namespace

// One file of the run, as the writers' callbacks see it.
struct RotateJob::FileWork {
    RotateJob* job = nullptr;
    DirEntryRefCountPtr entry;
    std::string source;
    std::string output;
    std::unique_ptr<Image> image;
    int operation = RotateNone;
    int allPages = 0;
    PictureProgressTarget progress;
    IE_PlugIn* transformer = nullptr;
};

namespace {

// The lossless road's writer: the transform into the temporary file, then the turned file's
// tags. When the tags cannot be written (a full disc) the turned file stays as it is only if it
// declares no turn of its own: turned pixels under the old Orientation would show turned twice,
// so that is a failure and the picture is kept.
bool WriteTurnedJpeg(void* context, const std::string& temporary, std::string* errorText)
{
    auto* work = static_cast<RotateJob::FileWork*>(context);
    char text[128] = {};
    const LONG rc =
        work->transformer->JpegTrans(work->source.c_str(), temporary.c_str(), JpegTransformCode(work->operation),
                                     PictureProgress, &work->progress, text);
    if (rc == 0 || rc == IE_PlugIn::kDisabled || rc == IE_PlugIn::kMissing) {
        text[sizeof(text) - 1] = '\0';
        *errorText = text;
        return false;
    }
    PlugInManager& manager = *work->job->PlugIns;
    std::unique_ptr<Metadata> metadata;
    {
        Image turned(manager, temporary.c_str());
        metadata.reset(turned.TakePageMetadata(0));
    }
    if (WriteLosslessTurnTags(manager, temporary, std::move(metadata), false) == 0)
        return true;
    Image written(manager, temporary.c_str());
    return PictureOrientation(written) <= 1;
}

// The re-encoding road's page: decoded 64 bits deep, then turned when the operation covers
// it. The first page's orientation tag says 1 afterwards and its pixel dimensions follow.
Dib* RotatePage(void* context, int page)
{
    auto* work = static_cast<RotateJob::FileWork*>(context);
    Image& image = *work->image;
    DibPtr picture(DecodePageDeep(image, page, PictureProgress, &work->progress));
    if (!picture)
        return nullptr;
    const bool covered = page == 0 || work->allPages;
    if (covered && work->operation != RotateAutoByDecoder)
        picture.reset(TransformDib(picture.get(), work->operation, PictureProgress, &work->progress));
    if (picture && page == 0)
        if (Metadata* metadata = image.GetPageMetadata(0)) {
            SetNumberIfPresent(*metadata, kTagOrientation, 1);
            if (metadata->Find(kTagPixelXDimension) && metadata->Find(kTagPixelYDimension)) {
                SetNumberIfPresent(*metadata, kTagPixelXDimension, static_cast<std::uint32_t>(picture->GetWidth()));
                SetNumberIfPresent(*metadata, kTagPixelYDimension, static_cast<std::uint32_t>(picture->GetHeight()));
            }
        }
    return picture.release();
}

} // namespace

int PictureOrientation(Image& image)
{
    Metadata* metadata = image.GetPageMetadata(0);
    const MetadataItem* item = metadata ? metadata->Find(kTagOrientation) : nullptr;
    std::uint32_t orientation = 0;
    if (!item || !item->GetNumber(&orientation))
        return 0;
    return static_cast<int>(orientation);
}

int ResolveAutoForPreview(Image& image, int exifRotate)
{
    if (exifRotate != 0)
        return RotateAutoByDecoder;
    switch (PictureOrientation(image)) {
    case 6:
        return RotateRight;
    case 8:
        return RotateLeft;
    default:
        return RotateNone;
    }
}

Dib* TransformDib(const Dib* dib, int operation, ProgressCallback progress, void* context)
{
    const auto turnThenMirror = [&](int angle) -> Dib* {
        DibPtr turned(RotateDibQuarterTurns(dib, angle, progress, context));
        return turned ? FlipDib(turned.get(), true, false, progress, context) : nullptr;
    };
    switch (operation) {
    case RotateLeft:
        return RotateDibQuarterTurns(dib, -90, progress, context);
    case Rotate180:
        return RotateDibQuarterTurns(dib, 180, progress, context);
    case RotateRight:
        return RotateDibQuarterTurns(dib, 90, progress, context);
    case FlipHorizontal:
        return FlipDib(dib, true, false, progress, context);
    case FlipVertical:
        return FlipDib(dib, false, true, progress, context);
    case RotateRightFlip:
        return turnThenMirror(90);
    case RotateLeftFlip:
        return turnThenMirror(-90);
    default:
        return nullptr;
    }
}

int JpegTransformCode(int operation)
{
    switch (operation) {
    case RotateLeft:
        return 7;
    case Rotate180:
        return 6;
    case RotateRight:
        return 5;
    case FlipHorizontal:
        return 1;
    case FlipVertical:
        return 2;
    case RotateRightFlip:
        return 3;
    case RotateLeftFlip:
        return 4;
    default:
        return 0;
    }
}

RotateJob::RotateJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
                     std::list<std::string>* deleted, const std::string& helpFile)
    : BatchJob(browser, modified, created, deleted, helpFile)
{
    FileOutput = kReplaceSource;
    Overwrite = kAsk;
}

RotateJob::~RotateJob() = default;

void RotateJob::LoadSettings(const std::string& keyPath, const std::string& defaultFolder,
                             const CDirRefTable& selection)
{
    SaveAsDefault = 1;
    ApplyToAll = 0;
    AllPages = 0;
    CurrentOperation = RotateNone;
    AutoClose = 0;
    OutputFolder = defaultFolder;
    SettingsKey = keyPath;
    SetSelection(&selection);
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath.c_str());
    const int count = GetItemCount();
    if (count > 1)
        ApplyToAll = static_cast<int>(key.ReadDword("BatchRotateApplyToAll", 1));
    Force = static_cast<int>(key.ReadDword("BatchRotateForce", 1));
    static const OutputSetting kOutputs[] = {
        {"BatchRotateSaveLastModified", &BatchOutputOptions::SaveLastModified, 0},
        {"BatchRotateFileOutput", &BatchOutputOptions::FileOutput, 0},
        {"BatchRotateOverwrite", &BatchOutputOptions::Overwrite, 0},
        {"BatchRotateAutoClose", &BatchOutputOptions::AutoClose, 0},
    };
    for (const OutputSetting& s : kOutputs)
        this->*s.member = static_cast<int>(key.ReadDword(s.name, s.fallback));
    PreviousOperation = static_cast<int>(key.ReadDword("BatchRotatePreviousOperation", 0));
    // A stored code that names no operation starts the pictures with none.
    if (!ValidOperation(PreviousOperation))
        PreviousOperation = RotateNone;
    UsePreviousOperation = static_cast<int>(key.ReadDword("BatchRotateUsePreviousOperation", 1));
    std::unique_ptr<char[]> folder(key.ReadString("BatchRotateOutputFolder"));
    if (folder && folder[0])
        OutputFolder = folder.get();
    if (UsePreviousOperation)
        CurrentOperation = PreviousOperation;
    Choices.assign(static_cast<std::size_t>(count), RotateChoice{CurrentOperation, 0});
    ClearExistingAnswers();
    ClearReadOnlyAnswers();
}

void RotateJob::SaveSettings(bool moreThanOne)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, SettingsKey.c_str());
    key.WriteDword("BatchRotateForce", static_cast<DWORD>(Force));
    key.WriteDword("BatchRotateSaveLastModified", static_cast<DWORD>(SaveLastModified));
    key.WriteDword("BatchRotateFileOutput", static_cast<DWORD>(FileOutput));
    key.WriteDword("BatchRotateOverwrite", static_cast<DWORD>(Overwrite));
    key.WriteDword("BatchRotateAutoClose", static_cast<DWORD>(AutoClose));
    key.WriteDword("BatchRotateUsePreviousOperation", static_cast<DWORD>(UsePreviousOperation));
    if (moreThanOne)
        key.WriteDword("BatchRotateApplyToAll", static_cast<DWORD>(ApplyToAll));
    const int previous = ApplyToAll || Choices.empty() ? CurrentOperation : Choices.back().operation;
    key.WriteDword("BatchRotatePreviousOperation", static_cast<DWORD>(previous));
    key.WriteString("BatchRotateOutputFolder", OutputFolder.c_str());
}

int RotateJob::Run(const std::string& keyPath, const std::string& defaultFolder, const CDirRefTable& selection)
{
    LoadSettings(keyPath, defaultFolder, selection);
    ResolveHelpFile();
    int result = 0;
    {
        FirstFolderAsCurrent folder(*this);
        RotateWizard wizard(*this);
        result = wizard.sheet->DoModal();
    }
    if (result == ID_WIZFINISH && SaveAsDefault)
        SaveSettings(GetItemCount() > 1);
    return result;
}

int RotateJob::OperationOf(int index) const
{
    if (ApplyToAll)
        return CurrentOperation;
    return index >= 0 && index < static_cast<int>(Choices.size()) ? Choices[static_cast<std::size_t>(index)].operation
                                                                  : RotateNone;
}

int RotateJob::AllPagesOf(int index) const
{
    if (ApplyToAll)
        return AllPages;
    return index >= 0 && index < static_cast<int>(Choices.size()) ? Choices[static_cast<std::size_t>(index)].allPages
                                                                  : 0;
}

std::string RotateJob::MakeOutputPath(const std::string& source) const
{
    // The suffix text carries its own "_", which the shared rule puts in front of any suffix.
    std::string suffix = BatchString(IDS_ROTATE_SUFFIX);
    if (!suffix.empty() && suffix.front() == '_')
        suffix.erase(0, 1);
    return ::MakeOutputPath(*this, source, suffix);
}

int RotateJob::ResolveAutoForFile(Image& image)
{
    const int orientation = PictureOrientation(image);
    if (ReadExifRotateSetting() == 0) {
        if (orientation == 6)
            return RotateRight;
        if (orientation == 8)
            return RotateLeft;
        return RotateNone;
    }
    return orientation != 0 && orientation != 1 ? RotateAutoByDecoder : RotateNone;
}

bool RotateJob::TakesLosslessRoad(Image& image) const
{
    if (image.GetFormatCode() != kJpegCode || !PlugIns)
        return false;
    const bool wholeBlocks = image.GetPageWidth(0) % 16 == 0 && image.GetPageHeight(0) % 16 == 0;
    return (wholeBlocks || Force) && FindJpegTransformer(*PlugIns);
}

bool RotateJob::ProcessFile(int index, QProgressBar* pictureBar, BatchProgressPage* page)
{
    FileWork work;
    work.job = this;
    work.entry = GetItem(index);
    if (!work.entry || !work.entry->GetDisplayName(work.source, 0) || work.source.empty())
        return false;
    work.operation = OperationOf(index);
    work.allPages = AllPagesOf(index);
    work.progress = {page, pictureBar};
    if (work.operation == RotateNone) {
        AddFailure(work.source, BatchString(IDS_NO_OPERATION));
        return true;
    }
    work.image.reset(work.entry->GetImage(true));
    // A picture that cannot be opened says so on the finish page, as every other failure does.
    if (!work.image || work.image->LoadAllPageInfo() != 0 || !PlugIns) {
        AddFailure(work.source, BatchString(IDS_ROTATE_FAILED));
        return false;
    }
    if (work.operation == RotateAuto)
        work.operation = ResolveAutoForFile(*work.image);
    if (work.operation == RotateNone) {
        AddFailure(work.source, BatchString(IDS_NO_OPERATION));
        return true;
    }
    work.output = MakeOutputPath(work.source);
    const HWND owner = page ? WindowHandle(page) : nullptr;
    if (FileOutput != kReplaceSource) {
        if (!CheckExistingOutput(*this, &work.output, owner))
            return true;
    } else if (!CheckReadOnlySource(*this, work.source, owner, IDS_READ_ONLY_FILE, IDS_READ_ONLY_CAPTION)) {
        AddFailure(work.source, BatchString(IDS_SKIPPED_READ_ONLY));
        return true;
    }
    if (TakesLosslessRoad(*work.image)) {
        work.transformer = FindJpegTransformer(*PlugIns);
        return WriteLossless(work);
    }
    return WriteReencoded(work);
}

bool RotateJob::WriteLossless(FileWork& work)
{
    BatchWriteRequest request;
    request.sourceEntry = work.entry;
    request.sourcePath = work.source;
    request.targetPath = work.output;
    request.sourceImage = work.image.get();
    request.pageCount = 1;
    request.keepTimes = SaveLastModified;
    request.replacedList = ModifiedFiles;
    request.newList = CreatedFiles;
    request.catalogue = Catalogue;
    request.fileWriter = WriteTurnedJpeg;
    request.fileContext = &work;
    request.temporarySuffix = DottedExtension(work.output);
    if (WriteBatchOutput(*PlugIns, request))
        return true;
    switch (request.failedStage) {
    case BatchWriteRequest::kTemporaryFailed:
        if (IsCdromPath(work.output))
            AddFailure(work.source, BatchString(IDS_WRITE_TO_CDROM));
        else
            AddFailure(work.output, BatchString(IDS_OUTPUT_WRITE_FAILED));
        break;
    case BatchWriteRequest::kContentFailed:
        AddFailure(work.output, request.errorText.empty() ? BatchString(IDS_ROTATE_FAILED) : request.errorText);
        break;
    default:
        AddFailure(work.output, BatchString(IDS_ROTATE_FAILED));
        break;
    }
    return false;
}

bool RotateJob::WriteReencoded(FileWork& work)
{
    BatchWriteRequest request =
        MakeWriteRequest(work.entry, work.source, work.output, work.image.get(), SaveLastModified, &work.progress);
    request.pageCallback = RotatePage;
    request.pageContext = &work;
    if (WriteBatchOutput(*PlugIns, request))
        return true;
    if (IsCdromPath(work.output))
        AddFailure(work.source, BatchString(IDS_WRITE_TO_CDROM));
    else
        AddFailure(work.output, request.errorText.empty() ? BatchString(IDS_OUTPUT_WRITE_FAILED) : request.errorText);
    return false;
}
