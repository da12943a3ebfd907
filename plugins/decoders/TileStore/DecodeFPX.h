#pragma once
// DecodeFPX: FlashPix pictures, one page each. The picture's image object is found through the
// file's global information and its image view, whose transform may turn the picture by
// quarter turns; of the resolutions stored, the information reports the largest that fits the
// MaxResolution setting, and a decode takes the smallest that reaches the size the host will
// show (the reported one when the host gives no size). Tiles are decoded one row of tiles at a
// time band by band, or all at once into the page; the page comes turned by the view.
//
// The storage is read from the decoder's bytes in memory; every count, size and offset of the
// file is checked against the streams that hold it, and a stored tile above 16384 bytes is
// refused.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/TileStore/FpxStorage.h"
#include "plugins/decoders/TileStore/FpxTiles.h"
#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class DecodeFPX : public IdpDecoder {
public:
    // One stored resolution, smallest first in the table.
    struct Resolution {
        std::uint32_t number = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        fpx::TileFormat format;
    };

    // The picture's resolution limits by MaxResolution index (0-4; 5 is the full size).
    static constexpr int kMaxResolutionIndex = 5;
    static constexpr int kDefaultMaxResolution = 2;

    // The module's MaxResolution, which decoders made later take; any value may be stored.
    static int ModuleMaxResolution();
    static void SetModuleMaxResolution(int index);

    // maxResolution: the setting's index; values outside 0-5 take the default.
    DecodeFPX(const IdpOpenRecord& source, int maxResolution);
    // With the module's setting as it is now.
    explicit DecodeFPX(const IdpOpenRecord& source);
    ~DecodeFPX() override;

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;
    int32_t PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info) override;
    int32_t PageDecodeStep(IdpDecodeStep* step) override;
    int32_t PageDecodeStop() override;

    // What the structure gave, for the tests.
    int Rotation() const { return rotation_; }
    const std::vector<Resolution>& Resolutions() const { return resolutions_; }

private:
    struct Tile {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        std::uint32_t compression = 0;
        std::uint32_t subtype = 0;
    };

    int32_t EnsureStructure();
    int32_t ReadStructure();
    int32_t FindImageObject(std::uint32_t* number);
    int32_t ReadResolutions();
    std::size_t ChooseForInformation() const;
    std::size_t ChooseForDecoding(const IdpDecodeParams* params) const;
    int32_t PrepareResolution(std::size_t index);
    int32_t DecodeTile(std::size_t index, std::uint8_t* pixels);
    // Places a decoded tile among rows that start at top and lie step bytes apart (negative
    // for bottom-up rows); first is the picture row of top.
    void PlaceTile(std::size_t index, const std::uint8_t* pixels, std::uint8_t* top, std::int64_t step,
                   std::int64_t first) const;
    int32_t DecodeTileRow(std::int64_t tileRow);
    bool JpegTables(std::uint32_t selector, const std::uint8_t** tables, std::size_t* size) const;
    void FillStart(IdpDecodeStartInfo* start) const;
    bool Sideways() const { return rotation_ == 90 || rotation_ == 270; }

    int maxResolution_;
    bool structureRead_ = false;
    std::unique_ptr<fpx::Storage> root_;
    std::unique_ptr<fpx::Storage> image_;
    fpx::PropertySet contents_;
    std::vector<Resolution> resolutions_;
    std::size_t infoIndex_ = 0;
    int rotation_ = 0;

    // The resolution being decoded.
    Resolution current_;
    std::int64_t tilesAcross_ = 0;
    std::int64_t tilesDown_ = 0;
    std::uint64_t stride_ = 0;
    std::vector<Tile> tiles_;
    std::unique_ptr<fpx::Storage> resolutionStorage_;
    std::unique_ptr<fpx::Stream> data_;
    std::uint64_t dataBase_ = 0;
    std::vector<std::uint8_t> stored_;

    // Band by band.
    bool started_ = false;
    RowProgress progress_; // of the decode under way
    std::int64_t rows_ = 0;
    std::vector<std::uint8_t> strip_;
    std::vector<std::uint8_t> line_;
};
