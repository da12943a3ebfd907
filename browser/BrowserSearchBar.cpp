// The search bar and the search pane it holds.

#include "browser/BrowserPanes.h"

#include "browser/BrowserResources.h"
#include "browser/search/SearchMainWnd.h"

#include <QVBoxLayout>

CSearchBar::CSearchBar(QWidget* parent)
    : CBrowserPane(ID_PANE_SEARCH, QString::fromUtf8(BrowserString(IDS_BROWSER_SEARCH_PANE)), parent)
{
    auto* layout = new QVBoxLayout(Content());
    layout->setContentsMargins(0, 0, 0, 0);
}

CSearchBar::~CSearchBar()
{
    DetachFromBrowser();
}

void CSearchBar::Attach(IBrowser* browser)
{
    browser_ = browser;
    if (pane_ || !browser_)
        return;
    pane_ = new CSearchMainWnd(browser_, Content());
    pane_->setObjectName(QStringLiteral("searchPane"));
    Content()->layout()->addWidget(pane_);
    pane_->show();
}

// The pane leaves the browser's observable while the browser still is one.
void CSearchBar::DetachFromBrowser()
{
    if (!pane_)
        return;
    pane_->Detach();
    delete pane_;
    pane_ = nullptr;
}

void CSearchBar::Perform(const std::string& operation)
{
    if (!pane_)
        return;
    if (operation == "SearchInFolder")
        pane_->SearchInFolder();
    else if (operation == "SearchForCategory")
        pane_->SearchInCategory();
    else if (operation == "StartMode3")
        pane_->PrepareSearch(3);
    else if (operation == "StartMode4")
        pane_->PrepareSearch(4);
}
