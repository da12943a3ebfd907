#include "discs/media/TranscodingProgressDlg.h"

#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QProgressBar>

#include <iterator>

namespace {

const DialogItemResource kItems[] = {
    {"Static", "總體進度", -1, 7, 7, 56, 8, WS_VISIBLE},
    {"msctls_progress32", "", IDC_TRANSCODE_OVERALL, 7, 17, 244, 14, DWORD{WS_VISIBLE} | WS_BORDER},
    {"Static", "目前檔案:", -1, 7, 35, 40, 8, WS_VISIBLE},
    {"msctls_progress32", "", IDC_TRANSCODE_CURRENT, 7, 45, 244, 14, DWORD{WS_VISIBLE} | WS_BORDER},
    {"Button", "取消", IDCANCEL, 201, 65, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_PUSHBUTTON},
};
const DialogResource kDialog = {"跨代碼進度", 0, 0, 258, 86, DS_SETFONT, "新細明體", 9, kItems, std::size(kItems)};

HINSTANCE Register()
{
    HINSTANCE instance = RegisterStringTable("Lumvex7", static_cast<const StringResource*>(nullptr), 0);
    RegisterDialog(instance, IDD_TRANSCODING_PROGRESS, kDialog);
    return instance;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { Register(); });

int LowWord(std::intptr_t value)
{
    return static_cast<int>(static_cast<std::uintptr_t>(value) & 0xFFFF);
}

} // namespace

HINSTANCE TranscodeResources()
{
    static HINSTANCE instance = Register();
    return instance;
}

CTranscodingProgressDlg::CTranscodingProgressDlg() = default;

bool CTranscodingProgressDlg::Create(QWidget* parent)
{
    if (parent)
        setParent(parent, windowFlags() | Qt::Dialog);
    if (!LoadTemplate(TranscodeResources(), IDD_TRANSCODING_PROGRESS))
        return false;
    ConnectButtons();
    DoDataExchange();
    handle_ = WindowHandle(this);
    setModal(false);
    show();
    return overall_ && current_;
}

void CTranscodingProgressDlg::DoDataExchange()
{
    overall_ = qobject_cast<QProgressBar*>(Item(IDC_TRANSCODE_OVERALL));
    current_ = qobject_cast<QProgressBar*>(Item(IDC_TRANSCODE_CURRENT));
}

LRESULT CTranscodingProgressDlg::WindowProc(Message& message)
{
    QProgressBar* bar = message.message <= kTranscodeSetFileRange ? current_ : overall_;
    switch (message.message) {
    case kTranscodeSetFilePos:
    case kTranscodeSetOverallPos:
        if (bar)
            bar->setValue(static_cast<int>(message.wParam));
        return cancelled_;
    case kTranscodeSetFileRange:
    case kTranscodeSetOverallRange:
        if (bar)
            bar->setRange(LowWord(static_cast<std::intptr_t>(message.wParam)), LowWord(message.lParam));
        return cancelled_;
    case kTranscodeQueryCancel:
        return cancelled_;
    default:
        return DialogBase::WindowProc(message);
    }
}

int TranscodeProgressToDialog(void* context, std::int64_t position, std::int64_t total, const BITMAPINFOHEADER*,
                              const void*, std::int32_t)
{
    // The sheet hands the steps the dialog as a widget.
    const auto* dialog = static_cast<const CTranscodingProgressDlg*>(static_cast<QWidget*>(context));
    const WPARAM percent = total > 0 ? static_cast<WPARAM>(position * 100 / total) : 0;
    return SendMessage(dialog->Handle(), kTranscodeSetFilePos, percent, 0) == 0;
}
