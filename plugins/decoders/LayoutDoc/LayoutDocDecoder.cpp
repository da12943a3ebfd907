#include "plugins/decoders/LayoutDoc/LayoutDocDecoder.h"

#include "plugins/decoders/LayoutDoc/LayoutDocModule.h"
#include "plugins/decoders/LayoutDoc/ProjectQuery.h"

#include "printlayout/engine/LayoutDoc.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/PageFactory.h"
#include "printlayout/engine/XMLTree.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr char kRootName[] = "<QORTessalineDocument";
constexpr char kDefinitionName[] = "<PageDefinition";
constexpr char kDefinitionEnd[] = "</PageDefinition";
constexpr std::uint32_t kFormatPlp = 'P' | 'L' << 8 | 'P' << 16;
// The size reported while the document has no page 0.
constexpr int32_t kNoPageWidth = 2159000;
constexpr int32_t kNoPageHeight = 2794000;
// Pixels per engine unit of type 1 (inches).
constexpr double kPixelsPerUnit = 96.0;

// The next place at or after from where the whole name stands; npos when none.
std::size_t FindElement(const std::string& text, std::size_t from, const char* name)
{
    return text.find(name, from);
}

// A page tree read from the text of the definition behind position; the caller owns it.
std::unique_ptr<CXMLTreeNode> DefinitionTree(const std::string& text, std::size_t position)
{
    const std::size_t open = text.find('>', position);
    if (open == std::string::npos)
        return nullptr;
    std::size_t end = text.find(kDefinitionEnd, open);
    if (end == std::string::npos)
        end = text.size();
    return std::unique_ptr<CXMLTreeNode>(
        CPageFactory().CreateXMLTreeNodeFromBuffer(text.data() + open + 1, end - open - 1));
}

void DestroyPage(CPage* page)
{
    if (page)
        GetGlobalPageManager()->Delete(page);
}

} // namespace

std::string ProjectTextFromBytes(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1a')
            break;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += c;
    }
    return text;
}

bool ScanProjectText(const std::string& text, ProjectScan* scan)
{
    *scan = {};
    const std::size_t root = FindElement(text, 0, kRootName);
    if (root == std::string::npos)
        return false;
    const std::size_t behind = root + std::strlen(kRootName);
    scan->renderable = text.compare(behind, 2, "15") == 0;
    for (std::size_t at = FindElement(text, behind, kDefinitionName); at != std::string::npos;
         at = FindElement(text, at, kDefinitionName)) {
        at += std::strlen(kDefinitionName);
        scan->definitions.push_back(at);
    }
    return true;
}

int32_t ProjectDibSize(int32_t width, int32_t height, std::uint64_t* bytes)
{
    if (width < 1 || height < 1 || width > kMaxProjectPageSide || height > kMaxProjectPageSide)
        return kIdpInternal;
    const std::uint64_t row = (24ull * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    const std::uint64_t size = 40 + row * static_cast<std::uint64_t>(height);
    if (size > kMaxProjectPageBytes)
        return kIdpInternal;
    *bytes = size;
    return kIdpOk;
}

LayoutDocDecoder::LayoutDocDecoder(const IdpOpenRecord& source)
    : IdpDecoder(source), path_(source.name ? source.name : "")
{
}

LayoutDocDecoder::~LayoutDocDecoder() = default;

int LayoutDocDecoder::BuiltPages() const
{
    return document_ ? document_->GetNumPages() : 0;
}

bool LayoutDocDecoder::Scan()
{
    if (definitionCount_ > 0)
        return true;
    definitionCount_ = -1;
    std::ifstream file(path_, std::ios::binary);
    if (!file)
        return false;
    std::string bytes;
    char chunk[1024];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(file.gcount()));
        if (bytes.size() > CPageFactory::kMaxPageFileSize)
            return false;
    }
    text_ = ProjectTextFromBytes(bytes);
    if (!ScanProjectText(text_, &scan_)) {
        text_.clear();
        return false;
    }
    definitionCount_ = static_cast<int32_t>(scan_.definitions.size());
    return true;
}

bool LayoutDocDecoder::BuildPage(int index)
{
    if (!scan_.renderable || index < 0 || index >= definitionCount_)
        return false;
    const std::size_t position = scan_.definitions[static_cast<std::size_t>(index)];
    CPageManager* manager = GetGlobalPageManager();
    // The template and the page are two readings of the same definition.
    const std::unique_ptr<CXMLTreeNode> tree = DefinitionTree(text_, position);
    CPage* templatePage = manager->New(tree.get(), nullptr);
    if (!templatePage)
        return false;
    templatePage->SetQueryObject(&Query());
    CPage* page = manager->New(tree.get(), nullptr);
    if (!page) {
        DestroyPage(templatePage);
        return false;
    }
    page->SetQueryObject(&Query());
    page->GetTemplateData(templatePage);
    document_->AddTemplate(templatePage);
    document_->AddPage(page);
    CPageDim dim = page->GetPageDim();
    dim.SetUnitType(1);
    const int width = static_cast<int>(dim.GetWidth() * kPixelsPerUnit);
    const int height = static_cast<int>(dim.GetHeight() * kPixelsPerUnit);
    page->SetPagePrintRect(QRect(0, 0, width, height));
    return true;
}

bool LayoutDocDecoder::BuildPagesUpTo(int index)
{
    while (document_->GetNumPages() <= index) {
        if (!BuildPage(document_->GetNumPages()))
            return false;
    }
    return true;
}

int32_t LayoutDocDecoder::GetImageInfo(IdpImageInfo* info)
{
    if (path_.empty() || !Scan())
        return kIdpInternal;
    if (!document_)
        document_ = std::make_unique<CLayoutDoc>();
    if (definitionCount_ < 1 || !BuildPagesUpTo(0))
        return kIdpInternal;
    width_ = kNoPageWidth;
    height_ = kNoPageHeight;
    if (const CPage* first = document_->GetPageAt(0)) {
        const QRect rect = first->GetPagePrintRect();
        width_ = rect.width();
        height_ = rect.height();
    }
    if (definitionCount_ > 1)
        info->flags = 1;
    info->formatCode = kFormatPlp;
    info->width = width_;
    info->height = height_;
    info->bitsPerChannel = 8;
    info->channels = 3;
    info->pageCount = definitionCount_;
    return kIdpOk;
}

int32_t LayoutDocDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    if (page < 0 || page >= definitionCount_)
        return kIdpNoSuchPage;
    info->flags = 1;
    info->width = width_;
    info->height = height_;
    info->bitsPerChannel = 8;
    info->channels = 3;
    return kIdpOk;
}

int32_t LayoutDocDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    if (definitionCount_ < 1 || !params || !output || !document_)
        return kIdpInternal;
    // A host that asks for no size gets the page's own.
    const int32_t width = params->showWidth > 0 ? params->showWidth : width_;
    const int32_t height = params->showHeight > 0 ? params->showHeight : height_;
    std::uint64_t size = 0;
    if (ProjectDibSize(width, height, &size) != kIdpOk)
        return kIdpInternal;
    if (params->page < 0 || !BuildPagesUpTo(params->page))
        return kIdpInternal;
    CPage* page = document_->GetPageAt(params->page);
    if (!page)
        return kIdpInternal;
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return kIdpNoBitmap;
    image.fill(Qt::white);
    page->SetPagePrintRect(QRect(0, 0, width, height));
    {
        QPainter painter(&image);
        page->Draw(7, painter);
    }
    auto* block = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(size)));
    if (!block)
        return kIdpNoBitmap;
    WriteDibHeader(block, width, height, 24);
    const std::size_t row = static_cast<std::size_t>((24ull * width + 31) / 32 * 4);
    std::uint32_t imageSize = static_cast<std::uint32_t>(row * static_cast<std::size_t>(height));
    std::memcpy(block + 20, &imageSize, 4);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = image.constScanLine(y);
        std::uint8_t* to = block + 40 + static_cast<std::size_t>(height - 1 - y) * row;
        for (int x = 0; x < width; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
        std::fill(to + 3 * width, to + row, std::uint8_t{0});
    }
    output->dib = block;
    output->metafile = nullptr;
    return kIdpOk;
}
