#include "writing/SaveAs.h"

#include "core/OptionsPanes.h"
#include "core/PathUtils.h"
#include "core/ProgressDialog.h"
#include "imaging/Geometry.h"
#include "platform/files/Paths.h"
#include "platform/print/JpegPage.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "writing/BatchOutput.h"
#include "writing/ImageWriter.h"
#include "writing/PictureFiles.h"
#include "writing/WriterSupport.h"

#include <QApplication>
#include <QCursor>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

void SaveAsRequest::Init()
{
    instance = nullptr;
    owner = nullptr;
    image = nullptr;
    dib = nullptr;
    dibSource = nullptr;
    page = 0;
    metadata = nullptr;
    embedded = nullptr;
    audioFile = nullptr;
    embedProfile = 1;
    profileFile = nullptr;
    profileText = nullptr;
    crop = nullptr;
    format = 0;
    sourcePath = nullptr;
    initialFolder = nullptr;
    path.clear();
    optionsKey = nullptr;
    optionsPrefix = nullptr;
    optionsBlock.clear();
    help = nullptr;
    title = nullptr;
    deep = 1;
    runWrite = nullptr;
}

namespace {

bool HasText(const char* text)
{
    return text && *text;
}

// The working state of one run.
class SaveAsRun {
public:
    SaveAsRun(PlugInManager& manager, SaveAsRequest& request) : manager_(manager), request_(request) {}
    ~SaveAsRun() { progress_.Close(); }

    bool ShowDialog();
    bool ConfirmLosses();
    bool PrepareSource();
    bool WriteSavedImage();

private:
    std::string Text(UINT id) const { return WriterString(request_.instance, id); }
    // The text of a format with one %s.
    std::string Formatted(UINT id, const std::string& value) const;
    int Ask(UINT textId, UINT captionId, UINT type) const;
    bool PrepareFromImage();
    void PrepareFromDib();
    void CropPicture();
    // 0, or the first page's failure (a writer result; -4 when a page cannot be decoded).
    int WritePages(ImageWriter& writer, bool multiPage);
    void TellWriteFailed(int result, const ImageWriter& writer) const;
    // The progress function of the writing: none while it runs on another thread.
    decltype(&ProgressDialog::ProgressCallback) Callback() const
    {
        return quiet_ ? nullptr : &ProgressDialog::ProgressCallback;
    }
    void* Context() { return quiet_ ? nullptr : &progress_; }

    PlugInManager& manager_;
    SaveAsRequest& request_;
    std::string fileTitle_;
    DWORD formatFlags_ = 0;
    bool hasAudio_ = false;
    ProgressDialog progress_;
    std::unique_ptr<Metadata> ownedMetadata_;
    std::unique_ptr<EmbeddedDataList> ownedEmbedded_;
    Metadata* metadata_ = nullptr;
    EmbeddedDataList* embedded_ = nullptr;
    TempFile audioTemp_;
    const char* audioPath_ = nullptr;
    const char* profilePath_ = nullptr;
    DWORD recordFlags_ = 0;
    DecodedPage picture_;
    std::unique_ptr<Image> otherPages_;
    bool quiet_ = false;
};

std::string SaveAsRun::Formatted(UINT id, const std::string& value) const
{
    const std::string format = Text(id);
    std::string text(format.size() + value.size() + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), value.c_str());
    text.resize(std::strlen(text.c_str()));
    return text;
}

int SaveAsRun::Ask(UINT textId, UINT captionId, UINT type) const
{
    return MessageBox(request_.owner, Text(textId).c_str(), Text(captionId).c_str(), type);
}

bool SaveAsRun::ShowDialog()
{
    request_.optionsBlock.clear();
    if (request_.format && !manager_.FindEncoderByFormat(request_.format, nullptr))
        request_.format = 0;
    if (!request_.format) {
        const DWORD imageFormat = request_.image ? request_.image->GetFormatCode() : 0;
        request_.format =
            imageFormat && manager_.FindEncoderByFormat(imageFormat, nullptr) ? imageFormat : QORSTD_FORMAT_JPEG;
    }
    std::string extension;
    if (!request_.path.empty() && manager_.GetEncoderExtension(request_.format, &extension)) {
        std::vector<char> changed(request_.path.size() + extension.size() + 2);
        if (ChangeExtension(request_.path.c_str(), extension.c_str(), changed.data()))
            request_.path = changed.data();
    }
    if (!ShowSaveDialog(manager_, request_, &fileTitle_))
        return false;
    files::FileFacts facts;
    if (files::GetFileFacts(request_.path, &facts) == ERROR_SUCCESS && facts.readOnly) {
        Ask(3418, 3412, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

bool SaveAsRun::ConfirmLosses()
{
    int index = -1;
    IE_PlugIn* encoder = manager_.FindEncoderByFormat(request_.format, &index);
    int count = 0;
    const IEP_FormatInfoS* formats = encoder ? encoder->GetFormats(&count) : nullptr;
    formatFlags_ = formats && index >= 0 && index < count ? formats[index].flags : 0;
    hasAudio_ = (request_.image && request_.image->HasAudio()) || HasText(request_.audioFile);
    if (hasAudio_ && !(formatFlags_ & LVX_IEP_KEEPS_AUDIO) && Ask(3414, 3412, MB_OKCANCEL) != IDOK)
        return false;
    const bool profile = (request_.image && request_.image->HasColorProfile()) ||
                         (HasText(request_.profileFile) && request_.embedProfile);
    if (profile && !(formatFlags_ & LVX_IEP_KEEPS_PROFILE) && Ask(3420, 3412, MB_OKCANCEL) != IDOK)
        return false;
    if (request_.optionsBlock.empty())
        request_.optionsBlock = SaveAsStartingOptions(manager_, request_);
    return true;
}

bool SaveAsRun::PrepareSource()
{
    progress_.Create(request_.instance, request_.owner, 500, 0, false);
    progress_.SetTitle(Formatted(3415, fileTitle_).c_str());
    if (request_.image) {
        if (!PrepareFromImage())
            return false;
    } else {
        PrepareFromDib();
    }
    // The caller's dib goes with whatever profile the caller names; a picture of an image only
    // with a profile its format keeps.
    const bool profileKept = !request_.image || (formatFlags_ & LVX_IEP_KEEPS_PROFILE);
    if (HasText(request_.profileFile) && request_.embedProfile && profileKept) {
        profilePath_ = request_.profileFile;
        recordFlags_ |= kEncodeHasProfile;
    }
    CropPicture();
    return true;
}

// The request's page decoded again from the image's source, by an image of this run's own:
// the caller's image and the pictures it shows are left as they are.
bool SaveAsRun::PrepareFromImage()
{
    const char* source = request_.image->GetSourceName();
    if (!HasText(source))
        return false;
    progress_.SetMessage((Text(3413) + " " + std::string(files::FileName(source))).c_str());
    Image page(manager_, source);
    if (page.SetCurrentPage(request_.page) != 0)
        return false;
    if (page.IsPageDeep(request_.page))
        progress_.Show();
    DecodeOptions options;
    options.targetDepth = request_.deep ? 64 : 24;
    options.decoderRequest = request_.deep ? 1 : 0;
    options.progress = &ProgressDialog::ProgressCallback;
    options.progressContext = &progress_;
    if (!page.Decode(options))
        return false;
    if (Dib* dib = page.TakePageDib(-1)) {
        picture_.Adopt(dib);
    } else if (HBITMAP bitmap = page.TakePageBitmap(-1)) {
        DibPtr copy(new Dib);
        if (copy->FromBitmap(bitmap))
            picture_.Adopt(copy.release());
        DeleteObject(bitmap);
    } else {
        return false;
    }
    metadata_ = request_.metadata;
    if (!metadata_)
        ownedMetadata_.reset(metadata_ = page.TakePageMetadata(-1));
    embedded_ = request_.embedded;
    if (!embedded_)
        ownedEmbedded_.reset(embedded_ = page.TakePageEmbeddedData(-1));
    if (hasAudio_ && (formatFlags_ & LVX_IEP_KEEPS_AUDIO)) {
        if (HasText(request_.audioFile)) {
            audioPath_ = request_.audioFile;
        } else if (audioTemp_.Create() && page.GetAudio(audioTemp_.Path())) {
            audioPath_ = audioTemp_.Path();
        } else {
            audioTemp_.Remove();
        }
        if (audioPath_)
            recordFlags_ |= kEncodeHasAudio;
    }
    otherPages_ = std::make_unique<Image>(manager_, source);
    return true;
}

void SaveAsRun::PrepareFromDib()
{
    metadata_ = request_.metadata;
    embedded_ = request_.embedded;
    Dib* dib = request_.dibSource ? request_.dibSource() : request_.dib;
    picture_.Borrow(dib);
    if (dib && (dib->GetPixelFormat() == PF_RGB48 || dib->GetPixelFormat() == PF_GREY16))
        progress_.Show();
    if (HasText(request_.audioFile)) {
        audioPath_ = request_.audioFile;
        recordFlags_ |= kEncodeHasAudio;
    }
    if (HasText(request_.sourcePath))
        otherPages_ = std::make_unique<Image>(manager_, request_.sourcePath);
}

// A cut that fails keeps the whole picture.
void SaveAsRun::CropPicture()
{
    if (!request_.crop || !picture_.Get())
        return;
    if (Dib* cut = CropDib(picture_.Get(), *request_.crop, &ProgressDialog::ProgressCallback, &progress_))
        picture_.Adopt(cut);
}

bool SaveAsRun::WriteSavedImage()
{
    if (!picture_.Get()) {
        progress_.Hide();
        Ask(3411, 3410, MB_OK);
        return false;
    }
    progress_.SetMessage(Formatted(3416, fileTitle_).c_str());
    ImageWriter writer(manager_);
    int opened = 0;
    int written = 0;
    int closed = 0;
    auto write = [&] {
        // The user chose the name, and agreed to replace a file of it: nothing of that file is
        // kept, whether or not it could be read.
        opened = writer.OpenReplacing(request_.format, request_.path.c_str());
        if (opened != 0)
            return;
        written = WritePages(writer, writer.GetEncoder()->IsMultiPageFormat(writer.GetFormatIndex()));
        if (written == 0)
            closed = writer.Close(Callback(), Context(), false);
    };
    if (request_.runWrite) {
        // The dialog belongs to this thread; the writing reports to nobody while elsewhere.
        progress_.Hide();
        quiet_ = true;
        request_.runWrite(write);
        quiet_ = false;
    } else {
        write();
    }
    if (opened != 0) {
        progress_.Hide();
        TellWriteFailed(opened, writer);
        return false;
    }
    ownedMetadata_.reset();
    ownedEmbedded_.reset();
    metadata_ = nullptr;
    embedded_ = nullptr;
    audioTemp_.Remove();
    picture_.Release();
    otherPages_.reset();
    if (written != 0) {
        // Told while the writer still knows its encoder, whose text a refusal has.
        progress_.Hide();
        if (!progress_.IsCancelled())
            TellWriteFailed(written, writer);
        writer.Abort();
        return false;
    }
    progress_.Hide();
    if (closed == 0)
        return true;
    if (!progress_.IsCancelled())
        TellWriteFailed(closed, writer);
    return false;
}

// The file cannot be made, and why: an existing file of the name then stays as it was and the
// user learns the reason.
void SaveAsRun::TellWriteFailed(int result, const ImageWriter& writer) const
{
    std::string reason;
    GetWriteErrorText(result, writer, &reason);
    const std::string text = reason.empty() ? Text(3408) : Text(3408) + "\n" + reason;
    MessageBox(request_.owner, text.c_str(), Text(3410).c_str(), MB_OK | MB_ICONWARNING);
}

// Every page of the source into a format that holds several (the request's page from the
// prepared picture, the others decoded afresh); into any other format the request's page alone.
int SaveAsRun::WritePages(ImageWriter& writer, bool multiPage)
{
    const int count = multiPage && otherPages_ ? otherPages_->GetPageCount() : 1;
    if (count < 1)
        return -4;
    for (int i = 0; i < count; ++i) {
        if (!quiet_)
            progress_.SetSubRange(i, i + 1, count);
        DecodedPage other;
        const Dib* dib = picture_.Get();
        if (multiPage && i != request_.page && otherPages_) {
            if (otherPages_->SetCurrentPage(i) != 0 || !other.Decode(*otherPages_, true, Callback(), Context()))
                return -4;
            dib = other.Get();
        }
        EncodeImageRecord record{};
        record.header = dib->header;
        record.bits = dib->bits;
        record.pixelFormat = dib->GetPixelFormat();
        if (i == 0) {
            record.flags = recordFlags_;
            record.audioPath = audioPath_;
            record.profilePath = profilePath_;
        }
        // The prepared metadata is the saved page's; every other page keeps its own. Pixels the
        // decoder turned upright say orientation 1.
        UprightMetadata upright;
        EmbeddedDataList* embedded = embedded_;
        if (dib != picture_.Get()) {
            record.metadata = upright.Link(*otherPages_, i);
            embedded = otherPages_->GetPageEmbeddedData(i);
        } else {
            record.metadata =
                upright.Link(metadata_, otherPages_ && PageDecodedUpright(*otherPages_, request_.page));
        }
        record.embeddedData = embedded ? embedded->LinkItems() : nullptr;
        if (record.embeddedData)
            record.flags |= kEncodeHasEmbeddedData;
        const void* options = request_.optionsBlock.empty() ? nullptr : request_.optionsBlock.data();
        const int rc = writer.WritePage(i, 1, &record, options, Callback(), Context());
        other.Release();
        if (otherPages_ && dib != picture_.Get())
            otherPages_->Reset(false);
        if (rc != 0)
            return rc;
    }
    return 0;
}

// A JPEG saved again as JPEG loses no more than the user chose when it was written: the
// encoder's own default would blur a finer file, or swell a coarser one. The block keeps its
// quality where the source's tables tell none.
void KeepSourceJpegQuality(EncodeOptionsBlock* block, const char* source)
{
    if (block->size() != sizeof(QorStdJpegParams) || !HasText(source))
        return;
    const int quality = EstimateJpegFileQuality(source);
    if (quality <= 0)
        return;
    QorStdJpegParams params;
    std::memcpy(&params, block->data(), sizeof(params));
    params.quality = quality;
    std::memcpy(block->data(), &params, sizeof(params));
}

} // namespace

EncodeOptionsBlock SaveAsStartingOptions(PlugInManager& manager, const SaveAsRequest& request)
{
    EncodeOptionsBlock block =
        LoadStoredEncodeOptions(manager, request.optionsKey, request.optionsPrefix, request.format, HKEY_CURRENT_USER);
    if (!block.empty())
        return block;
    block = GetDefaultEncodeOptions(manager, request.format);
    if (request.format == QORSTD_FORMAT_JPEG)
        KeepSourceJpegQuality(&block, request.image ? request.image->GetSourceName() : request.sourcePath);
    return block;
}

int RunSaveAs(PlugInManager& manager, SaveAsRequest& request)
{
    SaveAsRun run(manager, request);
    if (!run.ShowDialog())
        return 0;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const bool saved = run.ConfirmLosses() && run.PrepareSource() && run.WriteSavedImage();
    QApplication::restoreOverrideCursor();
    return saved ? 1 : 0;
}

int SaveClipboardImageAs(PlugInManager& manager, HINSTANCE instance, HWND owner, const char* optionsKey,
                         SaveAsHelpFunction help, const char* initialName, std::string* savedPath)
{
    DibPtr picture(PasteDibFromClipboard());
    if (!picture)
        return 0;
    const std::string title = WriterString(instance, 644);
    CFileOperationOptions options(optionsKey);
    SaveAsRequest request;
    request.instance = instance;
    request.owner = owner;
    request.dib = picture.get();
    request.optionsKey = optionsKey;
    request.optionsPrefix = "ClipboardSaveOptions";
    request.help = help;
    request.title = title.c_str();
    request.format = static_cast<DWORD>(options.saveClipFormatID);
    if (initialName)
        request.path = initialName;
    const int saved = RunSaveAs(manager, request);
    if (saved == 1) {
        options.saveClipFormatID = static_cast<int>(request.format);
        if (savedPath)
            *savedPath = request.path;
    }
    request.Free();
    return saved;
}
