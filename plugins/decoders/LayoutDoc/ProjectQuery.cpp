#include "plugins/decoders/LayoutDoc/ProjectQuery.h"

#include "printlayout/engine/ImageFactory.h"

#include <algorithm>

int CProjectQuery::Query(int code, void* data)
{
    switch (code) {
    case PROJECT_QUERY_TEXT: {
        auto* query = static_cast<ProjectTextQuery*>(data);
        if (!query || (query->letter != 'n' && query->letter != 'p'))
            return 0;
        if (query->text)
            query->text->clear();
        return 1;
    }
    case PROJECT_QUERY_FLAG:
        if (data)
            *static_cast<std::int32_t*>(data) = 0;
        return 1;
    default:
        return 0;
    }
}

QImage TransformProjectPicture(const QImage& picture, PictureSignature& signature)
{
    QImage result = picture;
    if (result.isNull())
        return {};
    if (signature.rotate % 360 != 0) {
        result = COperation_Rotate(signature.rotate).Apply(result);
        if (result.isNull())
            return {};
        signature.actualWidth = result.width();
        signature.actualHeight = result.height();
    }
    if (signature.hasCrop && signature.index == -1) {
        const int w = result.width(), h = result.height();
        const int left = std::max(0, static_cast<int>(w * signature.cropLeft));
        const int top = std::max(0, static_cast<int>(h * signature.cropTop));
        const int right = std::min(w - 1, left + static_cast<int>(w * signature.cropWidth));
        const int bottom = std::min(h - 1, top + static_cast<int>(h * signature.cropHeight));
        // The rectangle runs to its right and bottom pixels inclusive.
        result = COperation_Crop(left, top, right + 1, bottom + 1).Apply(result);
        if (result.isNull())
            return {};
        signature.actualWidth = result.width();
        signature.actualHeight = result.height();
    }
    return result;
}
