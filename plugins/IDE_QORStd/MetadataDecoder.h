#pragma once
// WithPictureMetadata<Decoder>: any decoder of the standard picture plug-in with the page
// metadata, embedded blocks and colour profile of PictureMetadata.h and PictureData.h, and, for
// JPEG and TIFF pictures while the "ExifRotate" switch is on, pages turned upright by their EXIF
// orientation. A format's decoder uses it with one line in the maker table:
//     &MakeDecoder<WithPictureMetadata<PngDecoder>>
// The format is told by the picture's signature, so the decoder itself knows nothing of it.
//
// A turned page has its sides swapped in the image and page information (orientations 5-8) and
// is decoded whole (band-by-band decoding answers -4, so the host asks for the whole page);
// the metadata still reports the picture's own orientation tag, which callers read to know
// that the decoder turned it. Only the first page carries the embedded blocks; each page of a
// TIFF file carries the metadata of its own directory.
//
// Decode option 3 (embedded thumbnail first) hands back the EXIF thumbnail of the first page,
// decoded and turned as the page would be, when the picture carries one that decodes; else the
// page itself. Whether the thumbnail is large enough is the caller's to judge (it sees the
// decoded size and asks again with option 1).
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "platform/files/AtomicFile.h"
#include "plugins/IDE_QORStd/JpegDecoder.h"
#include "plugins/IDE_QORStd/Orientation.h"
#include "plugins/IDE_QORStd/PictureData.h"
#include "plugins/IDE_QORStd/PictureMetadata.h"
#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <utility>

template <class Decoder> class WithPictureMetadata : public Decoder {
public:
    explicit WithPictureMetadata(const IdpOpenRecord& source) : Decoder(source) {}

    int32_t GetImageInfo(IdpImageInfo* info) override
    {
        const int32_t result = Decoder::GetImageInfo(info);
        if (result != kIdpOk)
            return result;
        return Guarded([&] { return AddImageInfo(info); });
    }

    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override
    {
        const int32_t result = Decoder::GetPageInfo(page, info);
        if (result != kIdpOk)
            return result;
        if (page != 0)
            return Guarded([&] { return AddLaterPageInfo(page, info); });
        return Guarded([&] { return AddPageInfo(info); });
    }

    int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info) override
    {
        if (!wholeDecode_ && (TurnOfPage(params->page) > 1 || !Thumbnail(params).empty()))
            return kIdpNotSupported;
        return Decoder::PageDecodeStart(params, info);
    }

    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override
    {
        const int turn = TurnOfPage(params->page);
        const int32_t thumbnail = DecodeThumbnail(params, output, turn);
        if (thumbnail == kIdpOk || thumbnail == kIdpCancelled)
            return thumbnail;
        if (turn <= 1)
            return Decoder::PageDecode(params, output);
        IdpDecodeParams upright = *params;
        if (qorstd::SwapsSides(turn))
            std::swap(upright.showWidth, upright.showHeight);
        wholeDecode_ = true;
        const int32_t result = Decoder::PageDecode(&upright, output);
        wholeDecode_ = false;
        return result == kIdpOk && output->dib ? Turn(output, turn) : result;
    }

    int32_t GetMetadata(int32_t page, IdpMetadataItem** list) override
    {
        *list = nullptr;
        return Guarded([&] {
            *list = qorstd::MakeMetadataChain(page == 0 ? Metadata().items : PageMetadata(page).items);
            return kIdpOk;
        });
    }

    int32_t GetEmbeddedData(int32_t page, IdpEmbeddedDataItem** list) override
    {
        *list = nullptr;
        return Guarded([&] {
            *list = page == 0 ? qorstd::MakeEmbeddedChain(Metadata().blocks) : nullptr;
            return kIdpOk;
        });
    }

    int32_t GetColorProfile(const IdpProfileRequest* request) override
    {
        if (!request || !request->path || !*request->path)
            return -3;
        return Guarded([&] {
            const qorstd::ByteBlock profile = qorstd::ExtractColorProfile(Bytes(), Format());
            if (profile.empty())
                return kIdpNotSupported;
            const LONG written = files::AtomicWriteFile(request->path, profile.data(), profile.size());
            return written == ERROR_SUCCESS ? kIdpOk : kIdpInternal;
        });
    }

private:
    static constexpr uint32_t kEmbeddedThumbnailFirst = 3;

    static int32_t Turn(IdpDecodeOutput* output, int turn)
    {
        if (turn <= 1)
            return kIdpOk;
        void* turned = qorstd::OrientDib(output->dib, malloc_usable_size(output->dib), turn);
        std::free(output->dib);
        output->dib = turned;
        return turned ? kIdpOk : kIdpNoBitmap;
    }

    // The EXIF thumbnail's JPEG bytes when the request asks for it first; empty otherwise.
    qorstd::ByteBlock Thumbnail(const IdpDecodeParams* params)
    {
        if (params->option != kEmbeddedThumbnailFirst || params->page != 0)
            return {};
        try {
            for (const qorstd::EmbeddedBlock& block : Metadata().blocks)
                if (std::memcmp(block.key, qorstd::kExifThumbnailKey, sizeof(block.key)) == 0)
                    return block.bytes;
        } catch (...) {
        }
        return {};
    }

    // The thumbnail decoded whole at its own size; on any failure nothing is left in the
    // output and the caller decodes the page.
    int32_t DecodeThumbnail(const IdpDecodeParams* params, IdpDecodeOutput* output, int turn)
    {
        const qorstd::ByteBlock bytes = Thumbnail(params);
        if (bytes.empty())
            return kIdpNotSupported;
        IdpOpenRecord record{};
        record.name = "ExifThumbnail";
        record.data = bytes.data();
        record.size = bytes.size();
        record.read = [](void*, std::size_t wanted, std::size_t* available) -> int32_t {
            *available = wanted;
            return 1;
        };
        JpegDecoder thumbnail(record);
        IdpDecodeParams whole = *params;
        whole.option = 1;
        whole.showWidth = whole.showHeight = 0;
        int32_t result = thumbnail.PageDecode(&whole, output);
        if (result == kIdpOk && output->dib)
            result = Turn(output, turn);
        if (result != kIdpOk || !output->dib) {
            std::free(output->dib);
            output->dib = nullptr;
            return result == kIdpOk ? kIdpNoBitmap : result;
        }
        return kIdpOk;
    }

    // Memory running out while reading metadata fails the call, never the host.
    template <class Work> static int32_t Guarded(Work work)
    {
        try {
            return static_cast<int32_t>(work());
        } catch (...) {
            return kIdpInternal;
        }
    }

    int32_t AddImageInfo(IdpImageInfo* info)
    {
        if (Summary().profile)
            info->flags |= 0x20;
        if (qorstd::SwapsSides(TurnOfPage(0)))
            std::swap(info->width, info->height);
        return kIdpOk;
    }

    int32_t AddPageInfo(IdpPageInfo* info)
    {
        const qorstd::PictureSummary& summary = Summary();
        info->flags |= (summary.metadata ? 0x20u : 0u) | (summary.exif ? 0x100u : 0u) | (summary.profile ? 0x400u : 0u);
        if (qorstd::SwapsSides(TurnOfPage(0)))
            std::swap(info->width, info->height);
        return kIdpOk;
    }

    int32_t AddLaterPageInfo(int32_t page, IdpPageInfo* info)
    {
        if (!PageMetadata(page).items.empty())
            info->flags |= 0x20u;
        return kIdpOk;
    }

    qorstd::PictureBytes Bytes()
    {
        return {this->source_.data, this->source_.size, [this](std::size_t end) { return this->MakeAvailable(end); }};
    }

    qorstd::PictureFormat Format()
    {
        if (!format_)
            format_ = qorstd::SniffFormat(Bytes());
        return *format_;
    }

    const qorstd::PictureSummary& Summary()
    {
        if (!summary_)
            summary_ = qorstd::SummarisePicture(Bytes(), Format());
        return *summary_;
    }

    const qorstd::PictureMetadata& Metadata()
    {
        if (!metadata_) {
            metadata_.emplace();
            qorstd::ReadPictureMetadata(Bytes(), Format(), &*metadata_);
        }
        return *metadata_;
    }

    // The metadata of a page after the first (a TIFF file's later directories), read once;
    // none for the other formats.
    const qorstd::PictureMetadata& PageMetadata(int32_t page)
    {
        auto found = pageMetadata_.find(page);
        if (found != pageMetadata_.end())
            return found->second;
        qorstd::PictureMetadata metadata;
        if (Format() == qorstd::PictureFormat::kTiff) {
            if (!tiffFile_)
                tiffFile_ = qorstd::ExtractExifBlock(Bytes(), qorstd::PictureFormat::kTiff);
            qorstd::ReadTiffPageMetadata(&*tiffFile_, page, &metadata);
        }
        return pageMetadata_.emplace(page, std::move(metadata)).first->second;
    }

    // The orientation a page is turned by: 2-8, or 1 when it is shown as stored.
    int TurnOfPage(int32_t page)
    {
        const qorstd::PictureFormat format = Format();
        if (page != 0 || (format != qorstd::PictureFormat::kJpeg && format != qorstd::PictureFormat::kTiff))
            return 1;
        if (!turn_ && !qorstd::ExifRotateOn())
            turn_ = 1;
        // Decided once, so the information and the decoded page always agree.
        if (!turn_) {
            const int orientation = qorstd::ReadOrientation(Bytes(), format);
            turn_ = orientation >= 2 ? orientation : 1;
        }
        return *turn_;
    }

    std::optional<qorstd::PictureFormat> format_;
    std::optional<qorstd::PictureSummary> summary_;
    std::optional<qorstd::PictureMetadata> metadata_;
    std::map<int32_t, qorstd::PictureMetadata> pageMetadata_;
    std::optional<qorstd::ByteBlock> tiffFile_; // a TIFF file's own bytes, for its later pages
    std::optional<int> turn_;
    bool wholeDecode_ = false;
};
