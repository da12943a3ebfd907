#include "browser/trees/ExcludedFoldersProgressDlg.h"

#include "controls/SmallControls.h"
#include "core/WindowUtils.h"
#include "platform/ui/SystemLook.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr UINT_PTR kStepTimer = 1;
constexpr UINT kStepMilliseconds = 10;
constexpr char kText[] = "正在變更排除的資料夾清單，請稍候...";
constexpr char kCaption[] = "排除的資料夾";

} // namespace

CExcludedFoldersProgressDialog::CExcludedFoldersProgressDialog(QWidget* parent) : DialogBase(parent)
{
    setWindowTitle(QString::fromUtf8(kCaption));
    // No close box: only the worker's end closes the box.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint &
                   ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QString::fromUtf8(kText), this);
    SetDlgCtrlID(text, IDC_EXCLUSION_TEXT);
    layout->addWidget(text);
    snake_ = new CEZSnakeCtrl(this);
    SetDlgCtrlID(snake_, IDC_EXCLUSION_SNAKE);
    snake_->setMinimumSize(240, 14);
    layout->addWidget(snake_);
}

CExcludedFoldersProgressDialog::~CExcludedFoldersProgressDialog()
{
    if (timer_)
        KillTimer(WindowHandle(this), timer_);
}

BOOL CExcludedFoldersProgressDialog::OnInitDialog()
{
    DialogBase::OnInitDialog();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    snake_->SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
    snake_->SetColors(LightenColor(highlight, 0.5), highlight);
    snake_->update();
    timer_ = SetTimer(WindowHandle(this), kStepTimer, kStepMilliseconds);
    return TRUE;
}

void CExcludedFoldersProgressDialog::Close()
{
    if (timer_) {
        KillTimer(WindowHandle(this), timer_);
        timer_ = 0;
    }
    closed_ = true;
    EndDialog(IDOK);
}

LRESULT CExcludedFoldersProgressDialog::WindowProc(Message& message)
{
    if (message.message == WM_TIMER && message.wParam == kStepTimer) {
        if (*done_)
            Close();
        else
            snake_->Step();
        return 0;
    }
    if (message.message == WM_CLOSE) {
        // Closing before the worker's end would free what the worker still uses.
        if (*done_)
            Close();
        return 0;
    }
    return DialogBase::WindowProc(message);
}
