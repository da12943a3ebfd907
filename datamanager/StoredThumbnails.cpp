// The catalogue's stored thumbnails: encoded to JPEG in memory, decoded back, kept as two
// definitions (the thumbnail as made and its copy reduced to the window's cell).

#include "datamanager/DBFSAccess.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBRecords.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/ThumbnailCache.h"
#include "imaging/Scaler.h"
#include "imaging/SharedDib.h"
#include "platform/ui/Drawing.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstring>

namespace DataManager {

namespace {

constexpr int kPngSelector = -1;
constexpr int kPackedSelector = 0;

CDBCommunicationLayer& ThumbnailCatalogueLayer()
{
    return CDBCommunicationLayer::Instance();
}

SharedDib* SharedFromPacked(const void* bytes, std::size_t size)
{
    return SharedDib::SharedDibFromDib(DibFromPackedBlock(bytes, size));
}

} // namespace

bool CDBFSAccess::EncodeThumbnailData(const Dib* bitmap, std::vector<BYTE>* bytes, int selector)
{
    bytes->clear();
    if (!bitmap || !bitmap->header || !bitmap->bits)
        return false;
    if (selector == kPackedSelector) {
        const std::size_t headerBytes = bitmap->header->biSize + 4 * std::size_t{GetDibColorCount(bitmap->header)};
        const std::size_t rowBytes = std::size_t{bitmap->GetStride()} * static_cast<std::size_t>(bitmap->GetHeight());
        bytes->resize(headerBytes + rowBytes);
        std::memcpy(bytes->data(), bitmap->header, headerBytes);
        std::memcpy(bytes->data() + headerBytes, bitmap->bits, rowBytes);
        return true;
    }
    const QImage image = DibToImage(*bitmap->header, bitmap->GetColorTable(), bitmap->bits);
    if (image.isNull())
        return false;
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    const bool written = selector == kPngSelector ? image.save(&buffer, "PNG")
                                                  : image.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", selector);
    if (!written || encoded.isEmpty())
        return false;
    bytes->assign(encoded.begin(), encoded.end());
    return true;
}

SharedDib* CDBFSAccess::DecodeThumbnailData(const BYTE* bytes, std::size_t size, int selector)
{
    if (!bytes || size == 0)
        return nullptr;
    if (selector == kPackedSelector)
        return SharedFromPacked(bytes, size);
    if (size > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    QImage image;
    if (!image.loadFromData(bytes, static_cast<int>(size), selector == kPngSelector ? "PNG" : "JPEG"))
        return nullptr;
    const std::vector<BYTE> packed = ImageToPackedDib(image.convertToFormat(QImage::Format_RGB888));
    return packed.empty() ? nullptr : SharedFromPacked(packed.data(), packed.size());
}

SharedDib* CDBFSAccess::ReduceToCell(SharedDib* bitmap, int cellWidth, int cellHeight)
{
    const Dib& dib = bitmap->GetDib();
    const LONG w = dib.GetWidth(), h = dib.GetHeight();
    if (w <= cellWidth && h <= cellHeight) {
        bitmap->AddRef();
        return bitmap;
    }
    int width = cellWidth, height = cellHeight;
    if (w < h)
        width = std::max(1, static_cast<int>(static_cast<double>(w) / h * cellHeight));
    else
        height = std::max(1, static_cast<int>(static_cast<double>(h) / w * cellWidth));
    return SharedDib::SharedDibFromDib(ScaleDib(&dib, width, height, kScaleAverageSharpened, nullptr, nullptr));
}

bool CDBFSAccess::GetThumbnail(std::int64_t assetId, SharedDib** out, bool cell)
{
    *out = nullptr;
    if (assetId == 0)
        return false;
    CDBThumbRec record;
    if (ThumbnailCatalogueLayer().GetThumbnailInfoByAsset(db_.get(), cell ? kCellThumbnail : kFullThumbnail, assetId,
                                                          &record) != kCatalogueCallSuccess ||
        record.GetLength() <= 0)
        return false;
    *out = DecodeThumbnailData(record.GetData(), static_cast<std::size_t>(record.GetLength()), kThumbnailQuality);
    return *out != nullptr;
}

bool CDBFSAccess::GetThumbnailForDefinition(std::int64_t folderId, const std::string& name, SharedDib** out, bool cell)
{
    *out = nullptr;
    if (folderId == 0 || name.empty())
        return false;
    CDBThumbRec record;
    if (ThumbnailCatalogueLayer().GetThumbnailInfoByName(db_.get(), cell ? kCellThumbnail : kFullThumbnail, folderId,
                                                         name.c_str(), &record) != kCatalogueCallSuccess ||
        record.GetLength() <= 0)
        return false;
    *out = DecodeThumbnailData(record.GetData(), static_cast<std::size_t>(record.GetLength()), kThumbnailQuality);
    return *out != nullptr;
}

namespace {

bool FillRecord(CDBThumbRec* record, std::int64_t definition, std::int64_t assetId, const Dib& dib)
{
    std::vector<BYTE> bytes;
    if (!CDBFSAccess::EncodeThumbnailData(&dib, &bytes, CDBFSAccess::kThumbnailQuality))
        return false;
    record->thumbDefinitionId = definition;
    record->assetId = assetId;
    record->width = dib.GetWidth();
    record->height = dib.GetHeight();
    record->quality = CDBFSAccess::kThumbnailQuality;
    return record->SetData(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

SIZE CellSizeOf(::CDataManagerContext* context)
{
    SIZE size{};
    context->GetThumbnailSize(&size);
    return size;
}

} // namespace

bool CDBFSAccess::StoreThumbnails(std::int64_t assetId, SharedDib* bitmap, SharedDib** cell)
{
    if (cell)
        *cell = nullptr;
    if (assetId == 0 || !bitmap)
        return false;
    CDBThumbRec full, reduced;
    if (!FillRecord(&full, kFullThumbnail, assetId, bitmap->GetDib()))
        return false;
    const SIZE size = CellSizeOf(context_);
    SharedDib* small = ReduceToCell(bitmap, size.cx, size.cy);
    if (!small || !FillRecord(&reduced, kCellThumbnail, assetId, small->GetDib())) {
        if (small)
            small->Release();
        return false;
    }
    ThumbnailCatalogueLayer().SetThumbnailInfo(db_.get(), &reduced);
    ThumbnailCatalogueLayer().SetThumbnailInfo(db_.get(), &full);
    if (cell)
        *cell = small;
    else
        small->Release();
    return true;
}

bool CDBFSAccess::RebuildCellThumbnail(const DirEntryRefCountPtr& entry)
{
    if (!entry || entry->IsExcluded())
        return false;
    const std::int64_t assetId = entry->GetAssetID(kLoadCatalogueOnly);
    SharedDib* full = nullptr;
    if (assetId == 0 || !GetThumbnail(assetId, &full, false))
        return false;
    const SIZE size = CellSizeOf(context_);
    SharedDib* small = ReduceToCell(full, size.cx, size.cy);
    full->Release();
    if (!small)
        return false;
    CDBThumbRec reduced;
    if (FillRecord(&reduced, kCellThumbnail, assetId, small->GetDib()))
        ThumbnailCatalogueLayer().SetThumbnailInfo(db_.get(), &reduced);
    context_->StoreThumbnail(entry, small, 1);
    small->Release();
    return true;
}

bool CDBFSAccess::DeleteThumbnails(std::int64_t assetId)
{
    if (assetId == 0)
        return false;
    for (std::int64_t definition : {kCellThumbnail, kFullThumbnail}) {
        CDBThumbRec record;
        if (ThumbnailCatalogueLayer().GetThumbnailInfoByAsset(db_.get(), definition, assetId, &record) !=
                kCatalogueCallSuccess ||
            record.thumbId == 0)
            continue;
        if (ThumbnailCatalogueLayer().DeleteThumbnail(db_.get(), definition, record.thumbId) != kCatalogueCallSuccess)
            return false;
    }
    return true;
}

} // namespace DataManager
