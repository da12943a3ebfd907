// The hosted file-list controller as the frame's current list, and the making of the frame's
// file-list area: the controller's area when the frame hosts it, else the plain list.

#include "browser/Browser.h"

#include "browser/BrowserFileList.h"
#include "browser/BrowserFileListHost.h"
#include "browser/BrowserList.h"
#include "browser/filelist/FileListControl.h"
#include "model/EntrySelection.h"

#include <QBoxLayout>

namespace {

class HostedBrowserList : public IBrowserList {
public:
    explicit HostedBrowserList(CBrowser& frame) : frame_(frame) {}

    QWidget* ListWindow() override { return Controller() ? Controller()->GetListControl() : nullptr; }
    void FocusList() override
    {
        if (CBrowserFileListController* c = Controller())
            c->SetListFocus();
    }

    // The controller fills itself from the browser's notices (a completed browse, the last
    // batch), so the frame's table adds nothing.
    void SetEntries(const CDirRefTable&) override {}
    void GetEntries(CDirRefTable& out, bool all) override
    {
        if (CBrowserFileListController* c = Controller())
            c->GetEntries(out, all);
    }
    int GetItemCount() override { return Controller() ? Controller()->GetItemCount(true) : 0; }
    int GetSelectedCount() override { return Controller() ? Controller()->GetSelectedCount() : 0; }
    DirEntryRefCountPtr GetFocusedEntry() override
    {
        return Controller() ? Controller()->GetFocusedEntry() : DirEntryRefCountPtr();
    }
    CSelectionProperties* GetSelectionProperties() override;

    void SetViewFilterMode(UINT stringId, bool redraw) override
    {
        if (CBrowserFileListController* c = Controller())
            c->SetEmptyTextId(static_cast<int>(stringId), redraw);
    }
    int GetCachedTopIndex(bool recompute) override
    {
        return Controller() ? Controller()->GetCachedTopIndex(recompute) : 0;
    }
    void Relayout() override
    {
        if (CBrowserFileListController* c = Controller())
            c->RelayoutWrapper();
    }
    void InvalidateList() override
    {
        if (CBrowserFileListController* c = Controller())
            c->InvalidateList();
    }
    void RedrawItem(LONG key) override
    {
        if (CBrowserFileListController* c = Controller())
            c->OnThumbnailArrived(key);
    }
    void SetViewMode(int style) override;
    bool IsDetailsView() override { return Controller() && Controller()->IsViewMode1(); }
    void AutoFitColumns() override
    {
        if (CBrowserFileListController* c = Controller())
            c->AutoSizeColumns();
    }
    void RebuildColumns(int rebuild) override
    {
        if (CBrowserFileListController* c = Controller())
            if (CFileListCtrl* list = c->GetListCtrl())
                list->UpdateColumnHeaders(rebuild != 0);
    }
    void SaveColumnOrder() override
    {
        if (CBrowserFileListController* c = Controller())
            c->SaveColumnOrder();
    }
    void RequestVisibleThumbnails() override
    {
        if (CBrowserFileListController* c = Controller())
            c->RequestVisibleThumbnails();
    }
    void ClearCutMarks() override
    {
        if (CBrowserFileListController* c = Controller())
            c->ClearCutMarks();
    }

    void SelectItemsByKey(const std::vector<int>& keys) override
    {
        if (CBrowserFileListController* c = Controller())
            c->SelectEntries(std::vector<LONG>(keys.begin(), keys.end()));
    }
    int SelectAll() override { return Controller() ? Controller()->SelectAll() : 0; }
    int SelectAllFiles() override { return Controller() ? Controller()->SelectFiles() : 0; }
    int SelectAllPictures() override { return Controller() ? Controller()->SelectImages() : 0; }
    void DeselectAll() override
    {
        if (CBrowserFileListController* c = Controller())
            c->DeselectAll();
    }
    void InvertSelection() override
    {
        if (CBrowserFileListController* c = Controller())
            c->InvertSelection();
    }
    void SelectByRating(int rating) override
    {
        if (CBrowserFileListController* c = Controller())
            c->SelectByRating(rating);
    }
    void SelectNext() override
    {
        if (CBrowserFileListController* c = Controller())
            c->SelectNext();
    }
    void SelectPrevious() override
    {
        if (CBrowserFileListController* c = Controller())
            c->SelectPrevious();
    }
    bool IsFocusOnFirst() override { return Controller() && Controller()->IsFocusOnFirst(); }
    bool IsFocusOnLast() override { return Controller() && Controller()->IsFocusOnLast(); }
    void BeginLabelEdit() override
    {
        if (CBrowserFileListController* c = Controller())
            c->BeginRename();
    }

private:
    CBrowserFileListController* Controller() const { return frame_.GetFileListController(); }

    CBrowser& frame_;
    CSelectionProperties summary_{1};
    // The serials of the selection the summary was computed for: the command states read it
    // every few milliseconds, and the summary asks the catalogue of every entry.
    std::vector<LONG> summarised_;
    bool computed_ = false;
};

CSelectionProperties* HostedBrowserList::GetSelectionProperties()
{
    CDirRefTable selected;
    GetEntries(selected, false);
    std::vector<LONG> serials;
    serials.reserve(static_cast<std::size_t>(selected.GetCount()));
    for (std::int32_t i = 0; i < selected.GetCount(); ++i)
        serials.push_back(selected[i]->GetSerial());
    if (!computed_ || serials != summarised_) {
        ComputeEntrySelection(summary_, selected);
        summarised_ = std::move(serials);
        computed_ = true;
    }
    return &summary_;
}

// The controller stores the style in the options itself; a value outside the styles (the
// frame's step between the two details styles) fills the list again with its selection.
void HostedBrowserList::SetViewMode(int style)
{
    CBrowserFileListController* c = Controller();
    if (!c)
        return;
    if (style >= 0 && style <= 5)
        c->SetViewMode(style);
    else
        c->ReloadKeepSelection();
}

} // namespace

std::unique_ptr<IBrowserList> MakeHostedBrowserList(CBrowser& frame)
{
    return std::make_unique<HostedBrowserList>(frame);
}

void CBrowser::CreateFileListArea(QWidget* central)
{
    QWidget* strip = reinterpret_cast<QWidget*>(viewFilter_->GetControl());
    if (HostsFileListController() && HostFileListController(central, strip)) {
        hostedList_ = MakeHostedBrowserList(*this);
        list_ = hostedList_.get();
        return;
    }
    fileList_ = new CBrowserFileList(Instance(), central);
    static_cast<QBoxLayout*>(central->layout())->addWidget(fileList_, 1);
    list_ = fileList_;
    // As the file list's controller does: the panes that follow the selection (the properties
    // pane among them) hear of every change of it.
    QObject::connect(fileList_, &QListWidget::itemSelectionChanged, this, [this] {
        CDirRefTable selected;
        GetEntries(kSourceFileList, selected, 1);
        NotifyFocusedBasketEntry(selected);
    });
}
