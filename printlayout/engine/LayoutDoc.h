#pragma once
// The pages of a print-layout project: the pages themselves and the template each was made
// from, in order, and the document's title. The document owns both lists and destroys them
// through the page manager of each page (DeleteContents, and the destructor).
//
// Used on the user-interface thread only.

#include <string>
#include <vector>

class CPage;

class CLayoutDoc {
public:
    CLayoutDoc() = default;
    CLayoutDoc(const CLayoutDoc&) = delete;
    CLayoutDoc& operator=(const CLayoutDoc&) = delete;
    ~CLayoutDoc();

    // The document takes the page; 0 for null or a page it holds already.
    int AddPage(CPage* page);
    int AddTemplate(CPage* page);
    int GetNumPages() const { return static_cast<int>(pages_.size()); }
    int GetNumTemplates() const { return static_cast<int>(templates_.size()); }
    // Null for an index outside the lists.
    CPage* GetPageAt(int index) const;
    CPage* GetTemplateAt(int index) const;

    // Destroys every page and template.
    void DeleteContents();
    const std::string& GetTitle() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    void EmptyTitle() { title_.clear(); }

private:
    bool Holds(const CPage* page) const;

    std::vector<CPage*> pages_;
    std::vector<CPage*> templates_;
    std::string title_;
};
