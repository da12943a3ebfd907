#include "batch/ResizeJob.h"

#include "batch/BatchResources.h"
#include "batch/WizardSheet.h"
#include "batch/ResizePages.h"
#include "core/RegKey.h"
#include "imaging/Geometry.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/ui/DeviceContext.h"
#include "plugins/host/Image.h"
#include "writing/BatchOutput.h"
#include "writing/WriterSupport.h"

#include <QProgressBar>

#include <cmath>
#include <cstring>
#include <memory>


namespace {

constexpr DWORD kResizedJpegCode = LVX_FORMAT_CODE('J', 'P', 'G', 0);
constexpr char kEncoderValueStem[] = "BatchResizeEncoderParams";

struct DwordSetting {
    const char* name;
    int ResizeJob::*member;
};

// Read with the defaults and written in this order.
const DwordSetting kLeadingDwords[] = {
    {"BatchResizebAspectRatio", &ResizeJob::KeepAspect},
    {"BatchResizebAspectRatioForActual", &ResizeJob::KeepAspectForPrint},
    {"BatchResizeActualResolution", &ResizeJob::Resolution},
    {"BatchResizeActualUnit", &ResizeJob::Unit},
    {"BatchResizeAspectRatio", &ResizeJob::FitMode},
    {"BatchResizeAspectRatioForActual", &ResizeJob::FitModeForPrint},
    {"BatchResizeResize", &ResizeJob::EnlargeReduce},
    {"BatchResizePercentageApplyTo", &ResizeJob::PercentApplyTo},
    {"BatchResizePercent", &ResizeJob::Percent},
    {"BatchResizePixelHeight", &ResizeJob::PixelHeight},
    {"BatchResizePixelWidth", &ResizeJob::PixelWidth},
    {"BatchResizeOperation", &ResizeJob::Operation},
};

struct OutputSetting {
    const char* name;
    int BatchOutputOptions::*member;
};
const OutputSetting kOutputDwords[] = {
    {"BatchResizeFileOutput", &BatchOutputOptions::FileOutput},
    {"BatchResizeOverwrite", &BatchOutputOptions::Overwrite},
    {"BatchResizeSaveLastModified", &BatchOutputOptions::SaveLastModified},
    {"BatchResizeAutoClose", &BatchOutputOptions::AutoClose},
};

struct DoubleSetting {
    const char* name;
    double ResizeJob::*member;
};
const DoubleSetting kDoubles[] = {
    {"BatchResizeActualHeight", &ResizeJob::PrintHeight},
    {"BatchResizeActualWidth", &ResizeJob::PrintWidth},
};

double ReadDouble(RegKey& key, const char* name, double fallback)
{
    DWORD size = 0;
    std::unique_ptr<BYTE[]> value(key.ReadValueAlloc(name, &size));
    if (!value || size < sizeof(double))
        return fallback;
    double read = 0;
    std::memcpy(&read, value.get(), sizeof(read));
    return read;
}

// The page transform's context: one file of the run.
struct ResizeContext {
    ResizeJob* job;
    PictureProgressTarget progress;
    Image* image;
};

Dib* ResizePage(void* context, int page)
{
    auto* c = static_cast<ResizeContext*>(context);
    Image& image = *c->image;
    DibPtr picture(DecodePageDeep(image, page, PictureProgress, &c->progress));
    if (!picture)
        return nullptr;
    const char* source = image.GetSourceName();
    const std::string name = source ? source : "";
    const PictureSize size{picture->GetWidth(), picture->GetHeight()};
    PictureSize wanted;
    if (!c->job->ComputeNewSize(size, name, &wanted))
        return nullptr;
    if (wanted == size) {
        c->job->AddFailure(name, BatchString(IDS_SIZE_UNCHANGED));
        return nullptr;
    }
    // Lanczos: sinc(x) sinc(x/3) over a radius of 3.
    return ResampleDibOrNull(picture.get(), wanted.width, wanted.height, 5, PictureProgress, &c->progress);
}

} // namespace

int ResolutionDpi(int index)
{
    static constexpr int kDpi[] = {72, 96, 120, 300, 600};
    return index >= 0 && index < 5 ? kDpi[index] : 0;
}

double UnitFactor(int unit)
{
    switch (unit) {
    case 1:
        return 0.3937008;
    case 2:
        return 0.03937008;
    default:
        return 1.0;
    }
}

ResizeJob::ResizeJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
                     std::list<std::string>* deleted, const std::string& helpFile)
    : BatchJob(browser, modified, created, deleted, helpFile)
{
    ClearReadOnlyAnswers();
}

ResizeJob::~ResizeJob() = default;

void ResizeJob::LoadSettings(const std::string& keyPath, const std::string& defaultFolder)
{
    SettingsKey = keyPath;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath.c_str());
    // The defaults are the members' initial values.
    const ResizeJob defaults(nullptr, nullptr, nullptr, nullptr, "");
    for (const DwordSetting& s : kLeadingDwords)
        this->*s.member = static_cast<int>(key.ReadDword(s.name, static_cast<DWORD>(defaults.*s.member)));
    for (const DoubleSetting& s : kDoubles)
        this->*s.member = ReadDouble(key, s.name, defaults.*s.member);
    for (const OutputSetting& s : kOutputDwords)
        this->*s.member = static_cast<int>(key.ReadDword(s.name, static_cast<DWORD>(defaults.*s.member)));
    std::unique_ptr<char[]> folder(key.ReadString("BatchResizeOutputFolder"));
    OutputFolder = folder && folder[0] ? folder.get() : defaultFolder;
    SaveAsDefault = 1;
    EncoderOptions =
        PlugIns ? LoadEncodeOptions(*PlugIns, keyPath.c_str(), kEncoderValueStem, kResizedJpegCode, HKEY_CURRENT_USER)
                : EncodeOptionsBlock();
    ClearExistingAnswers();
}

void ResizeJob::SaveSettings()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, SettingsKey.c_str());
    for (const DwordSetting& s : kLeadingDwords)
        key.WriteDword(s.name, static_cast<DWORD>(this->*s.member));
    for (const DoubleSetting& s : kDoubles)
        key.WriteBinary(s.name, &(this->*s.member), sizeof(double));
    for (const OutputSetting& s : kOutputDwords)
        key.WriteDword(s.name, static_cast<DWORD>(this->*s.member));
    key.WriteString("BatchResizeOutputFolder", OutputFolder.c_str());
}

PictureSize ResizeJob::FitToBox(PictureSize picture, PictureSize box, int mode)
{
    const double w = picture.width, h = picture.height, bw = box.width, bh = box.height;
    const auto byWidth = [&] { return PictureSize{box.width, static_cast<int>(std::trunc(bw / w * h))}; };
    const auto byHeight = [&] { return PictureSize{static_cast<int>(std::trunc(bh / h * w)), box.height}; };
    switch (mode) {
    case kFitWidth:
        return byWidth();
    case kFitHeight:
        return byHeight();
    case kFitInside:
        return bw / bh > w / h ? byHeight() : byWidth();
    case kFitCover:
        return bw / bh > w / h ? byWidth() : byHeight();
    default:
        return {};
    }
}

PictureSize ResizeJob::PercentageSize(PictureSize picture) const
{
    PictureSize size = picture;
    if (PercentApplyTo != 1)
        size.width = MulDiv(picture.width, Percent, 100);
    if (PercentApplyTo != 0)
        size.height = MulDiv(picture.height, Percent, 100);
    return size;
}

bool ResizeJob::PixelSize(PictureSize picture, const std::string& fileName, PictureSize* out)
{
    PictureSize size;
    if (KeepAspect)
        size = FitToBox(picture, {PixelWidth, PixelHeight}, FitMode);
    else
        size = {PixelWidth > 0 ? PixelWidth : picture.width, PixelHeight > 0 ? PixelHeight : picture.height};
    if (EnlargeReduce == kEnlargeOnly && (size.width < picture.width || size.height < picture.height)) {
        AddFailure(fileName, BatchString(IDS_TOO_LARGE_FOR_ENLARGE));
        return false;
    }
    if (EnlargeReduce == kReduceOnly && (size.width > picture.width || size.height > picture.height)) {
        AddFailure(fileName, BatchString(IDS_TOO_SMALL_FOR_REDUCE));
        return false;
    }
    *out = size;
    return true;
}

PictureSize ResizeJob::PrintSize(PictureSize picture) const
{
    const double factor = UnitFactor(Unit);
    const double dpi = ResolutionDpi(Resolution);
    const double w = picture.width, h = picture.height;
    PictureSize size{static_cast<int>(std::trunc(((dpi * PrintWidth) * w) * factor / w)),
                     static_cast<int>(std::trunc(((h * PrintHeight) * dpi) * factor / h))};
    if (KeepAspectForPrint)
        size = FitToBox(picture, size, FitModeForPrint);
    return size;
}

bool ResizeJob::ComputeNewSize(PictureSize picture, const std::string& fileName, PictureSize* out)
{
    PictureSize size = picture;
    switch (Operation) {
    case kPercentage:
        size = PercentageSize(picture);
        break;
    case kPixelSize:
        if (!PixelSize(picture, fileName, &size))
            return false;
        break;
    case kPrintSize:
        size = PrintSize(picture);
        break;
    default:
        break;
    }
    // A side below one pixel (a small percentage of a small picture, a print size below a dot)
    // has no picture to give the resampler.
    if (size.width < 1 || size.height < 1) {
        AddFailure(fileName, BatchString(IDS_PIXEL_RANGE));
        return false;
    }
    *out = size;
    return true;
}

std::string ResizeJob::MakeOutputPath(const std::string& source) const
{
    return ::MakeOutputPath(*this, source, BatchString(IDS_RESIZE_SUFFIX));
}

bool ResizeJob::CheckExistingOutput(std::string* output, HWND parent)
{
    return ::CheckExistingOutput(*this, output, parent);
}

std::string ResizeJob::SaveFailureText(const std::string& output, const std::string& errorText) const
{
    if (IsCdromPath(output))
        return BatchString(IDS_WRITE_TO_CDROM);
    return errorText.empty() ? BatchString(IDS_WRITE_DENIED) : errorText;
}

bool ResizeJob::ProcessFile(int index, QProgressBar* pictureBar, BatchProgressPage* page)
{
    DirEntryRefCountPtr entry = GetItem(index);
    std::string source;
    if (!entry || !entry->GetDisplayName(source, 0) || source.empty())
        return false;
    std::string output = MakeOutputPath(source);
    const HWND owner = page ? WindowHandle(page) : nullptr;
    if (FileOutput != kReplaceSource && !CheckExistingOutput(&output, owner)) {
        AddFailure(source, BatchString(IDS_FILE_SKIPPED));
        return false;
    }
    if (FileOutput == kReplaceSource &&
        !CheckReadOnlySource(*this, source, owner, IDS_READ_ONLY_FILE, IDS_READ_ONLY_CAPTION)) {
        AddFailure(source, BatchString(IDS_SKIPPED_READ_ONLY));
        return false;
    }
    std::unique_ptr<Image> image(entry->GetImage(true));
    if (!image || image->LoadAllPageInfo() != 0 || !PlugIns) {
        AddFailure(source, BatchString(IDS_RESIZE_FAILED));
        return false;
    }
    ResizeContext context{this, {page, pictureBar}, image.get()};
    BatchWriteRequest request =
        MakeWriteRequest(entry, source, output, image.get(), SaveLastModified, &context.progress);
    request.encoderOptions =
        image->GetFormatCode() == kResizedJpegCode && !EncoderOptions.empty() ? EncoderOptions.data() : nullptr;
    request.pageCallback = ResizePage;
    request.pageContext = &context;
    const std::size_t failuresBefore = Failures.size();
    if (WriteBatchOutput(*PlugIns, request))
        return true;
    // A picture the transform refused has its own line already.
    if (Failures.size() == failuresBefore)
        AddFailure(source, SaveFailureText(output, request.errorText));
    return false;
}

int ResizeJob::Run(const std::string& keyPath, const std::string& defaultFolder, const CDirRefTable& selection)
{
    SetSelection(&selection);
    LoadSettings(keyPath, defaultFolder);
    ResolveHelpFile();
    int result = 0;
    {
        FirstFolderAsCurrent folder(*this);
        ResizeWizard wizard(*this);
        result = wizard.sheet->DoModal();
    }
    if (result == ID_WIZFINISH && SaveAsDefault)
        SaveSettings();
    return result;
}
