#include "writing/WriterSupport.h"

#include "core/RegKey.h"
#include "platform/files/Paths.h"
#include "plugins/host/Image.h"
#include "plugins/host/ImageSource.h"
#include "plugins/host/PageData.h"
#include "writing/PictureFiles.h"

namespace {

const StringResource kWriterStrings[] = {
    {644, "將剪貼簿影像另存為"},
    {1535, "Qor Systems 數碼影像"},
    {3408, "無法建立輸出檔案。"},
    {3410, "儲存失敗"},
    {3411, "無法載入影像。"},
    {3412, "另存影像"},
    {3413, "載入中"},
    {3414, "此檔案格式無法保存內嵌的音訊，音訊將會遺失。要繼續嗎？"},
    {3415, "儲存 %s"},
    {3416, "正在寫入 %s..."},
    {3418, "無法覆寫唯讀檔案，請選擇其他檔名。"},
    {3420, "此檔案格式無法保存內嵌的色彩描述檔，色彩描述檔將會遺失。要繼續嗎？"},
};

constexpr char kWriterExifRotateKey[] = "Software\\Qor Systems\\PlugIns\\IDE_QORStd";

} // namespace

int ReadExifRotateSetting()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kWriterExifRotateKey);
    return static_cast<int>(key.ReadDword("ExifRotate", 1));
}

bool PageDecodedUpright(Image& image, int page)
{
    // The standard plug-in turns only the first page, and only of these two formats.
    const DWORD format = image.GetFormatCode();
    if ((page < 0 ? image.GetCurrentPage() : page) != 0 || (format != QORSTD_FORMAT_JPEG && format != QORSTD_FORMAT_TIFF))
        return false;
    const Metadata* metadata = image.GetPageMetadata(0);
    const MetadataItem* item = metadata ? metadata->Find(kTagOrientation) : nullptr;
    std::uint32_t orientation = 1;
    if (!item || !item->GetNumber(&orientation) || orientation < 2 || orientation > 8)
        return false;
    return ReadExifRotateSetting() != 0;
}

const IdpMetadataItem* UprightMetadata::Link(Image& image, int page)
{
    return Link(image.GetPageMetadata(page), PageDecodedUpright(image, page));
}

const IdpMetadataItem* UprightMetadata::Link(Metadata* metadata, bool upright)
{
    if (!metadata)
        return nullptr;
    const MetadataItem* orientation = metadata->Find(kTagOrientation);
    std::uint32_t stored = 1;
    if (!upright || !orientation || (orientation->GetNumber(&stored) && stored == 1))
        return metadata->LinkItems();
    // A copy: the image's own table goes on telling its callers how the file is stored.
    copy_ = std::make_unique<Metadata>(metadata->LinkItems());
    copy_->Find(kTagOrientation)->SetNumber(1);
    return copy_->LinkItems();
}

HINSTANCE WriterStringModule()
{
    static HINSTANCE module = RegisterStringTable("writing", kWriterStrings);
    return module;
}

std::string WriterString(HINSTANCE instance, UINT id)
{
    const char* text = instance ? FindResourceString(instance, id) : nullptr;
    if (!text)
        text = FindResourceString(WriterStringModule(), id);
    return text ? text : "";
}

bool TempFile::Create()
{
    Remove();
    return files::MakeTempFile(files::TempFolder(), kTempPrefix, &path_) == ERROR_SUCCESS;
}

void TempFile::Remove()
{
    if (!path_.empty())
        files::DeleteFile(path_);
    path_.clear();
}

FileImage::FileImage() = default;

FileImage::~FileImage()
{
    Reset();
}

bool FileImage::Open(PlugInManager& manager, const char* path)
{
    Reset();
    // The file source reads as decoders ask; every page of the existing file is read again
    // from this one block, so it is read whole once.
    file_ = std::make_unique<FileImageSource>(path, 0, 0);
    if (!file_->Open() || !file_->EnsureAvailable(file_->GetSize())) {
        file_.reset();
        return false;
    }
    image_ = std::make_unique<Image>(
        manager, new MemoryImageSource(path, file_->GetData(), file_->GetSize()), true);
    return true;
}

void FileImage::Reset()
{
    image_.reset();
    file_.reset();
}

bool DecodedPage::Decode(Image& image, bool deep, ProgressCallback progress, void* context)
{
    Release();
    DecodeOptions options;
    // The deep switch asks the decoder for its 16-bit samples whole.
    options.targetDepth = deep ? 64 : 24;
    options.decoderRequest = deep ? 1 : 0;
    options.progress = progress;
    options.progressContext = context;
    return image.Decode(options) && HoldPage(image);
}

bool DecodedPage::TakeCurrent(Image& image, ProgressCallback progress, void* context)
{
    Release();
    if (!image.IsPageReady(-1)) {
        DecodeOptions options;
        options.progress = progress;
        options.progressContext = context;
        if (!image.Decode(options))
            return false;
    }
    return HoldPage(image);
}

bool DecodedPage::HoldPage(Image& image)
{
    if (Dib* dib = image.GetPageDib(-1)) {
        dib_ = dib;
        return true;
    }
    HBITMAP bitmap = image.GetPageBitmap(-1);
    if (!bitmap)
        return false;
    // The section's own pixels: the page keeps the section, the record only its header.
    DibPtr shared(new Dib);
    if (!shared->FromBitmapShared(bitmap, false))
        return false;
    owned_ = std::move(shared);
    dib_ = owned_.get();
    return true;
}

void DecodedPage::Adopt(Dib* dib)
{
    Release();
    owned_.reset(dib);
    dib_ = dib;
}

void DecodedPage::Borrow(Dib* dib)
{
    Release();
    dib_ = dib;
}

void DecodedPage::Release()
{
    dib_ = nullptr;
    owned_.reset();
}

void DecodedPage::FillRecord(EncodeImageRecord* record) const
{
    record->header = dib_ ? dib_->header : nullptr;
    record->bits = dib_ ? dib_->bits : nullptr;
    record->pixelFormat = dib_ ? dib_->GetPixelFormat() : PF_NONE;
}

void PageCompanions::Gather(Image& image, int page, DWORD formatFlags)
{
    metadata_ = upright_.Link(image, page);
    if (EmbeddedDataList* embedded = image.GetPageEmbeddedData(page))
        embedded_ = embedded->LinkItems();
    if ((formatFlags & LVX_IEP_KEEPS_AUDIO) && image.HasAudio() && audio_.Create()) {
        hasAudio_ = image.GetAudio(audio_.Path()) != 0;
        if (!hasAudio_)
            audio_.Remove();
    }
    if ((formatFlags & LVX_IEP_KEEPS_PROFILE) && image.HasColorProfile() && profile_.Create()) {
        hasProfile_ = image.GetColorProfile(profile_.Path());
        if (!hasProfile_)
            profile_.Remove();
    }
}

void PageCompanions::FillRecord(EncodeImageRecord* record) const
{
    record->metadata = metadata_;
    if (embedded_) {
        record->embeddedData = embedded_;
        record->flags |= kEncodeHasEmbeddedData;
    }
    if (hasAudio_) {
        record->audioPath = audio_.Path();
        record->flags |= kEncodeHasAudio;
    }
    if (hasProfile_) {
        record->profilePath = profile_.Path();
        record->flags |= kEncodeHasProfile;
    }
}
