// The Image Basket bar's content: the basket, made at the bar's first show (or when the frame
// first adds to it), which the frame reads and changes, and which leaves the browser's
// observable while the browser still is one.

#include "browser/Browser.h"
#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserPanes.h"
#include "browser/filelist/ImageBasket.h"
#include "platform/ui/Dialogs.h"

#include <QEvent>

#include <cstdlib>

// ---- The Image Basket bar ------------------------------------------------------------------

CImageBasketBar::~CImageBasketBar()
{
    DetachFromBrowser();
}

void CImageBasketBar::Attach(IBrowser* browser)
{
    browser_ = browser;
    Content()->installEventFilter(this);
}

void CImageBasketBar::CreateContent()
{
    if (!browser_ || basket_)
        return;
    basket_ = new CImageBasket(browser_, Content());
    SetDlgCtrlID(basket_, 10);
    basket_->show();
    basket_->setGeometry(Content()->contentsRect());
    browser_->Attach(basket_);
    SetHasSource(true);
}

void CImageBasketBar::DetachFromBrowser()
{
    if (!basket_)
        return;
    if (browser_)
        browser_->Detach(basket_);
    delete basket_;
    basket_ = nullptr;
    SetHasSource(false);
}

CDirRefTable CImageBasketBar::GetItems() const
{
    CDirRefTable items;
    if (basket_)
        basket_->GetEntries(items, true);
    return items;
}

CDirRefTable CImageBasketBar::GetSelected() const
{
    CDirRefTable selected;
    if (basket_)
        basket_->GetSelectedEntries(selected);
    return selected;
}

DirEntryRefCountPtr CImageBasketBar::GetFocusedItem() const
{
    return basket_ ? basket_->GetFocusedEntry() : DirEntryRefCountPtr();
}

bool CImageBasketBar::Holds(const DirEntryRefCountPtr& entry) const
{
    const CDirRefTable items = GetItems();
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        if (entry && items[i]->GetSerial() == entry->GetSerial())
            return true;
    return false;
}

CSelectionProperties* CImageBasketBar::GetSelectionProperties()
{
    return basket_ ? basket_->GetSelectionProperties() : nullptr;
}

// Entries added before the bar was first shown make the basket then.
void CImageBasketBar::AddEntries(const CDirRefTable& entries)
{
    if (!basket_ && browser_ && entries.GetCount() > 0) {
        CreateContent();
        SetContentCreated();
    }
    if (basket_)
        basket_->AddEntries(entries);
}

void CImageBasketBar::RemoveEntries(const CDirRefTable& entries)
{
    if (basket_)
        basket_->RemoveEntries(entries);
}

void CImageBasketBar::RemoveSelected()
{
    if (basket_)
        basket_->RemoveSelected();
}

void CImageBasketBar::RemoveAll()
{
    if (basket_)
        basket_->RemoveEntries(GetItems());
}

void CImageBasketBar::Select(const CDirRefTable& entries)
{
    if (!basket_)
        return;
    basket_->DeselectAll();
    std::vector<LONG> keys;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        if (entries.GetAtOrNull(i))
            keys.push_back(entries.GetAtOrNull(i)->GetSerial());
    if (!keys.empty())
        basket_->SelectEntries(keys);
    basket_->OnSelectionChanged();
}

void CImageBasketBar::SelectAll()
{
    if (basket_) {
        basket_->SelectAll();
        basket_->OnSelectionChanged();
    }
}

void CImageBasketBar::ClearSelection()
{
    if (basket_) {
        basket_->DeselectAll();
        basket_->OnSelectionChanged();
    }
}

// The selection commands by rating and kind, as the file list's.
void CImageBasketBar::Perform(const std::string& operation)
{
    if (!basket_ || operation.rfind("Select", 0) != 0)
        return;
    const UINT id = static_cast<UINT>(std::atoi(operation.c_str() + 6));
    if (id == ID_EDIT_SELECT_FILES)
        basket_->SelectFiles();
    else if (id == ID_EDIT_SELECT_PICTURES)
        basket_->SelectImages();
    else if (id >= ID_EDIT_SELECT_RATING_1 && id <= ID_EDIT_SELECT_RATING_5)
        basket_->SelectByRating(static_cast<int>(id - ID_EDIT_SELECT_RATING_1) + 1);
    else if (id == ID_EDIT_SELECT_UNRATED)
        basket_->SelectByRating(-1);
}

bool CImageBasketBar::AnswerFromContent(const std::string&, bool* value) const
{
    if (!basket_)
        return false;
    *value = false;
    return true;
}

bool CImageBasketBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Content() && event->type() == QEvent::Resize && basket_)
        basket_->setGeometry(Content()->contentsRect());
    return CSelectionPane::eventFilter(watched, event);
}
