#include "printlayout/generators/common/GenerationContext.h"

#include "printlayout/engine/LayoutDoc.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/XMLTree.h"
#include "printlayout/generators/common/GeneratorHost.h"

#include <memory>
#include <utility>

namespace {

std::function<int()>& PageWarningHook()
{
    static std::function<int()> hook;
    return hook;
}

} // namespace

GenerationContext::GenerationContext(GeneratorHost* host, CLayoutDoc* document, CPage* pending, int pageStyle,
                                     int portrait)
    : host_(host), document_(document), pending_(pending), pageStyle_(pageStyle), portrait_(portrait)
{
}

void GenerationContext::SetPageWarningHook(std::function<int()> hook)
{
    PageWarningHook() = std::move(hook);
}

bool GenerationContext::MatchesDocument() const
{
    if (document_->GetNumPages() < 1)
        return true;
    CPage* first = document_->GetTemplateAt(0);
    if (!first)
        return true;
    if (first->GetCurrentStyle() != pageStyle_)
        return false;
    const int* portrait = static_cast<const int*>(first->GetData("Portrait"));
    return portrait && *portrait == portrait_;
}

int GenerationContext::AskPageWarning()
{
    // Adding pages of another paper to a document is what the warning is for: without the
    // dialog nothing is added rather than mixing papers unasked.
    const auto& hook = PageWarningHook();
    return hook ? hook() : WARNING_STOP;
}

int GenerationContext::Run()
{
    if (!MatchesDocument()) {
        switch (AskPageWarning()) {
        case WARNING_STOP:
            return 0;
        case WARNING_CONTINUE: {
            int go = 1;
            host_->Command(GC_WARNING_CONTINUE, &go);
            if (go == 0)
                return 0;
            break;
        }
        case WARNING_EMPTY:
            document_->DeleteContents();
            document_->EmptyTitle();
            host_->Command(GC_DOCUMENT_EMPTIED, nullptr);
            break;
        default:
            break;
        }
    }
    return LayoutPages();
}

int GenerationContext::LayoutPages()
{
    AppendPage();
    return FinishLayout();
}

int GenerationContext::FinishLayout()
{
    host_->Command(GC_PAGES_DONE, nullptr);
    return host_->Command(GC_LAYOUT_DONE, nullptr);
}

int GenerationContext::AppendPageFrom(CPage* source)
{
    if (!source)
        return -1;
    std::unique_ptr<CXMLTreeNode> tree(source->BuildXMLTreeNode(2));
    if (!tree)
        return -1;
    CPageManager* manager = GetGlobalPageManager();
    CPage* page = manager->New(0, 0, nullptr);
    CPage* copy = manager->New(0, 0, nullptr);
    // A page the manager could not make, or that does not read the tree, skips this page:
    // a page without its template (or the reverse) would break the document's pairing.
    const bool made = page && copy && page->LoadFromXMLTreeNode(tree.get(), nullptr) &&
                      copy->LoadFromXMLTreeNode(tree.get(), nullptr);
    if (!made) {
        if (page)
            manager->Delete(page);
        if (copy)
            manager->Delete(copy);
        return -1;
    }
    document_->AddPage(page);
    document_->AddTemplate(copy);
    int added[3] = {0, -1, document_->GetNumPages() - 1};
    host_->Command(GC_PAGE_ADDED, added);
    return added[2];
}

void DiscardPendingPage(CPage*& page)
{
    if (!page)
        return;
    page->DeleteAllTools();
    GetGlobalPageManager()->Delete(page);
    page = nullptr;
}

int RunGenerate(GeneratorHost* host, std::vector<CPage*>& pending, const GenerateSteps& steps)
{
    // Generate belongs after a finished wizard; without its page there is nothing to lay out.
    if (!host || pending.empty() || !pending.front())
        return 0;
    CLayoutDoc* document = nullptr;
    if (!host->Command(GC_GET_DOCUMENT, &document) || !document)
        return 0;
    if (!host->Command(GC_BEGIN_GENERATE, nullptr))
        return 0;
    if (steps.beforeLayout)
        steps.beforeLayout();
    if (steps.layout)
        steps.layout(document);
    for (CPage*& page : pending)
        DiscardPendingPage(page);
    pending.clear();
    if (steps.afterLayout)
        steps.afterLayout();
    return host->Command(GC_END_GENERATE, nullptr);
}
