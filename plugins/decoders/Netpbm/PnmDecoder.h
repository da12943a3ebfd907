#pragma once
// The decoders of the portable anymaps: PbmDecoder (P1 text, P4 raw; 1-bit, white and black),
// PgmDecoder (P2, P5; 8-bit grey) and PpmDecoder (P3, P6; 24-bit colour). Each file is one
// page, delivered as a bottom-up DIB; samples are scaled to 8 bits. Raw samples take two bytes
// (most significant first) when the maximum value is above 255, as the published format says.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>
#include <memory>

class PnmDecoder : public IdpDecoder {
public:
    enum Kind { kBitmap, kGraymap, kPixmap };
    // The largest maximum sample value of the raw forms.
    static constexpr std::uint32_t kMaxRawValue = 65535;

    PnmDecoder(const IdpOpenRecord& source, Kind kind);

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;
    int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info) override;
    int32_t PageDecodeStep(IdpDecodeStep* step) override;
    int32_t PageDecodeStop() override;

private:
    int32_t ReadHeader();
    int32_t SkipHeaderSpace();
    int32_t ReadHeaderNumber(std::uint32_t* value);
    int32_t CheckHeader() const;
    // Makes the whole data available and moves past the one character that ends the header.
    int32_t PrepareRows();
    // Refuses data too short for every row before a block is allocated for them.
    int32_t CheckRowData() const;
    int32_t DecodeRow(std::uint8_t* rows);
    int32_t DecodeBitmapRow(std::uint8_t* row);
    int32_t DecodeSampleRow(std::uint8_t* row);
    int32_t ReadTextSample(std::uint32_t* value);
    int32_t ReadRawSample(std::uint32_t* value);
    bool SkipRowSpace();
    int BitsPerPixel() const;
    int Channels() const { return kind_ == kPixmap ? 3 : 1; }
    int PaletteEntries() const;
    void FillPalette(std::uint8_t* palette) const;

    Kind kind_;
    int encoding_ = 0; // 0 text, 1 raw
    bool headerRead_ = false;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t maxValue_ = 1;
    std::size_t stride_ = 0;
    std::size_t pad_ = 0;
    std::size_t headerEnd_ = 0; // the offset of the character that ends the header
    const std::uint8_t* end_ = nullptr;
    std::unique_ptr<std::uint8_t[]> rowBuffer_;
    std::uint32_t rowsDone_ = 0;
    RowProgress progress_;
};

class PbmDecoder : public PnmDecoder {
public:
    explicit PbmDecoder(const IdpOpenRecord& source) : PnmDecoder(source, kBitmap) {}
};

class PgmDecoder : public PnmDecoder {
public:
    explicit PgmDecoder(const IdpOpenRecord& source) : PnmDecoder(source, kGraymap) {}
};

class PpmDecoder : public PnmDecoder {
public:
    explicit PpmDecoder(const IdpOpenRecord& source) : PnmDecoder(source, kPixmap) {}
};
