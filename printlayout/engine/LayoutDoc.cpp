#include "printlayout/engine/LayoutDoc.h"

#include "printlayout/engine/Managers.h"

#include <algorithm>

namespace {

CPage* At(const std::vector<CPage*>& pages, int index)
{
    if (index < 0 || index >= static_cast<int>(pages.size()))
        return nullptr;
    return pages[static_cast<std::size_t>(index)];
}

void Destroy(std::vector<CPage*>& pages)
{
    for (CPage* page : pages) {
        CPageManager* manager = page->GetPageManager();
        // A page no manager made is the document's own.
        if (!manager || !manager->Delete(page))
            delete page;
    }
    pages.clear();
}

} // namespace

CLayoutDoc::~CLayoutDoc()
{
    DeleteContents();
}

bool CLayoutDoc::Holds(const CPage* page) const
{
    return std::find(pages_.begin(), pages_.end(), page) != pages_.end() ||
           std::find(templates_.begin(), templates_.end(), page) != templates_.end();
}

int CLayoutDoc::AddPage(CPage* page)
{
    if (!page || Holds(page))
        return 0;
    pages_.push_back(page);
    return 1;
}

int CLayoutDoc::AddTemplate(CPage* page)
{
    if (!page || Holds(page))
        return 0;
    templates_.push_back(page);
    return 1;
}

CPage* CLayoutDoc::GetPageAt(int index) const
{
    return At(pages_, index);
}

CPage* CLayoutDoc::GetTemplateAt(int index) const
{
    return At(templates_, index);
}

void CLayoutDoc::DeleteContents()
{
    Destroy(pages_);
    Destroy(templates_);
}
