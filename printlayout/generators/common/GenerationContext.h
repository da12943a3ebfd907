#pragma once
// The generation frame the three generators share: whether the document's first template has
// the chosen paper and orientation, the page warning when it has not, and the appending of the
// pending page's copies as pages and templates. Each generator derives and lays its pages out
// in LayoutPages; Generate runs the calling order around it.
//
// Used on the user-interface thread only.

#include <functional>
#include <vector>

class CLayoutDoc;
class CPage;
class GeneratorHost;

class GenerationContext {
public:
    // The page warning's choices.
    enum WarningChoice : int { WARNING_STOP = 0, WARNING_CONTINUE = 1, WARNING_EMPTY = 2 };

    GenerationContext(GeneratorHost* host, CLayoutDoc* document, CPage* pending, int pageStyle, int portrait);
    GenerationContext(const GenerationContext&) = delete;
    GenerationContext& operator=(const GenerationContext&) = delete;
    virtual ~GenerationContext() = default;

    // The style check, the page warning and the layout; GC_LAYOUT_DONE's answer, or 0 when the
    // warning or the host stopped it.
    int Run();
    // True for a document without pages or first template, else when that template's style
    // and "Portrait" are the chosen ones.
    bool MatchesDocument() const;
    // The page warning's choice; the dialog through the hook installed for the program.
    virtual int AskPageWarning();
    // Appends a copy of the pending page as a page and as a template and announces it with
    // GC_PAGE_ADDED; the new page's index, or -1 when no copy could be made (nothing added,
    // nothing announced).
    int AppendPage() { return AppendPageFrom(pending_); }
    // The same with another source page (the greeting card's second page).
    int AppendPageFrom(CPage* source);

    // The dialog that asks the page warning; without one the warning stops the layout.
    static void SetPageWarningHook(std::function<int()> hook);

protected:
    // The generator's own pages, each appended with AppendPage; then GC_PAGES_DONE and
    // GC_LAYOUT_DONE, whose answer is returned.
    virtual int LayoutPages();
    int FinishLayout();

    GeneratorHost* host_;
    CLayoutDoc* document_;
    CPage* pending_;
    int pageStyle_;
    int portrait_;
};

// Generate's calling order around a context: GC_GET_DOCUMENT, GC_BEGIN_GENERATE, the context
// made by makeContext and run, the pending pages emptied and deleted, afterLayout (the settings
// saved), GC_END_GENERATE. Without a pending page nothing is sent and 0 is answered; 0 too when
// the host gives no document or refuses to begin (the pending pages then stay).
struct GenerateSteps {
    std::function<void()> beforeLayout;
    std::function<int(CLayoutDoc*)> layout;
    std::function<void()> afterLayout;
};
int RunGenerate(GeneratorHost* host, std::vector<CPage*>& pending, const GenerateSteps& steps);

// Empties and deletes a pending page of the global page manager; the pointer is nulled.
void DiscardPendingPage(CPage*& page);
