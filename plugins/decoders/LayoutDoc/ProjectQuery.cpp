#include "plugins/decoders/LayoutDoc/ProjectQuery.h"

#include "plugins/decoders/LayoutDoc/ProjectMetafile.h"

#include "core/WindowUtils.h"
#include "platform/ui/DeviceContext.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "printlayout/engine/ImageFactory.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

PlugInManager* g_plugIns = nullptr;

std::string FieldText(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

void AnswerPicture(const CImageSignature* signature, QImage* picture)
{
    if (!signature || !picture || signature->GetSigType() != SIG_FILE)
        return;
    // The engine's signature keeps the file's own size, which its next request decodes to
    // again; the turned size stays with the copy.
    PictureSignature asked = ProjectSignature(*signature);
    *picture = asked.kind == PICTURE_METAFILE ? ProjectMetafileDrawing(asked) : ProjectPicture(asked);
}

bool IsMetafile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char head[4] = {};
    return file.read(reinterpret_cast<char*>(head), sizeof head) && IsMetafileData(head, sizeof head);
}

} // namespace

void StartProjectPlugIns(const PlugInInitRecord* init)
{
    static std::unique_ptr<PlugInManager> own;
    static std::string company, product;
    if (own || !init)
        return;
    company = FieldText(init->companyName, sizeof init->companyName);
    product = FieldText(init->productName, sizeof init->productName);
    own = std::make_unique<PlugInManager>();
    PlugInHostRecord host;
    host.companyName = company.c_str();
    host.productName = product.c_str();
    host.flag = 1;
    host.quiet = 1;
    if (own->Init(host)) {
        own->BeginUnattended();
        own->ScanFolders(LVX_FAMILY_DECODER);
        own->DestroyWindow();
    }
    g_plugIns = own.get();
}

void SetProjectPlugIns(PlugInManager* manager)
{
    g_plugIns = manager;
}

QImage ProjectPicture(PictureSignature& signature)
{
    if (!g_plugIns || signature.file.empty())
        return {};
    Image image(*g_plugIns, signature.file.c_str());
    const int page = signature.page;
    if (image.Open() != 0 || page < 0 || page >= image.GetPageCount() || image.SetCurrentPage(page) != 0)
        return {};
    DecodeOptions request;
    request.targetWidth = image.GetPageWidth(page);
    request.targetHeight = image.GetPageHeight(page);
    if (signature.width > 0 && signature.height > 0)
        request.targetWidth = signature.width, request.targetHeight = signature.height;
    const int depth = GetScreenColorDepth();
    if (depth == 8) {
        request.targetDepth = 8;
        request.decoderOption = 2;
    } else if (depth == 16) {
        request.targetDepth = 16;
        request.decoderOption = 1;
    }
    if (image.Decode(request) != 1)
        return {};
    HBITMAP bitmap = image.GetPageBitmap(-1);
    if (!bitmap)
        return {};
    // A copy: the bitmap goes with the image.
    return TransformProjectPicture(DibSectionImage(bitmap).copy(), signature);
}

int CProjectQuery::Query(int code, void* data)
{
    switch (code) {
    case PROJECT_QUERY_PICTURE: {
        if (auto* query = static_cast<CachedImageQuery*>(data))
            AnswerPicture(query->signature, query->out);
        return 1;
    }
    case PROJECT_QUERY_PICTURE_PAIR: {
        auto* query = static_cast<CachedFramesQuery*>(data);
        if (!query || !query->first)
            return 1;
        if (PictureSignature first = ProjectSignature(*query->first); first.kind == PICTURE_METAFILE) {
            if (query->out3)
                *query->out3 = ProjectMetafileDrawing(first);
            return 1;
        }
        AnswerPicture(query->first, query->out1);
        AnswerPicture(query->second, query->out2);
        return 1;
    }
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

PictureSignature ProjectSignature(const CImageSignature& signature)
{
    PictureSignature asked;
    asked.file = signature.GetFile();
    asked.page = signature.GetPage();
    asked.width = signature.GetActualWidth();
    asked.height = signature.GetActualHeight();
    asked.rotate = signature.GetRotateValue();
    asked.hasCrop = signature.HasCrop();
    asked.cropLeft = signature.GetCrop().left;
    asked.cropTop = signature.GetCrop().top;
    asked.cropWidth = signature.GetCrop().width;
    asked.cropHeight = signature.GetCrop().height;
    asked.kind = IsMetafile(asked.file) ? PICTURE_METAFILE : PICTURE_RASTER;
    return asked;
}

QImage ProjectMetafileDrawing(PictureSignature& signature)
{
    return TransformProjectPicture(ProjectMetafile(signature.file, signature.width, signature.height), signature);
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
        result = CropToFractions(
            result, {signature.cropLeft, signature.cropTop, signature.cropWidth, signature.cropHeight});
        if (result.isNull())
            return {};
        signature.actualWidth = result.width();
        signature.actualHeight = result.height();
    }
    return result;
}
