#include "batch/exposure/FilterJob.h"

#include "batch/BatchResources.h"
#include "batch/WizardSheet.h"
#include "batch/exposure/FilterPages.h"
#include "core/RegKey.h"
#include "editing/manager/FilterInterfaces.h"
#include "imaging/Convert.h"
#include "platform/settings/Registry.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "writing/BatchOutput.h"
#include "writing/WriterSupport.h"

#include <cstring>
#include <memory>
#include <strings.h>

namespace {

constexpr DWORD kJpegCode = LVX_FORMAT_CODE('J', 'P', 'G', 0);
constexpr char kEncoderValueStem[] = "BatchFilterEncoderParams";

struct OutputSetting {
    const char* name;
    int BatchOutputOptions::*member;
};
// Read with the defaults and written in this order, each after the filter's name.
const OutputSetting kOutputDwords[] = {
    {"BatchFilterFileOutput", &BatchOutputOptions::FileOutput},
    {"BatchFilterOverwrite", &BatchOutputOptions::Overwrite},
    {"BatchFilterSaveLastModified", &BatchOutputOptions::SaveLastModified},
    {"BatchFilterAutoClose", &BatchOutputOptions::AutoClose},
};
constexpr char kFolderValue[] = "BatchFilterOutputFolder";

// The page transform's context: one file of the run.
struct FilterContext {
    FilterJob* job;
    int index;
    PictureProgressTarget progress;
    Image* image;
};

// The picture ready for the exposure sheet: 24 and 64 bits as they are, 8 bits brought to 24
// (*backTo8 set), any other depth refused with its line.
Dib* PrepareForExposure(FilterContext& c, DibPtr picture, bool* backTo8)
{
    const int bits = picture->header ? picture->header->biBitCount : 0;
    if (bits > 23)
        return picture.release();
    if (bits == 8) {
        Dib* wide = ConvertDibToFormat(picture.get(), PF_RGB24, PictureProgress, &c.progress, nullptr, 0);
        if (!wide)
            return nullptr;
        *backTo8 = true;
        return wide == picture.get() ? picture.release() : wide;
    }
    const char* source = c.image->GetSourceName();
    c.job->AddFailure(source ? source : "", BatchString(IDS_BIT_DEPTH_TOO_LOW));
    return nullptr;
}

Dib* FilterPage(void* context, int page)
{
    auto* c = static_cast<FilterContext*>(context);
    FilterJob& job = *c->job;
    DibPtr picture(DecodePageDeep(*c->image, page, PictureProgress, &c->progress));
    FilterSettings* settings = job.SettingsFor(c->index);
    if (!picture || !job.Sheet || !settings)
        return nullptr;
    job.Sheet->LoadSettings(settings);
    bool backTo8 = false;
    if (IsExposureFilter(job.FilterName)) {
        picture.reset(PrepareForExposure(*c, std::move(picture), &backTo8));
        if (!picture)
            return nullptr;
    }
    if (job.FirstPage)
        job.FirstPage->SetHistogramSource(picture.get());
    job.Sheet->SetSourceImage(picture.get());
    Dib* rendered = nullptr;
    const RenderOptions options{0, 0};
    const BOOL done =
        job.Sheet->Render(picture.get(), &rendered, nullptr, 1, 1, PictureProgress, &c->progress, &options);
    // The sheet must not keep a picture that is about to go.
    job.Sheet->SetSourceImage(nullptr);
    DibPtr result(done ? rendered : nullptr);
    if (!done && rendered)
        DeleteDib(rendered);
    if (!result || !backTo8)
        return result.release();
    Dib* narrow = ConvertDibToFormat(result.get(), PF_PALETTE8, PictureProgress, &c->progress, nullptr, 0);
    return narrow == result.get() ? result.release() : narrow;
}

} // namespace

bool IsExposureFilter(const std::string& name)
{
    return strcasecmp(name.c_str(), "exposure") == 0;
}

FilterJob::FilterJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
                     std::list<std::string>* deleted, const std::string& helpFile)
    : BatchJob(browser, modified, created, deleted, helpFile)
{
    ClearReadOnlyAnswers();
}

FilterJob::~FilterJob() = default;

void FilterJob::LoadSettings(const std::string& keyPath, const std::string& defaultFolder,
                             const CDirRefTable& selection)
{
    SetSelection(&selection);
    SettingsKey = keyPath;
    ApplyToAll = GetItemCount() > 1 ? 1 : 0;
    SaveAsDefault = 1;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, keyPath.c_str());
    const BatchOutputOptions defaults;
    for (const OutputSetting& s : kOutputDwords)
        this->*s.member =
            static_cast<int>(key.ReadDword(ValueName(s.name).c_str(), static_cast<DWORD>(defaults.*s.member)));
    std::unique_ptr<char[]> folder(key.ReadString(ValueName(kFolderValue).c_str()));
    OutputFolder = folder && folder[0] ? folder.get() : defaultFolder;
    EncoderOptions = PlugIns ? LoadEncodeOptions(*PlugIns, keyPath.c_str(), ValueName(kEncoderValueStem).c_str(),
                                                 kJpegCode, HKEY_CURRENT_USER)
                             : EncodeOptionsBlock();
    ClearExistingAnswers();
    ResetPerImageSettings();
}

void FilterJob::SaveSettings()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, SettingsKey.c_str());
    for (const OutputSetting& s : kOutputDwords)
        key.WriteDword(ValueName(s.name).c_str(), static_cast<DWORD>(this->*s.member));
    key.WriteString(ValueName(kFolderValue).c_str(), OutputFolder.c_str());
}

bool FilterJob::GetPageTitles(UINT ids[4]) const
{
    if (FilterName != "EXPOSURE")
        return false;
    ids[0] = IDS_EXPOSURE_TITLE;
    ids[1] = IDS_EXPOSURE_SUBTITLE;
    ids[2] = IDS_EXPOSURE_PROGRESS_TITLE;
    ids[3] = IDS_EXPOSURE_PROGRESS_SUBTITLE;
    return true;
}

void FilterJob::ResetPerImageSettings()
{
    PerImage.clear();
    PerImage.resize(static_cast<std::size_t>(std::max(0, GetItemCount())));
}

FilterSettings* FilterJob::SettingsFor(int index)
{
    if (ApplyToAll)
        return &CommonSettings;
    if (index < 0 || static_cast<std::size_t>(index) >= PerImage.size())
        return nullptr;
    return PerImage[static_cast<std::size_t>(index)].settings.get();
}

std::string FilterJob::MakeOutputPath(const std::string& source) const
{
    std::string suffix = FilterName;
    for (char& c : suffix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ::MakeOutputPath(*this, source, suffix);
}

std::string FilterJob::SaveFailureText(const std::string& output, const std::string& errorText) const
{
    if (IsCdromPath(output))
        return BatchString(IDS_WRITE_TO_CDROM);
    return errorText.empty() ? BatchString(IDS_WRITE_DENIED) : errorText;
}

bool FilterJob::ProcessFile(int index, QProgressBar* pictureBar, BatchProgressPage* page)
{
    if (!ApplyToAll && index >= 0 && static_cast<std::size_t>(index) < PerImage.size() &&
        PerImage[static_cast<std::size_t>(index)].skip)
        return false;
    DirEntryRefCountPtr entry = GetItem(index);
    std::string source;
    if (!entry || !entry->GetDisplayName(source, 0) || source.empty() || !PlugIns)
        return false;
    std::unique_ptr<Image> image(entry->GetImage(true));
    const int opened = image ? image->LoadAllPageInfo() : -1;
    if (!image || opened != 0) {
        // A file that cannot be read is named, with the decoder's reason when it gives one.
        char text[512] = {};
        if (image && image->GetDecoder())
            PlugInManager::GetDecoderErrorText(nullptr, image->GetDecoder(), opened, text, sizeof(text));
        AddFailure(source, text[0] ? text : BatchString(IDS_FILTER_OPEN_FAILED));
        return false;
    }
    std::string output = MakeOutputPath(source);
    const HWND owner = page ? WindowHandle(page) : nullptr;
    if (FileOutput != kReplaceSource && !CheckExistingOutput(*this, &output, owner))
        return false;
    if (FileOutput == kReplaceSource &&
        !CheckReadOnlySource(*this, source, owner, IDS_FILE_EXISTS, IDS_OVERWRITE_CAPTION))
        return false;
    FilterContext context{this, index, {page, pictureBar}, image.get()};
    BatchWriteRequest request =
        MakeWriteRequest(entry, source, output, image.get(), SaveLastModified, &context.progress);
    request.encoderOptions =
        image->GetFormatCode() == kJpegCode && !EncoderOptions.empty() ? EncoderOptions.data() : nullptr;
    request.pageCallback = FilterPage;
    request.pageContext = &context;
    const std::size_t failuresBefore = Failures.size();
    if (WriteBatchOutput(*PlugIns, request))
        return true;
    // A picture the transform refused (its depth) has its own line already.
    if (Failures.size() == failuresBefore)
        AddFailure(output, SaveFailureText(output, request.errorText));
    return false;
}

int FilterJob::Run(const std::string& keyPath, const std::string& defaultFolder, const CDirRefTable& selection,
                   const std::string& filterName)
{
    FilterName = filterName;
    LoadSettings(keyPath, defaultFolder, selection);
    ResolveHelpFile();
    int result = 0;
    {
        FirstFolderAsCurrent folder(*this);
        FilterWizard wizard(*this);
        result = wizard.sheet->DoModal();
    }
    if (result == ID_WIZFINISH && SaveAsDefault)
        SaveSettings();
    return result;
}
