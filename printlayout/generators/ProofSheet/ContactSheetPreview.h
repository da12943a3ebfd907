#pragma once
// The contact-sheet wizard's preview: the pages of thumbnails one at a time, stepping forward
// and back through the pictures.
//
// Used on the user-interface thread only.

#include "printlayout/generators/ProofSheet/ContactSheetLayout.h"
#include "printlayout/generators/common/PreviewWindow.h"

class ContactSheetPreviewWnd : public PreviewWindow {
public:
    ContactSheetPreviewWnd(ContactSheetSettings* settings, std::vector<CImageSignature>* images,
                           QWidget* parent = nullptr);

    // Makes the pending page (in the settings' paper and orientation, with their margins) and
    // shows it; the caller owns it. Null when the page manager makes none.
    CPage* CreatePage();
    void SetTemplates(const ContactSheetTemplates& templates) { templates_ = templates; }

    // After the pictures or the grid changed: from the first page again.
    void Paginate();
    void NextPage();
    void PreviousPage();
    // The shown page built again from its first picture (after a change that keeps the page).
    void Relayout();
    void BuildPage() override;
    const ContactSheetPager& GetPager() const { return pager_; }

protected:
    void AfterPaperChange() override { Relayout(); }

private:
    ContactSheetSettings* settings_;
    std::vector<CImageSignature>* images_;
    ContactSheetTemplates templates_;
    ContactSheetPager pager_;
};
