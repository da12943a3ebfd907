#pragma once
// The encoder side of the standard picture plug-in: one FormatWriter per format writes the
// pages of one file, and one EncoderFormat record per format says what the IEP_ exports need
// to know of it (its format record, its parameters block, the pixel formats it takes).
//
// A writer is made for one file and used by the one thread that writes it: Begin on the
// temporary file, AddPage for each page (single-page formats refuse a second), End to
// complete the file. Every method answers 0 or an encoder result code.

#include "plugins/IDE_QORStd/EncodeSupport.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class FormatWriter {
public:
    virtual ~FormatWriter() = default;
    virtual std::int32_t Begin(const std::string& path) = 0;
    // params: a checked block of the format, or null for a format without one.
    virtual std::int32_t AddPage(const EncodePage& page, const void* params, const EncodeProgress& progress) = 0;
    virtual std::int32_t End() = 0;
};

// A writer whose format library writes to a stdio stream: Begin opens the temporary file, End
// closes it, and a writer abandoned between them closes it on destruction.
class StdioFormatWriter : public FormatWriter {
public:
    ~StdioFormatWriter() override
    {
        if (file_)
            std::fclose(file_);
    }

    std::int32_t Begin(const std::string& path) override
    {
        file_ = std::fopen(path.c_str(), "wb");
        return file_ ? 0 : LVX_IEP_WRITE_FAILED;
    }

    std::int32_t End() override
    {
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return closed ? 0 : LVX_IEP_WRITE_FAILED;
    }

protected:
    FILE* file_ = nullptr;
};

struct EncoderFormat {
    IEP_FormatInfoS info;
    std::uint32_t paramsSize; // 0: no block
    // Fills a block of paramsSize bytes with the defaults.
    void (*defaults)(void* params);
    // 0, or LVX_IEP_BAD_PARAMETER for a value out of range (the size is checked before).
    std::int32_t (*check)(const void* params);
    // The pixel formats the format takes with these settings (params null: the defaults), best
    // first.
    std::vector<std::int32_t> (*pixelFormats)(const void* params);
    std::unique_ptr<FormatWriter> (*make)();
};

// The formats in the order of the information record.
const EncoderFormat* FindEncoderFormat(std::uint32_t formatCode);
const EncoderFormat* const* GetEncoderFormats(int* count);

// Each format's record, defined beside its writer.
extern const EncoderFormat kJpegEncoderFormat;
extern const EncoderFormat kPngEncoderFormat;
extern const EncoderFormat kTiffEncoderFormat;
extern const EncoderFormat kBmpEncoderFormat;
extern const EncoderFormat kGifEncoderFormat;
