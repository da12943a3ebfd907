#include "printlayout/composer/ComposerImaging.h"

#include "core/WindowUtils.h"
#include "platform/ui/DeviceContext.h"
#include "plugins/host/Image.h"

#include <algorithm>
#include <memory>
#include <vector>

int ComposerImageDecoder::Decode(const char* path, int width, int height, QImage* out, int page, int flags)
{
    *out = QImage();
    Image image(plugIns_, path);
    if (image.Open() != 0 || page < 0 || page >= image.GetPageCount() || image.SetCurrentPage(page) != 0)
        return IMAGE_CANNOT_OPEN;
    DecodeOptions request;
    request.targetWidth = image.GetPageWidth(page);
    request.targetHeight = image.GetPageHeight(page);
    if (flags & DECODE_FIT)
        FitPageIntoBox(width, height, request.targetWidth, request.targetHeight, &request.targetWidth,
                       &request.targetHeight);
    if (flags & DECODE_SCREEN_DEPTH) {
        const int depth = GetScreenColorDepth();
        if (depth == 8) {
            request.targetDepth = 8;
            request.decoderOption = (flags & DECODE_PALETTE) ? 2 : 3;
        } else if (depth == 16) {
            request.targetDepth = 16;
            request.decoderOption = 1;
        }
    }
    if (image.Decode(request) != 1)
        return IMAGE_DECODE_FAILED;
    HBITMAP bitmap = image.GetPageBitmap(-1);
    if (!bitmap)
        return IMAGE_NO_BITMAP;
    // A copy: the bitmap goes with the image.
    *out = DibSectionImage(bitmap).copy();
    return out->isNull() ? IMAGE_NO_BITMAP : IMAGE_DECODED;
}

void ComposerImageFactory::RequestsDone()
{
    std::vector<std::intptr_t> requestors;
    std::unique_ptr<CImageSignature> entry;
    while (TakeFirstFinished(entry)) {
        if (!entry)
            continue;
        const std::intptr_t id = entry->GetRequestor().id;
        if (std::find(requestors.begin(), requestors.end(), id) == requestors.end())
            requestors.push_back(id);
        entry.reset();
    }
    const HWND window = mainWindow_.load();
    if (!window)
        return;
    for (std::size_t i = 0; i < requestors.size(); ++i)
        PostMessage(window, WM_TC_IMAGES_ARRIVED, 0, 0);
}
