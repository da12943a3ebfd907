#include "creators/pdf/PDFDocuments.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace {

std::unique_ptr<PDFInfo> MakeInfo(const char* title)
{
    auto info = std::make_unique<PDFInfo>();
    info->creator = "Lumvex";
    info->title = title;
    return info;
}

} // namespace

PDFPage* PDFPictureDocument::AddPicturePage(PDFPages& tree, const PDFImageRecord& record)
{
    auto contents = std::make_unique<PDFContentStream>();
    auto page = std::make_unique<PDFPage>(tree.Reference(), contents.get());
    auto image = std::make_unique<PDFImageXObject>(record);
    page->SetImage(*image);
    tree.pageReferences.push_back(page->Reference());
    PDFPage* kept = page.get();
    AddObject(std::move(contents));
    AddObject(std::move(page));
    AddObject(std::move(image));
    return kept;
}

bool PDFImageExport::Export(const std::string& path)
{
    if (pictures_.empty())
        return false;
    auto info = MakeInfo("Lumvex PDF Image.");
    auto catalog = std::make_unique<PDFCatalog>();
    catalog->fullScreen = fullScreen;
    auto tree = std::make_unique<PDFPages>();
    catalog->pages = tree.get();
    PDFPages& pages = *tree;
    SetInfo(std::move(info));
    SetCatalog(std::move(catalog));
    AddObject(std::move(tree));
    for (const PDFImageRecord& record : pictures_)
        AddPicturePage(pages, record);
    return PDFExport::Export(path);
}

PDFSlideShowExport::PDFSlideShowExport() : random_(static_cast<UINT>(std::time(nullptr))) {}

void PDFSlideShowExport::SetOrder(int order)
{
    if (order >= Forward && order <= Random)
        order_ = order;
}

void PDFSlideShowExport::ApplyOrder()
{
    if (order_ == Reverse) {
        std::reverse(pictures_.begin(), pictures_.end());
    } else if (order_ == Random) {
        for (std::size_t i = 1; i < pictures_.size(); ++i)
            std::swap(pictures_[i], pictures_[static_cast<std::size_t>(random_.rand()) % (i + 1)]);
    }
}

bool PDFSlideShowExport::Export(const std::string& path)
{
    if (pictures_.empty())
        return false;
    ApplyOrder();
    auto info = MakeInfo("Lumvex PDF Slide Show.");
    auto open = std::make_unique<PDFOpenScript>();
    open->SetBackground(red, green, blue);
    open->loop = loop;
    if (manualAdvance)
        open->timer = false;
    auto close = std::make_unique<PDFCloseScript>();
    auto catalog = std::make_unique<PDFCatalog>();
    catalog->fullScreen = true;
    catalog->SetOpenScript(open->Reference());
    catalog->SetCloseScript(close->Reference());
    auto tree = std::make_unique<PDFPages>();
    catalog->pages = tree.get();
    PDFPages& pages = *tree;
    SetInfo(std::move(info));
    SetCatalog(std::move(catalog));
    AddObject(std::move(tree));
    AddObject(std::move(open));
    AddObject(std::move(close));
    for (const PDFImageRecord& record : pictures_) {
        PDFPage* page = AddPicturePage(pages, record);
        page->SetTransition(record.transitionStyle, record.transitionTime, manualAdvance ? -1 : record.displayDuration);
    }
    return PDFExport::Export(path);
}
