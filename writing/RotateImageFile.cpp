// Turning picture files on disk: losslessly through "JPEGTrans", or decoded, turned and
// re-encoded page by page, always into a temporary file that then takes the picture's place.

#include "writing/PictureFiles.h"

#include "core/ShellUtils.h"
#include "imaging/Convert.h"
#include "imaging/Geometry.h"
#include "platform/base/Time.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/Paths.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "writing/WriterSupport.h"

#include <cstdio>

namespace {

// The transform codes of the jpegtran table for clockwise turns.
int JpegTransformCode(std::uint32_t angle)
{
    switch (angle % 360) {
    case 90:
        return 5;
    case 180:
        return 6;
    case 270:
        return 7;
    default:
        return 0;
    }
}

// The extension of the picture with its dot, so that the temporary file is taken for what it
// holds; "" without one.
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

void SetPixelDimensions(Metadata& metadata, LONG width, LONG height)
{
    if (width > 0 && height > 0 && metadata.Find(kTagPixelXDimension) && metadata.Find(kTagPixelYDimension)) {
        SetNumberIfPresent(metadata, kTagPixelXDimension, static_cast<std::uint32_t>(width));
        SetNumberIfPresent(metadata, kTagPixelYDimension, static_cast<std::uint32_t>(height));
    }
}

// The orientation a picture's first page declares; 1 when it declares none.
std::uint32_t DeclaredOrientation(Image& image)
{
    std::uint32_t orientation = 1;
    Metadata* metadata = image.GetPageMetadata(0);
    const MetadataItem* item = metadata ? metadata->Find(kTagOrientation) : nullptr;
    if (item && !item->GetNumber(&orientation))
        orientation = 0;
    return orientation;
}

// The picture turned as asked, or null. An angle that is no quarter turn needs 24 or 64 bits.
Dib* TurnPicture(Dib* dib, std::uint32_t angle, COLORREF fill, ProgressCallback progress, void* context,
                 DibPtr* owned)
{
    angle %= 360;
    if (angle == 0)
        return dib;
    if (angle % 90 == 0) {
        owned->reset(RotateDibQuarterTurns(dib, static_cast<int>(angle), progress, context));
        return owned->get();
    }
    DibPtr wide;
    const PixelFormat format = dib->GetPixelFormat();
    if (format != PF_RGB24 && format != PF_RGB48 && format != PF_GREY16) {
        Dib* converted = ConvertDibToFormat(dib, PF_RGB24, progress, context, nullptr, 0);
        if (!converted)
            return nullptr;
        if (converted != dib)
            wide.reset(converted);
        dib = converted;
    }
    owned->reset(RotateDibByAngle(dib, static_cast<double>(angle), true, fill, progress, context));
    return owned->get();
}

class FileRotation {
public:
    FileRotation(PlugInManager& manager, const std::string& path, const RotationRequest& request,
                 PageTransform transform = nullptr)
        : manager_(manager), path_(path), request_(request), transform_(transform), writer_(manager)
    {
    }
    ~FileRotation()
    {
        writer_.Abort();
        if (!temporary_.empty() && files::Exists(temporary_))
            files::DeleteFile(temporary_);
    }

    int Run();

private:
    bool TryLossless(bool* done);
    bool RotatePage(int page);
    bool UpdateLosslessMetadata();

    PlugInManager& manager_;
    const std::string& path_;
    const RotationRequest& request_;
    PageTransform transform_; // in place of the turn, when given
    ImageWriter writer_;
    FileImage file_;
    Image* image_ = nullptr;
    std::string temporary_;
};

int FileRotation::Run()
{
    files::FileFacts facts;
    if (files::GetFileFacts(path_, &facts) != ERROR_SUCCESS || facts.isFolder)
        return 0;
    if (!file_.Open(manager_, path_.c_str()))
        return 0;
    image_ = file_.Get();
    if (image_->LoadAllPageInfo() != 0 || image_->GetPageCount() < 1)
        return 0;
    // The name is created here, beside the picture where a link leads, and kept: nobody else
    // can take it before the output is written.
    if (files::MakeTempBeside(files::RewriteTarget(path_), &temporary_, DottedExtension(path_)) != ERROR_SUCCESS) {
        temporary_.clear();
        return 0;
    }
    bool lossless = false;
    if (!TryLossless(&lossless))
        return 0;
    if (lossless) {
        if (!UpdateLosslessMetadata())
            return 0;
    } else {
        for (int page = 0; page < image_->GetPageCount(); ++page)
            if (!RotatePage(page))
                return 0;
        if (writer_.Close(request_.progress, request_.context, false) != 0)
            return 0;
    }
    image_ = nullptr;
    file_.Reset();
    // The turned picture takes the old one's place and what it had besides its bytes.
    const bool replaced = ReplaceWithBackup(path_, temporary_);
    temporary_.clear();
    return replaced ? 1 : 0;
}

// The lossless road, for JPEG files turned by quarter turns: one call of the first enabled
// transformer. False when that call failed; done tells whether the road was taken.
bool FileRotation::TryLossless(bool* done)
{
    *done = false;
    if (transform_ || !request_.tryLossless || request_.angle % 90 != 0 || image_->GetFormatCode() != QORSTD_FORMAT_JPEG)
        return true;
    IE_PlugIn* transformer = FindJpegTransformer(manager_);
    if (!transformer)
        return true;
    *done = true;
    char errorText[128] = {};
    const LONG rc = transformer->JpegTrans(path_.c_str(), temporary_.c_str(), JpegTransformCode(request_.angle),
                                           request_.progress, request_.context, errorText);
    return rc != 0 && rc != IE_PlugIn::kDisabled && rc != IE_PlugIn::kMissing;
}

bool FileRotation::RotatePage(int page)
{
    if (image_->SetCurrentPage(page) != 0)
        return false;
    DecodedPage decoded;
    if (!decoded.Decode(*image_, request_.deep != 0, request_.progress, request_.context))
        return false;
    if (page == 0 && writer_.Open(image_->GetFormatCode(), temporary_.c_str(), true) != 0)
        return false;
    DibPtr owned;
    Dib* turned = nullptr;
    if (transform_) {
        owned.reset(transform_(decoded.Get(), request_.progress, request_.context));
        turned = owned.get();
    } else {
        turned = TurnPicture(decoded.Get(), request_.angle, request_.fill, request_.progress, request_.context, &owned);
    }
    if (!turned)
        return false;
    if (Metadata* metadata = image_->GetPageMetadata(page); metadata && !transform_) {
        SetNumberIfPresent(*metadata, kTagOrientation, 1);
        SetPixelDimensions(*metadata, turned->GetWidth(), turned->GetHeight());
    }
    int count = 0;
    const IEP_FormatInfoS* formats = writer_.GetEncoder()->GetFormats(&count);
    const int index = writer_.GetFormatIndex();
    EncodeImageRecord record{};
    record.header = turned->header;
    record.bits = turned->bits;
    record.pixelFormat = turned->GetPixelFormat();
    PageCompanions companions;
    companions.Gather(*image_, page, index >= 0 && index < count ? formats[index].flags : 0);
    companions.FillRecord(&record);
    const bool written =
        writer_.WritePage(page, 1, &record, nullptr, request_.progress, request_.context) == 0;
    owned.reset();
    decoded.Release();
    image_->FreePage(page);
    return written;
}

// A file whose orientation still says anything but 1 after its turn would be turned again when
// shown: refused.
bool FileRotation::UpdateLosslessMetadata()
{
    std::unique_ptr<Metadata> metadata(image_->TakePageMetadata(0));
    if (WriteLosslessTurnTags(manager_, temporary_, std::move(metadata), true) == 0)
        return true;
    Image written(manager_, temporary_.c_str());
    return DeclaredOrientation(written) == 1;
}

} // namespace

IE_PlugIn* FindJpegTransformer(PlugInManager& manager)
{
    Table<IE_PlugIn> encoders;
    manager.GetEncoders(encoders);
    for (std::int32_t i = 0; i < encoders.GetCount(); ++i)
        if (encoders[i]->HasJpegTrans())
            return encoders[i];
    return nullptr;
}

int WriteLosslessTurnTags(PlugInManager& manager, const std::string& path, std::unique_ptr<Metadata> metadata,
                          bool addOrientation)
{
    if (!metadata)
        metadata = std::make_unique<Metadata>();
    if (addOrientation || metadata->Find(kTagOrientation)) {
        MetadataItem* orientation = metadata->FindOrAdd(kTagOrientation);
        if (orientation->type == MetadataItem::kShort || orientation->type == MetadataItem::kLong)
            orientation->SetNumber(1);
        else
            orientation->SetShort(1);
    }
    if (metadata->Find(kTagPixelXDimension) && metadata->Find(kTagPixelYDimension)) {
        Image turned(manager, path.c_str());
        SetPixelDimensions(*metadata, turned.GetDisplayWidth(0), turned.GetDisplayHeight(0));
    }
    const std::string software = WriterString(nullptr, 1535);
    metadata->FindOrAdd(kTagSoftware)->SetAscii(software.c_str());
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::string date;
    FormatExifDateTime(now, &date);
    metadata->FindOrAdd(kTagDateTime)->SetAscii(date.c_str());
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(now.wMilliseconds));
    metadata->FindOrAdd(kTagSubSecTime)->SetAscii(text);
    MetadataWriteRequest request;
    request.path = path.c_str();
    request.metadata = metadata.get();
    return WriteMetadataToFile(manager, request);
}

int RotatePictureFile(PlugInManager& manager, const std::string& path, const RotationRequest& request)
{
    if (path.empty())
        return 0;
    FileRotation rotation(manager, path, request);
    return rotation.Run();
}

int RewritePictureFilePages(PlugInManager& manager, const std::string& path, PageTransform transform,
                            ProgressCallback progress, void* context)
{
    if (path.empty() || !transform)
        return 0;
    RotationRequest request;
    request.progress = progress;
    request.context = context;
    FileRotation rewrite(manager, path, request, transform);
    return rewrite.Run();
}

int RotateImageFile(PlugInManager& manager, RotationRequest request)
{
    std::string path;
    if (CDirEntry* entry = request.entry.GetOrNull())
        path = entry->GetPath();
    const int result = RotatePictureFile(manager, path, request);
    request.entry.Release();
    return result;
}
