// The page's property views and its page-content dialog.
#include "printlayout/papersheet/PaperSheetPage.h"
#include "printlayout/papersheet/PropertyViews.h"

namespace {

// The view for the page as it stands: the custom paper-type view while the placeholder is
// chosen.
CPropertiesView* MakeView(CPaperSheetPage* page, bool limited)
{
    char name[512] = {};
    if (page->GetName(name, sizeof name) == CPaperSheetPage::PlaceholderName())
        return new CCustomPagePropView(page);
    if (limited)
        return new CPaperSheetPropViewLimited(page);
    return new CPaperSheetPropView(page);
}

QWidget* CreateView(CPaperSheetPage* page, bool limited, QWidget* parent)
{
    CPropertiesView* view = MakeView(page, limited);
    if (!view->Create(parent)) {
        delete view;
        return nullptr;
    }
    return view;
}

} // namespace

QWidget* CPaperSheetPage::CreatePropertiesFormView(QWidget* parent, QSize& size)
{
    ReleasePropertiesFormView();
    SetPropertiesView(CreateView(this, false, parent));
    return CPage::CreatePropertiesFormView(parent, size);
}

QWidget* CPaperSheetPage::CreatePropertiesFormViewLimited(QWidget* parent, QSize& size)
{
    ReleasePropertiesFormView();
    SetPropertiesView(CreateView(this, true, parent));
    return CPage::CreatePropertiesFormViewLimited(parent, size);
}

int CPaperSheetPage::ShowPropertiesDialog()
{
    PageContentDialog dialog(this, this);
    if (dialog.DoModal() != IDOK)
        return 0;
    if (parentWidget()) {
        parentWidget()->update();
        ViewHasSized(-1, -1);
    }
    return 1;
}
