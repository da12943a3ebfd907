#include "acquire/devices/AcquireFLController.h"

#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "platform/shell/Shell.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// The small-icon size the check box takes.
constexpr int kCheckBoxSize = 16;
constexpr UINT kSpaceKey = Qt::Key_Space;

} // namespace

CAcquireFLController::CAcquireFLController(IBrowser* browser) : CFileListControllerBase(browser, 0) {}

CAcquireFLController::~CAcquireFLController()
{
    // The base's fetch thread asks the item count, which the kinds answer: it must end while
    // this object is still whole.
    StopFetchThread(INFINITE);
}

void CAcquireFLController::AttachList(CFileListCtrl* list)
{
    SetListCtrl(list);
    if (list)
        list->Reload(0);
}

int CAcquireFLController::IsItemChecked(int item) const
{
    return item >= 0 && static_cast<std::size_t>(item) < checks_.size() ? checks_[static_cast<std::size_t>(item)] : 0;
}

void CAcquireFLController::SetItemCheck(int item, int state)
{
    if (item < 0 || static_cast<std::size_t>(item) >= checks_.size())
        return;
    checks_[static_cast<std::size_t>(item)] = state;
    if (CFileListCtrl* list = GetListCtrl())
        list->RedrawItem(item, false);
}

void CAcquireFLController::SetAllChecks(int state)
{
    for (int& check : checks_)
        check = state;
    RedrawList();
    UpdateWizardButtons();
}

void CAcquireFLController::ResetChecks()
{
    const int count = GetItemCount(true);
    checks_.assign(static_cast<std::size_t>(count < 0 ? 0 : count), 1);
}

void CAcquireFLController::ToggleSelectedChecks(int item)
{
    CFileListCtrl* list = GetListCtrl();
    if (!list || item < 0 || static_cast<std::size_t>(item) >= checks_.size())
        return;
    const int state = IsItemChecked(item) ? 0 : 1;
    bool any = false;
    for (std::size_t i = 0; i < checks_.size(); ++i) {
        if (list->IsItemSelected(static_cast<int>(i))) {
            checks_[i] = state;
            any = true;
        }
    }
    if (!any)
        checks_[static_cast<std::size_t>(item)] = state;
    RedrawList();
    UpdateWizardButtons();
}

RECT CAcquireFLController::GetCheckBoxRect(const RECT& item)
{
    return RECT{item.right - kCheckBoxSize, item.top, item.right, item.top + kCheckBoxSize};
}

void CAcquireFLController::DrawItemCheckBox(int item, HDC dc, const RECT& rect)
{
    if (!dc)
        return;
    const RECT box = GetCheckBoxRect(rect);
    QStyleOptionButton option;
    option.rect = QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
    option.state = QStyle::State_Enabled | (IsItemChecked(item) ? QStyle::State_On : QStyle::State_Off);
    QStyle* style = QApplication::style();
    if (style)
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &dc->Painter());
}

void CAcquireFLController::DrawOverlayIcons(int item, HDC dc, const RECT& itemRect, bool)
{
    DrawItemCheckBox(item, dc, itemRect);
}

bool CAcquireFLController::OnItemClick(int item, const RECT& thumbnail, POINT point)
{
    CFileListCtrl* list = GetListCtrl();
    if (!list)
        return false;
    // The box is drawn in the painter's overlay area of the cell; the click is judged there.
    const RECT area = list->GetOverlayAreaRect();
    const RECT overlay{thumbnail.left + area.left, thumbnail.top + area.top, thumbnail.left + area.right,
                       thumbnail.top + area.bottom};
    const RECT box = GetCheckBoxRect(overlay);
    bool handled = false;
    if (point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom) {
        if (list->IsItemSelected(item)) {
            ToggleSelectedChecks(item);
            handled = true;
        } else {
            SetItemCheck(item, IsItemChecked(item) ? 0 : 1);
        }
        UpdateWizardButtons();
    }
    RedrawList();
    return handled;
}

void CAcquireFLController::OnListKeyDown(UINT key, UINT)
{
    CFileListCtrl* list = GetListCtrl();
    if (key == kSpaceKey && list)
        ToggleSelectedChecks(list->GetFocusedItem());
}

SIZE CAcquireFLController::GetThumbCellSize()
{
    SIZE size{80, 60};
    if (COptions* options = GetOptions()) {
        LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
        if (acquire.Get())
            size = SIZE{acquire->thumbSizeWidth, acquire->thumbSizeHeight};
    }
    return size;
}

void CAcquireFLController::ReloadKeepSelection()
{
    if (CFileListCtrl* list = GetListCtrl())
        list->Reload(0);
}

DirEntryRefCountPtr CAcquireFLController::GetFirstEntry()
{
    return GetEntryForFetch(0);
}

int CAcquireFLController::IconIndexOfName(const std::string& name)
{
    if (name.find('.') == std::string::npos)
        return -1;
    return SystemIconIndexOfType(shell::FileMimeTypeByName(name, false),
                                 [&name] { return shell::FileTypeIconByName(name, false); });
}

void CAcquireFLController::UpdateWizardButtons()
{
    if (page_)
        page_->UpdateWizardButtons();
}

void CAcquireFLController::RedrawList()
{
    if (CFileListCtrl* list = GetListCtrl())
        list->RedrawWindow();
}

void CAcquireFLController::PostRedrawItem(int item)
{
    HWND window = GetListWindow();
    if (window && IsWindow(window))
        PostMessage(window, LVM_REDRAWITEMS, static_cast<WPARAM>(item), static_cast<LPARAM>(item));
}
