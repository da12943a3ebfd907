// The three builds of the PDF wizard: each picture page decoded at full size, saved as a
// temporary JPEG file and handed to a document, which copies the JPEG data unchanged.
#include "creators/album/PathAnalyzer.h"
#include "creators/pdf/wizard/PDFPages.h"
#include "creators/pdf/wizard/PDFWizardResources.h"
#include "imaging/Dib.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "plugins/host/Image.h"
#include "writing/EncodeOptions.h"
#include "writing/ImageWriter.h"

#include <QApplication>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

constexpr DWORD kJpegFormat = 0x0047504A;
constexpr DWORD kTiffFormat = 0x46464954;
constexpr int kRowsPerStep = 100;

// A new, empty file of its own name made from the pattern's trailing "XXXXXX" and suffix;
// "" when none can be made. It gets the permissions a plainly created file would.
std::string MakeUniqueFile(std::string pattern, int suffixLength)
{
    const int fd = mkstemps(pattern.data(), suffixLength);
    if (fd < 0)
        return {};
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) {
        // Keeps the private mode of the new file; it is still the user's own.
    }
    close(fd);
    return pattern;
}

// Takes the decoded page as a Dib of its own, whatever form the decoder left it in.
Dib* TakePageAsDib(Image& image)
{
    if (Dib* taken = image.TakePageDib(-1))
        return taken;
    // The page's own pixels change hands: a copy would hold the page twice.
    HBITMAP bitmap = image.TakePageBitmap(-1);
    if (!bitmap)
        return nullptr;
    auto* dib = new Dib;
    if (!dib->FromBitmapShared(bitmap, true)) {
        DeleteDib(dib);
        DeleteObject(bitmap);
        return nullptr;
    }
    return dib;
}

} // namespace

struct PDFWizard::Run {
    // Every picture page made so far; their JPEG files go at the end.
    std::vector<PDFImageRecord> records;
    // Build 2: the documents this run put in place, which a failure takes away again.
    std::vector<std::string> written;
    // Builds 0 and 1: the document being written beside the output, renamed over it when whole.
    std::string pendingOutput;
    std::unique_ptr<CPathAnalyzer> probe;
};

bool PDFWizard::Build()
{
    switch (choice_) {
    case kSlideShow:
        return BuildSlideShow();
    case kAllInOne:
        return BuildCombined();
    case kOnePerPicture:
        return BuildEachPicture();
    default:
        return false;
    }
}

bool PDFWizard::AcceptsJob()
{
    const std::int32_t count = pictures_.GetCount();
    if (count >= 2)
        return true;
    if (count != 1 || !pictures_[0] || !pictures_[0]->entry)
        return false;
    int pages = 0;
    return pictures_[0]->entry->GetPageCount(&pages, kLoadCatalogueThenSource) && pages >= 1;
}

void PDFWizard::StartProgress()
{
    build_->SetProgressRange(pictures_.GetCount() + 1);
    build_->SetProgress(1);
}

int PDFWizard::MapTransition(int transition)
{
    switch (transition) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 5;
    case 3:
        return 4;
    case 8:
        return 3;
    case -2: {
        // Split, Blinds, Box, Wipe or Dissolve.
        return 1 + random_.rand() % 5;
    }
    default:
        return 7;
    }
}

std::string PDFWizard::MakePdfName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name + ".pdf";
}

std::vector<std::string> PDFWizard::OutputNames(const std::string& folder, const std::string& picture, int pages,
                                                std::vector<std::string>& taken)
{
    std::vector<std::string> names;
    const std::string plain = MakePdfName(picture);
    const std::string stem = plain.substr(0, plain.size() - 4);
    for (int p = 0; p < pages; ++p) {
        const std::string base = pages >= 2 ? stem + "_" + std::to_string(p + 1) : stem;
        // Two pictures of one name from different folders would write one file; the later
        // one gets a number of its own instead of replacing the earlier one.
        std::string name = folder + base + ".pdf";
        for (int n = 2; std::find(taken.begin(), taken.end(), name) != taken.end(); ++n)
            name = folder + base + "_" + std::to_string(n) + ".pdf";
        taken.push_back(name);
        names.push_back(name);
    }
    return names;
}

bool PDFWizard::OutputFilesExist(const std::string& folder)
{
    PlugInManager* manager = Manager();
    std::vector<std::string> taken;
    for (std::int32_t i = 0; i < pictures_.GetCount(); ++i) {
        if (!pictures_[i] || !pictures_[i]->entry || !manager)
            continue;
        const std::string path = pictures_[i]->entry->GetPath();
        if (!IsStillImageFile(*manager, path.c_str()))
            continue;
        Image image(*manager, path.c_str());
        if (image.GetFormatCode() == 0)
            throw PDFBuildException(path);
        for (const std::string& name : OutputNames(folder, path, image.GetPageCount(), taken))
            if (files::Exists(name))
                return true;
    }
    return false;
}

PDFImageRecord PDFWizard::MakeJpegRecord(Image& image, int page)
{
    const char* source = image.GetSourceName();
    const std::string sourceName = source ? source : "";
    image.SetCurrentPage(page);
    DecodeOptions options;
    int decoded = 0;
    if (image.GetFormatCode() == kTiffFormat) {
        // Band by band, one step per started block of rows.
        if (image.StartDecode(options)) {
            const LONG height = image.GetPageHeight(page);
            for (LONG rows = 0; rows < height; rows += kRowsPerStep)
                image.DecodeStep(kRowsPerStep, nullptr);
            // The last step stores a finished page itself and lets the renderer go.
            decoded = image.HasRenderer() ? image.TakeRenderedPage(false) : (image.IsPageReady(page) ? 1 : 0);
        }
    } else {
        decoded = image.Decode(options);
    }
    if (decoded <= 0)
        throw PDFBuildException(sourceName);
    std::unique_ptr<Dib, void (*)(Dib*)> dib(TakePageAsDib(image), &DeleteDib);
    image.Reset(false);
    if (!dib)
        throw PDFBuildException(sourceName);

    // Made exclusively under its final name: no other file can take the name meanwhile.
    const std::string jpeg =
        MakeUniqueFile(shell::GetSpecialFolder(shell::SpecialFolder::Temp) + "/PDFXXXXXX.jpg", 4);
    if (jpeg.empty())
        throw PDFBuildException(shell::GetSpecialFolder(shell::SpecialFolder::Temp));
    PlugInManager& manager = image.GetManager();
    const EncodeOptionsBlock settings =
        LoadEncodeOptions(manager, "", "ExportEncodeSettings", kJpegFormat, HKEY_CURRENT_USER);
    if (SaveDib(manager, dib.get(), kJpegFormat, settings.empty() ? nullptr : settings.data(), jpeg.c_str(), nullptr,
                nullptr) != 0) {
        std::remove(jpeg.c_str());
        throw PDFBuildException(jpeg);
    }
    const bool grey = dib->IsGrey();
    dib.reset(); // one decoded page at a time: the pixels go as soon as they are encoded

    PDFImageRecord record;
    record.jpegPath = jpeg;
    Image written(manager, jpeg.c_str());
    record.width = written.GetDisplayWidth(-1);
    record.height = written.GetDisplayHeight(-1);
    const std::int64_t size = FileSizeOf(jpeg.c_str());
    if (size <= 0 || record.width <= 0 || record.height <= 0) {
        std::remove(jpeg.c_str());
        throw PDFBuildException(jpeg);
    }
    record.bitsPerComponent = 8;
    record.colorKind = grey ? 1 : 0;
    record.dataLength = static_cast<int>(size);
    record.transitionStyle = 0;
    record.transitionTime = 2;
    record.displayDuration = 2;
    return record;
}

void PDFWizard::AddPicturePages(Run& run, int index, const std::function<void(PDFImageRecord&, int page)>& each)
{
    build_->SetProgress(index + 1);
    PumpMessages();
    const DirEntryRefCountPtr& entry = pictures_[index]->entry;
    const std::string path = entry ? entry->GetPath() : std::string();
    char status[4096];
    std::snprintf(status, sizeof(status), PDFWizardString(IDS_PDF_ADDING).c_str(), path.c_str());
    build_->SetStatus(status);
    if (!entry || !entry->IsImage() || entry->HasDecoderFlag4() || entry->HasDecoderFlag8())
        throw PDFBuildException(path);
    std::unique_ptr<Image> image(entry->GetImage(true));
    if (!image || image->GetFormatCode() == 0)
        throw PDFBuildException(path);
    const int pages = image->GetPageCount();
    for (int p = 0; p < pages; ++p) {
        run.records.push_back(MakeJpegRecord(*image, p));
        PDFImageRecord& record = run.records.back();
        run.probe->HasFreeSpace(static_cast<std::uint64_t>(FileSizeOf(record.jpegPath.c_str())));
        each(record, p);
    }
}

namespace {

// The document goes to a new file beside the output and takes the output's name only when
// whole, so a failed build leaves whatever file had the name as it was.
void WriteDocument(PDFPictureDocument& document, const std::string& path, std::string* pending)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    *pending = MakeUniqueFile(folder + ".PDFXXXXXX.pdf", 4);
    if (pending->empty())
        throw CPathAnalyzerException(CPathAnalyzer::kNotWritable);
    if (!document.Export(*pending))
        throw CPathAnalyzerException(CPathAnalyzer::kNotWritable);
    if (std::rename(pending->c_str(), path.c_str()) != 0)
        throw CPathAnalyzerException(CPathAnalyzer::kNotWritable);
    pending->clear();
}

} // namespace

bool PDFWizard::RunGuarded(Run& run, PDFPictureDocument& document, const std::function<void()>& body)
{
    bool ok = false;
    building_ = true;
    try {
        body();
        ok = true;
    } catch (const PDFBuildException& failure) {
        const QByteArray caption = QApplication::applicationDisplayName().toUtf8();
        ::MessageBox(WindowHandle(this), PDFBuildErrorMessage(failure.Text()).c_str(),
                     caption.isEmpty() ? nullptr : caption.constData(), MB_OK);
    } catch (const CPathAnalyzerException& failure) {
        ReportPathError(failure.GetCode());
    } catch (const std::exception&) {
        ReportPathError(-1);
    }
    Finish(run, ok, document);
    building_ = false;
    return ok;
}

void PDFWizard::Finish(Run& run, bool ok, PDFPictureDocument& document)
{
    if (!run.pendingOutput.empty())
        std::remove(run.pendingOutput.c_str());
    if (!ok)
        for (const std::string& file : run.written)
            std::remove(file.c_str());
    for (const PDFImageRecord& record : run.records)
        std::remove(record.jpegPath.c_str());
    document.ClearImages();
    document.Clear();
    build_->SetProgress(pictures_.GetCount() + 2);
}

bool PDFWizard::BuildSlideShow()
{
    transition_->StoreOptions(*options_);
    outputPath_ = transition_->outputPath;
    if (!AcceptsJob())
        return false;
    StartProgress();
    slideShow_.manualAdvance = options_->manual;
    slideShow_.loop = options_->repeat;
    slideShow_.red = options_->backgroundColor & 0xFF;
    slideShow_.green = (options_->backgroundColor >> 8) & 0xFF;
    slideShow_.blue = (options_->backgroundColor >> 16) & 0xFF;
    slideShow_.SetOrder(options_->direction);
    Run run;
    return RunGuarded(run, slideShow_, [&] {
        run.probe = std::make_unique<CPathAnalyzer>(outputPath_.c_str(), true);
        const std::int32_t count = pictures_.GetCount();
        for (std::int32_t i = 0; i < count; ++i) {
            // A page carries the transition that leads into it; the first takes the last
            // picture's, for a show that loops.
            const CCorvantineFile* from = pictures_[i == 0 ? count - 1 : i - 1];
            AddPicturePages(run, i, [&](PDFImageRecord& record, int) {
                record.transitionStyle = MapTransition(from ? from->transition : -1);
                record.transitionTime = options_->transitionTime;
                record.displayDuration = options_->delay;
            });
        }
        for (const PDFImageRecord& record : run.records)
            slideShow_.AddImage(record);
        WriteDocument(slideShow_, outputPath_, &run.pendingOutput);
    });
}

bool PDFWizard::BuildCombined()
{
    convert_->StoreOptions(*options_);
    outputPath_ = convert_->name;
    if (!AcceptsJob())
        return false;
    StartProgress();
    PumpMessages();
    imageExport_.fullScreen = options_->fullScreen;
    Run run;
    return RunGuarded(run, imageExport_, [&] {
        run.probe = std::make_unique<CPathAnalyzer>(outputPath_.c_str(), true);
        for (std::int32_t i = 0; i < pictures_.GetCount(); ++i)
            AddPicturePages(run, i, [&](PDFImageRecord& record, int) { imageExport_.AddImage(record); });
        WriteDocument(imageExport_, outputPath_, &run.pendingOutput);
    });
}

bool PDFWizard::BuildEachPicture()
{
    convert_->StoreOptions(*options_);
    if (!AcceptsJob())
        return false;
    StartProgress();
    imageExport_.fullScreen = options_->fullScreen;
    const std::string folder = AddBackslash(options_->folderPath);
    Run run;
    std::vector<std::string> taken;
    return RunGuarded(run, imageExport_, [&] {
        run.probe = std::make_unique<CPathAnalyzer>(folder.c_str(), true);
        for (std::int32_t i = 0; i < pictures_.GetCount(); ++i) {
            std::vector<std::string> names;
            AddPicturePages(run, i, [&](PDFImageRecord& record, int page) {
                if (names.empty()) {
                    std::unique_ptr<Image> image(pictures_[i]->entry->GetImage(true));
                    names = OutputNames(folder, pictures_[i]->entry->GetPath(), image ? image->GetPageCount() : 1,
                                        taken);
                }
                const std::string& output = names[std::min<std::size_t>(page, names.size() - 1)];
                imageExport_.AddImage(record);
                WriteDocument(imageExport_, output, &run.pendingOutput);
                run.written.push_back(output);
                imageExport_.ClearImages();
            });
        }
    });
}
