#include "plugins/IDE_QORStd/JpegTransform.h"

#include "platform/files/AtomicFile.h"
#include "plugins/IDE_QORStd/Orientation.h"
#include "plugins/IDE_QORStd/PictureData.h"

#include <turbojpeg.h>

#include <cstring>
#include <string>

namespace qorstd {

namespace {

constexpr std::size_t kMaxSourceBytes = std::size_t(1) << 30;

const char kBadArguments[] = "參數無效。";
const char kCannotRead[] = "無法讀取來源檔案。";
const char kNotJpeg[] = "來源檔案不是有效的 JPEG 圖像。";
const char kCancelled[] = "取消作業。";
const char kCannotWrite[] = "無法寫入輸出檔。";

int32_t Fail(char* errorText, const char* text)
{
    if (errorText) {
        // Every text is far shorter than the buffer; the cut is only a guard.
        std::strncpy(errorText, text, kJpegTransErrorTextSize - 1);
        errorText[kJpegTransErrorTextSize - 1] = 0;
    }
    return 0;
}

struct Progress {
    IdpProgressCallback callback;
    void* context;
    bool stopped = false;
};

// Called for each band of coefficient rows as the transform writes them: the first
// component's rows tell how far it is.
int ReportBand(short*, tjregion arrayRegion, tjregion planeRegion, int component, int, tjtransform* transform)
{
    auto* progress = static_cast<Progress*>(transform->data);
    if (component != 0 || !progress->callback)
        return 0;
    if (!progress->callback(progress->context, arrayRegion.y + arrayRegion.h, planeRegion.h)) {
        progress->stopped = true;
        return -1;
    }
    return 0;
}

// The orientation tag's value in a JPEG file's EXIF block; 0 when there is none.
int JpegOrientation(const std::uint8_t* data, std::size_t size, std::size_t* offset, bool* little)
{
    if (!FindJpegOrientationField(data, size, offset, little))
        return 0;
    const std::uint8_t* p = data + *offset;
    return *little ? p[0] | p[1] << 8 : p[0] << 8 | p[1];
}

struct Handle {
    tjhandle handle = tjInitTransform();
    unsigned char* output = nullptr;
    ~Handle()
    {
        tjFree(output);
        if (handle)
            tjDestroy(handle);
    }
};

} // namespace

int32_t TransformJpegFile(const char* source, const char* target, int32_t code, IdpProgressCallback callback,
                          void* context, char* errorText)
{
    if (!source || !target || !*source || !*target || code < kTransformNone || code > kTransformRotate270)
        return Fail(errorText, kBadArguments);
    std::string bytes;
    if (files::ReadWholeFile(source, &bytes, kMaxSourceBytes) != ERROR_SUCCESS)
        return Fail(errorText, kCannotRead);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (SniffFormat(PictureBytes{data, bytes.size(), {}}) != PictureFormat::kJpeg)
        return Fail(errorText, kNotJpeg);

    std::size_t orientationAt = 0;
    bool little = false;
    const int orientation = JpegOrientation(data, bytes.size(), &orientationAt, &little);
    const bool upright = ExifRotateOn() && orientation >= 2 && orientation <= 8;
    const int op = upright ? CombineTransforms(TransformForOrientation(orientation), code) : code;

    Progress progress{callback, context};
    if (callback && !callback(context, 0, 1))
        return Fail(errorText, kCancelled);
    Handle tj;
    if (!tj.handle)
        return Fail(errorText, kNotJpeg);
    unsigned long outputSize = 0;
    tjtransform transform{};
    transform.op = op; // the table's codes are libjpeg-turbo's operations
    transform.data = &progress;
    transform.customFilter = ReportBand;
    int result = -1;
    for (int options : {TJXOPT_PERFECT, TJXOPT_TRIM}) {
        transform.options = options;
        result = tjTransform(tj.handle, data, bytes.size(), 1, &tj.output, &outputSize, &transform, TJFLAG_LIMITSCANS);
        if (result == 0 || progress.stopped)
            break;
    }
    if (progress.stopped)
        return Fail(errorText, kCancelled);
    if (result != 0 || !tj.output || outputSize == 0)
        return Fail(errorText, kNotJpeg);

    if (upright && JpegOrientation(tj.output, outputSize, &orientationAt, &little) != 0) {
        tj.output[orientationAt] = little ? 1 : 0;
        tj.output[orientationAt + 1] = little ? 0 : 1;
    }
    if (files::AtomicWriteFile(target, tj.output, outputSize) != ERROR_SUCCESS)
        return Fail(errorText, kCannotWrite);
    return 1;
}

} // namespace qorstd
