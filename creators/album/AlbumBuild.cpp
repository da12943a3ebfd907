#include "creators/album/AlbumBuild.h"

#include "creators/album/AudioExport.h"
#include "creators/album/PackageFile.h"
#include "creators/album/PathAnalyzer.h"
#include "creators/album/player/ReelShow.h"
#include "creators/flash/FlashSlideShow.h"
#include "imaging/Dib.h"
#include "imaging/Geometry.h"
#include "platform/ui/Dialogs.h"
#include "model/DataManagerContext.h"
#include "plugins/host/Image.h"
#include "plugins/interface/LumvexPlugIn.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/resources/Resources.h"
#include "writing/EncodeOptions.h"
#include "writing/ImageWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum : UINT {
    kIdsAudioTooShort = 52,
    kIdsCreateFileFailed = 1087,
    kIdsPreparing = 1460,
    kIdsAddingObject = 1461,
};

const StringResource kStrings[] = {
    {kIdsAudioTooShort, "背景音樂太短，無法配合投影片的長度。要改為只播放一次嗎？"},
    {kIdsCreateFileFailed, "無法建立檔案。"},
    {kIdsPreparing, "正在準備投影片物件..."},
    {kIdsAddingObject, "正在加入物件 %s..."},
};

std::string BuildString(UINT id)
{
    static HINSTANCE module = RegisterStringTable("Lumvex7", kStrings);
    const char* text = FindResourceString(module, id);
    return text ? text : "";
}

constexpr UINT kReelPlayerResource = 3341;
constexpr const char* kEncodeSettingsName = "ExportEncodeSettings";
constexpr const char* kEncodeSettingsKey = "Software\\Lumvex\\Lumvex7\\Corvantine";
constexpr double kWmaBytesPerSecond = 2867.2;

// The player's bytes, carried by the program as its binary resource; null when missing.
const BinaryResource* ReelPlayerBytes()
{
    HINSTANCE module = FindModuleInstance("Lumvex7");
    const BinaryResource* player = module ? FindBinaryResource(module, "#10", kReelPlayerResource) : nullptr;
    return player && player->data && player->size > 0 ? player : nullptr;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string FileNamePart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new empty file in the temporary folder, made exclusively so no other program can take its
// name between its creation and its use; "" when none could be made.
std::string NewTempFile(const char* prefix, const char* suffix = "")
{
    std::string path;
    return files::MakeTempFile(files::TempFolder(), prefix, &path, suffix) == ERROR_SUCCESS ? path : std::string();
}

void RemoveFile(const std::string& path)
{
    if (!path.empty())
        ::unlink(path.c_str());
}

// Removes its file when it goes.
class TempFile {
public:
    explicit TempFile(std::string path = {}) : path_(std::move(path)) {}
    ~TempFile() { RemoveFile(path_); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }
    const char* c_str() const { return path_.c_str(); }
    bool empty() const { return path_.empty(); }
    // The file is the caller's from now on.
    std::string Release() { return std::exchange(path_, std::string()); }
    void Adopt(std::string path)
    {
        RemoveFile(path_);
        path_ = std::move(path);
    }

private:
    std::string path_;
};

// A DIB record frees its pixels only when asked.
struct DibFree {
    void operator()(Dib* dib) const
    {
        if (dib) {
            dib->Free();
            delete dib;
        }
    }
};
using OwnedDib = std::unique_ptr<Dib, DibFree>;

// Decodes the page into the box (0x0 its own size), 24 bits per pixel; a TIFF page goes in
// steps of 100 rows so that a large page never waits on one long call. The page's bitmap as a
// DIB the caller owns; null when the decode failed.
OwnedDib DecodePage(Image& image, int page, int boxWidth, int boxHeight)
{
    if (image.SetCurrentPage(page) != 0)
        return nullptr;
    DecodeOptions options;
    options.targetDepth = 24;
    options.targetWidth = boxWidth;
    options.targetHeight = boxHeight;
    if (image.GetFormatCode() == QORSTD_FORMAT_TIFF) {
        if (!image.StartDecode(options))
            return nullptr;
        const int height = image.GetPageHeight(page);
        for (int row = 0; row < height; row += 100)
            image.DecodeStep(100, nullptr);
        if (!image.TakeRenderedPage(false))
            return nullptr;
    } else if (!image.Decode(options)) {
        return nullptr;
    }
    OwnedDib dib(TakeDecodedPage(image));
    image.FreePage(-1);
    return dib;
}

struct AudioPoll {
    ICorvantineBuildHost* host;
};

int AudioProgress(void* context, std::int64_t, std::int64_t)
{
    auto* poll = static_cast<AudioPoll*>(context);
    if (!poll || !poll->host)
        return 1;
    poll->host->Pump();
    return poll->host->IsCancelled() ? 0 : 1;
}

// Whether the entry may become a slide: a picture of a still-image format.
bool IsSlideEntry(const DirEntryRefCountPtr& entry)
{
    return entry && entry->IsImage() && !entry->HasDecoderFlag4() && !entry->HasDecoderFlag8();
}

std::unique_ptr<Image> OpenSlideImage(const DirEntryRefCountPtr& entry)
{
    if (!IsSlideEntry(entry))
        return nullptr;
    std::unique_ptr<Image> image(entry->GetImage(true));
    if (!image || image->GetFormatCode() == 0)
        return nullptr;
    return image;
}

// The int32 fields of the record and the slide's texts.
std::string FormatInt(std::int32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

ReelTextStyle StyleOf(const CorvantineTextBand& band)
{
    ReelTextStyle style;
    style.textColour = band.fontColor;
    style.backgroundShown = band.useBackground ? 1 : 0;
    style.backgroundColour = band.backgroundColor;
    style.alignment = band.align;
    style.font = band.font;
    return style;
}

} // namespace

void CorvantineMaxImageSize(int code, int* width, int* height)
{
    static const int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    int w = 0, h = 0;
    if (code >= 0 && code < 5) {
        w = sizes[code][0];
        h = sizes[code][1];
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

CCorvantineBuild::CCorvantineBuild(CCorvantineProject& project, CDataManagerContext* context, int outputKind,
                                   std::string outputPath, ICorvantineBuildHost* host)
    : project_(project), context_(context), outputKind_(outputKind), outputPath_(std::move(outputPath)), host_(host)
{
}

CCorvantineBuild::~CCorvantineBuild() { RemoveFile(workPath_); }

// ---- The build as a whole

int CCorvantineBuild::RunBuild()
{
    int result = 0;
    if (outputKind_ == kCorvantineProgram || outputKind_ == kCorvantineScreenSaver) {
        host_->ShowCancel(true);
        result = BuildSlideShowProgram();
        host_->ShowCancel(false);
    } else if (outputKind_ == kCorvantineFlash) {
        result = BuildFlashMovie();
    } else {
        return 0;
    }
    // The output was written under a name of its own beside the output path: only a whole
    // output replaces what the user had there, and a failure leaves that file as it was.
    if (result && !workPath_.empty() &&
        files::RenameInPlace(workPath_, outputPath_, true) != ERROR_SUCCESS)
        result = 0;
    if (result)
        workPath_.clear();
    RemoveFile(workPath_);
    workPath_.clear();
    return result;
}

bool CCorvantineBuild::HasEnoughPictures()
{
    CorvantineFileTable& files = project_.GetFiles();
    if (files.GetCount() >= 2)
        return true;
    if (files.GetCount() != 1 || !files[0]->entry)
        return false;
    int pages = 0;
    return files[0]->entry->GetPageCount(&pages, 0) && pages > 1;
}

void CCorvantineBuild::StartProgress()
{
    host_->SetProgressRange(0, project_.GetFiles().GetCount() + 1);
    host_->SetProgressPos(1);
    host_->SetProgressText(BuildString(kIdsPreparing));
    host_->Pump();
}

void CCorvantineBuild::ShowPictureProgress(int index)
{
    host_->SetProgressPos(index + 2);
    host_->Pump();
}

void CCorvantineBuild::ShowPictureText(const std::string& path)
{
    char text[1024];
    std::snprintf(text, sizeof text, BuildString(kIdsAddingObject).c_str(), path.c_str());
    host_->SetProgressText(text);
}

int CCorvantineBuild::CreateWorkFile()
{
    RemoveFile(workPath_);
    workPath_.clear();
    const std::string folder = files::ParentPath(files::AbsolutePath(outputPath_));
    if (folder.empty() || files::CreateFolders(folder) != ERROR_SUCCESS)
        return -1;
    return files::CreateTempBeside(folder, FileNamePart(outputPath_), &workPath_);
}

// ---- Slide-show programs and screen savers

bool CCorvantineBuild::ComputeDisplayTime(std::int32_t* displayTime, std::int32_t* audioCode)
{
    const CorvantineShowSettings& show = project_.GetOptions().GetShowSettings();
    const std::int32_t threshold = (show.cacheSize + 1) * 50;
    const bool manual = show.autoAdvance == 0;
    std::int32_t code = 0;
    if (!manual && !show.audioFile.empty() && files::Exists(show.audioFile))
        code = show.audioMode + 1;
    std::int32_t time = 0;
    if (code == 3) {
        std::uint32_t length = 0;
        if (AudioTimeline::GetDuration(show.audioFile.c_str(), &length) != 0)
            length = 0;
        const int slides = CountSlides();
        const std::int32_t slideTime =
            slides > 0 ? static_cast<std::int32_t>((std::uint64_t(length) + slides / 2) / slides) : 0;
        if (slideTime > threshold) {
            time = slideTime;
        } else {
            if (host_->MessageBox(BuildString(kIdsAudioTooShort), MB_YESNO) != IDYES)
                return false;
            time = threshold + 500;
        }
    } else {
        time = show.delay * 1000;
        if (time <= threshold)
            time = threshold + 500;
    }
    if (displayTime)
        *displayTime = time;
    if (audioCode)
        *audioCode = code;
    return true;
}

int CCorvantineBuild::BuildSlideShowProgram()
{
    host_->StorePages(outputKind_);
    if (!HasEnoughPictures())
        return 0;
    StartProgress();

    const int fd = CreateWorkFile();
    if (fd < 0) {
        host_->MessageBox(BuildString(kIdsCreateFileFailed), MB_OK | MB_ICONERROR);
        return 0;
    }
    const BinaryResource* player = ReelPlayerBytes();
    const bool written = player && WriteAll(fd, player->data, player->size);
    // A program: whoever may read it may run it.
    ::fchmod(fd, 0755);
    ::close(fd);
    if (!written)
        return 0;
    PackageFile package;
    if (!package.Open(workPath_.c_str(), 1)) {
        package.Close();
        return 0;
    }
    const int result = FillPackage(package);
    package.Close();
    return result;
}

int CCorvantineBuild::FillPackage(PackageFile& package)
{
    const CorvantineShowSettings& show = project_.GetOptions().GetShowSettings();
    std::int32_t displayTime = 0;
    std::int32_t audioCode = 0;
    if (!ComputeDisplayTime(&displayTime, &audioCode))
        return 0;
    const bool manual = show.autoAdvance == 0;

    AudioPoll poll{host_};
    TempFile background;
    if (audioCode != 0) {
        TempFile target(NewTempFile("lumvex-album-"));
        const std::int32_t limit = audioCode == 2 ? CountSlides() * displayTime : -1;
        if (!target.empty() && ConvertAudio(show.audioFile.c_str(), target.c_str(), limit, audioCode != 2,
                                            audioCode == 2, &poll, AudioProgress) == 0)
            background.Adopt(target.Release());
        else
            audioCode = 0;
    }

    ReelGlobalProperties record;
    record.stretchSmall = show.stretchImages ? 1 : 0;
    record.stretchVideo = show.stretchVideo;
    record.hideControls = show.autoHide ? 1 : 0;
    record.repeat = show.repeat ? 1 : 0;
    record.order = show.direction;
    record.displayTime = displayTime;
    record.background = show.backgroundColor;
    record.transitionQuality = show.cacheSize;
    record.manualAdvance = manual ? 1 : 0;
    record.screenSaver = outputKind_ == kCorvantineScreenSaver ? 1 : 0;
    record.header = StyleOf(show.header);
    record.footer = StyleOf(show.footer);
    record.caption = StyleOf(show.caption);
    record.backgroundAudio = audioCode;
    const std::string recordBytes = FormatGlobalProperties(record);
    static const char kRecordName[] = "Global Properties";
    if (!package.AddItem(0, kRecordName, sizeof kRecordName, recordBytes.data(),
                         static_cast<std::int32_t>(recordBytes.size())))
        return 0;
    if (audioCode != 0) {
        const std::string name = FileNamePart(show.audioFile) + ".wma";
        if (!package.AddItemFromFile(1, name.c_str(), static_cast<std::int32_t>(name.size() + 1), background.c_str()))
            return 0;
    }

    int boxWidth = 0, boxHeight = 0;
    CorvantineMaxImageSize(show.outputSize, &boxWidth, &boxHeight);
    CorvantineFileTable& files = project_.GetFiles();
    for (std::int32_t i = 0; i < files.GetCount(); ++i) {
        ShowPictureProgress(i);
        if (host_->IsCancelled())
            return 0;
        CCorvantineFile& file = *files[i];
        const std::string path = file.entry ? file.entry->GetPath() : std::string();
        ShowPictureText(path);
        std::unique_ptr<Image> image = OpenSlideImage(file.entry);
        if (!image || image->GetPageCount() < 1)
            continue;
        const int pages = image->GetPageCount();
        for (int p = 0; p < pages; ++p)
            if (!AddSlide(package, file, *image, i, p, boxWidth, boxHeight, displayTime, manual))
                return 0;
    }
    return 1;
}

int CCorvantineBuild::AddSlide(PackageFile& package, CCorvantineFile& file, Image& image, int index, int page,
                               int boxWidth, int boxHeight, std::int32_t displayTime, bool manual)
{
    OwnedDib dib = DecodePage(image, page, boxWidth, boxHeight);
    if (!dib)
        return 0;
    TempFile jpeg(NewTempFile("lumvex-album-", ".jpg"));
    if (jpeg.empty() || !SaveJpeg(image.GetManager(), *dib, jpeg.path()))
        return 0;
    dib.reset();

    const CorvantineShowSettings& show = project_.GetOptions().GetShowSettings();
    const std::string header = show.header.show ? SlideText(file, show.header.text) : std::string();
    const std::string footer = show.footer.show ? SlideText(file, show.footer.text) : std::string();
    const std::string caption = SlideText(file, file.caption);
    const std::string name = FormatPictureName(file.transition, header, footer, caption);
    if (!package.AddItemFromFile(-1, name.data(), static_cast<std::int32_t>(name.size()), jpeg.c_str()))
        return 0;

    // The slide's own sound; a conversion that fails only leaves the slide silent.
    AudioPoll poll{host_};
    TempFile sound(NewTempFile("lumvex-album-"));
    std::string soundSource;
    std::string soundName;
    bool hasSound = false;
    const std::int32_t limit = manual ? -1 : displayTime;
    if (!sound.empty() && file.audioMode == 0 && !file.audioFile.empty()) {
        soundName = FileNamePart(file.audioFile);
        hasSound = ConvertAudio(file.audioFile.c_str(), sound.c_str(), limit, manual, false, &poll, AudioProgress) == 0;
    } else if (!sound.empty() && file.audioMode == 1 && image.HasAudio()) {
        soundName = FileNamePart(file.entry->GetPath());
        TempFile extracted(NewTempFile("lumvex-album-"));
        hasSound = !extracted.empty() && image.GetAudio(extracted.c_str()) &&
                   ConvertAudio(extracted.c_str(), sound.c_str(), limit, manual, false, &poll, AudioProgress) == 0;
    }
    static const char kAudioName[] = "Audio";
    const std::string flag = FormatInt(hasSound ? 1 : 0);
    if (!package.AddItem(-1, kAudioName, sizeof kAudioName, flag.data(), 4))
        return 0;
    if (hasSound) {
        char itemName[1024];
        std::snprintf(itemName, sizeof itemName, "%s_%d_%d.wma", soundName.c_str(), index, page);
        if (!package.AddItemFromFile(-1, itemName, static_cast<std::int32_t>(std::strlen(itemName) + 1),
                                     sound.c_str()))
            return 0;
    }
    return 1;
}

std::string CCorvantineBuild::SlideText(const CCorvantineFile& file, const std::string& text)
{
    if (text.empty() || !context_ || !file.entry)
        return text;
    return context_->GetFieldText(file.entry, text);
}

bool CCorvantineBuild::SaveJpeg(PlugInManager& manager, const Dib& dib, const std::string& path)
{
    const EncodeOptionsBlock options =
        LoadEncodeOptions(manager, kEncodeSettingsKey, kEncodeSettingsName, QORSTD_FORMAT_JPEG, HKEY_CURRENT_USER);
    return SaveDib(manager, &dib, QORSTD_FORMAT_JPEG, options.empty() ? nullptr : options.data(), path.c_str(),
                   nullptr, nullptr) == 0;
}

// ---- Flash movies

int CCorvantineBuild::BuildFlashMovie()
{
    host_->StorePages(outputKind_);
    if (!HasEnoughPictures())
        return 0;
    StartProgress();

    std::vector<FlashPicture> records;
    std::vector<std::unique_ptr<FlashImageTrans>> transitions;
    int result = 0;
    try {
        const std::string folder = files::ParentPath(files::AbsolutePath(outputPath_));
        files::CreateFolders(folder);
        CPathAnalyzer probe(AddBackslash(folder).c_str(), true);
        const int fd = CreateWorkFile();
        if (fd < 0)
            throw CPathAnalyzerException(CPathAnalyzer::kNotWritable);
        ::close(fd);
        const CorvantineFlashSettings& flash = project_.GetOptions().GetFlashSettings();
        FlashSlideShow show(flash.height, flash.width);
        show.SetBackgroundColor(flash.GetColor());
        show.SetDirection(flash.order);
        show.SetFrameRate(flash.frameRate);
        show.SetStretch(flash.stretch != 0);
        show.showButtons = flash.showButtons == 1;
        show.repeat = flash.loop == 1;
        show.manualAdvance = flash.manualAdvance == 1;

        CorvantineFileTable& files = project_.GetFiles();
        for (std::int32_t i = 0; i < files.GetCount(); ++i) {
            ShowPictureProgress(i);
            CCorvantineFile& file = *files[i];
            const std::string path = file.entry ? file.entry->GetPath() : std::string();
            ShowPictureText(path);
            host_->Pump();
            std::unique_ptr<Image> image = OpenSlideImage(file.entry);
            if (!image)
                throw FlashBuildErrorException(path);
            const int pages = image->GetPageCount();
            for (int p = 0; p < pages; ++p) {
                FlashPicture picture;
                try {
                    PrepareFlashPicture(&picture, image.get(), p, show);
                } catch (...) {
                    RemoveFile(picture.path);
                    throw;
                }
                picture.transitionKind = file.transition;
                records.push_back(picture);
                if (!picture.IsValid())
                    throw FlashBuildErrorException(path);
                probe.HasFreeSpace(static_cast<std::uint64_t>(FileSizeOf(picture.path.c_str())));
            }
        }
        for (FlashPicture& picture : records) {
            std::unique_ptr<FlashImageTrans> transition = CreateFlashTransition(picture.transitionKind);
            if (transition)
                transition->SetTimes(flash.transitionTime, flash.displayTime);
            show.AddSlide(picture, transition.get());
            transitions.push_back(std::move(transition));
        }
        // A movie the writer could not write whole is no movie.
        result = show.Write(workPath_) ? 1 : 0;
    } catch (const FlashBuildErrorException& error) {
        host_->MessageBox("Flash Build Error: " + error.GetText() + " is invalid.", MB_OK);
        result = 0;
    } catch (const CPathAnalyzerException& error) {
        host_->ReportPathError(error.GetCode());
        result = 0;
    } catch (const std::exception&) {
        host_->ReportPathError(-1);
        result = 0;
    }
    for (const FlashPicture& picture : records)
        RemoveFile(picture.path);
    return result;
}

void CCorvantineBuild::PrepareFlashPicture(FlashPicture* picture, Image* image, int page, FlashSlideShow& show)
{
    const std::string source = image && image->GetSourceName() ? image->GetSourceName() : "";
    OwnedDib dib = image ? DecodePage(*image, page, 0, 0) : OwnedDib();
    if (!dib)
        throw FlashBuildErrorException(source);
    int width = 0, height = 0;
    if (!show.FitPictureSize(std::abs(int(dib->GetWidth())), std::abs(int(dib->GetHeight())), &width, &height))
        throw FlashBuildErrorException(source);
    Dib* resampled = nullptr;
    if (ResampleDib(dib.get(), &resampled, width, height, 5, nullptr, nullptr) != kResampleDone || !resampled)
        throw FlashBuildErrorException(source);
    dib.reset(resampled);

    // Made exclusively with its ".jpg" name, so that no other program can take the name first.
    const std::string jpeg = NewTempFile("PDF", ".jpg");
    if (jpeg.empty())
        throw FlashBuildErrorException(files::TempFolder());
    picture->path = jpeg;
    if (!SaveJpeg(image->GetManager(), *dib, jpeg))
        throw FlashBuildErrorException(jpeg);
    dib.reset();

    Image written(image->GetManager(), jpeg.c_str());
    picture->width = static_cast<std::uint16_t>(written.GetDisplayWidth(0));
    picture->height = static_cast<std::uint16_t>(written.GetDisplayHeight(0));
    const std::int64_t length = FileSizeOf(jpeg.c_str());
    if (length <= 0)
        throw FlashBuildErrorException(jpeg);
    picture->length = static_cast<std::uint32_t>(length);
}

// ---- Counting and estimating

int CCorvantineBuild::CountSlides()
{
    int count = 0;
    CorvantineFileTable& files = project_.GetFiles();
    for (std::int32_t i = 0; i < files.GetCount(); ++i) {
        const DirEntryRefCountPtr& entry = files[i]->entry;
        if (!entry || !entry->IsImage())
            continue;
        std::unique_ptr<Image> image(entry->GetImage(true));
        if (image && image->GetFormatCode() != 0)
            count += image->GetPageCount();
    }
    return count;
}

std::uint64_t CCorvantineBuild::EstimateOutputSize()
{
    const BinaryResource* player = ReelPlayerBytes();
    std::uint64_t size = player ? player->size : 0;
    int boxWidth = 0, boxHeight = 0;
    CorvantineMaxImageSize(project_.GetOptions().GetShowSettings().outputSize, &boxWidth, &boxHeight);
    CorvantineFileTable& files = project_.GetFiles();
    for (std::int32_t i = 0; i < files.GetCount(); ++i) {
        const DirEntryRefCountPtr& entry = files[i]->entry;
        if (!entry || !entry->IsImage())
            continue;
        std::unique_ptr<Image> image(entry->GetImage(true));
        if (!image || image->GetFormatCode() == 0)
            continue;
        image->LoadAllPageInfo();
        for (int p = 0; p < image->GetPageCount(); ++p) {
            std::int64_t w = image->GetDisplayWidth(p);
            std::int64_t h = image->GetDisplayHeight(p);
            if ((boxWidth || boxHeight) && h > 0 && (w > boxWidth || h > boxHeight)) {
                const double r = double(w) / double(h);
                const std::int64_t firstHeight = static_cast<std::int64_t>(boxWidth / r);
                if (boxHeight < firstHeight) {
                    w = static_cast<std::int64_t>(r * boxHeight);
                    h = boxHeight;
                } else {
                    w = boxWidth;
                    h = firstHeight;
                }
            }
            size += static_cast<std::uint64_t>(w * h / 6);
        }
    }
    return size + EstimateAudioSize();
}

std::uint64_t CCorvantineBuild::EstimateAudioSize()
{
    const CorvantineShowSettings& show = project_.GetOptions().GetShowSettings();
    const int code = !show.audioFile.empty() && files::Exists(show.audioFile) ? show.audioMode + 1 : 0;
    std::int64_t displayTime = std::int64_t(show.delay) * 1000;
    std::uint64_t estimate = 0;
    if (code != 0) {
        std::uint32_t length = 0;
        if (AudioTimeline::GetDuration(show.audioFile.c_str(), &length) != 0)
            length = 0;
        std::int64_t kept = length;
        if (code == 2)
            kept = std::min<std::int64_t>(kept, std::int64_t(CountSlides()) * displayTime);
        estimate = static_cast<std::uint64_t>(std::floor(kept * 0.001 * kWmaBytesPerSecond + 0.5));
        if (code != 3 && displayTime <= (25 + 1) * 50)
            displayTime = 1800;
    }
    CorvantineFileTable& files = project_.GetFiles();
    for (std::int32_t i = 0; i < files.GetCount(); ++i) {
        const CCorvantineFile& file = *files[i];
        if (!file.entry)
            continue;
        const bool own = file.audioMode == 0 && !file.audioFile.empty();
        std::unique_ptr<Image> image(file.entry->IsImage() ? file.entry->GetImage(true) : nullptr);
        const bool carried = file.audioMode == 1 && image && image->HasAudio();
        if (!own && !carried)
            continue;
        int pages = image ? image->GetPageCount() : 0;
        if (pages < 1)
            file.entry->GetPageCount(&pages, 0);
        estimate += static_cast<std::uint64_t>(std::max(pages, 0) *
                                               (displayTime * 0.001 * kWmaBytesPerSecond + 0.5));
    }
    return estimate;
}
