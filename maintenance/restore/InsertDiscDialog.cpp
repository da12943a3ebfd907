// The insert-disc dialog of the restore.

#include "maintenance/restore/InsertDiscDialog.h"

#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

using namespace restore;

namespace {

constexpr UINT kMediaMessage = WM_USER + 110;
constexpr DWORD kTab = DWORD{WS_VISIBLE} | WS_TABSTOP;

const DialogItemResource kItems[] = {
    {"Static", "請插入包含以下備份的光碟，然後按一下確定。", 0, 7, 7, 230, 18, WS_VISIBLE},
    {"Static", "", IDC_DISC_NAME_TEXT, 7, 28, 230, 10, WS_VISIBLE},
    {"Static", "", IDC_DISC_LABEL, 7, 40, 230, 10, WS_VISIBLE},
    {"Button", "確定", IDOK, 67, 60, 50, 14, kTab | BS_DEFPUSHBUTTON},
    {"Button", "略過此光碟(&S)", IDC_SKIP_DISC, 122, 60, 60, 14, kTab},
    {"Button", "取消", IDCANCEL, 187, 60, 50, 14, kTab},
};
const DialogResource kDialog{"插入光碟", 0, 0, 244, 81, DS_SETFONT, "MS Shell Dlg", 8, kItems, std::size(kItems)};

HINSTANCE Module()
{
    static HINSTANCE module = [] {
        static const StringResource kNone[] = {{6404, "插入光碟"}};
        HINSTANCE m = RegisterStringTable("LumvexRestore", kNone);
        RegisterDialog(m, IDD_INSERT_DISC, kDialog);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { Module(); });

} // namespace

CInsertDisc::CInsertDisc(const std::string& name, const std::string& label, bool allowSkip, QWidget* owner)
    : DialogBase(owner), name_(name), label_(label), allowSkip_(allowSkip)
{
    LoadTemplate(Module(), IDD_INSERT_DISC);
}

CInsertDisc::~CInsertDisc()
{
    watcher_.Stop();
}

BOOL CInsertDisc::OnInitDialog()
{
    SetDlgItemText(this, IDC_DISC_NAME_TEXT, name_.c_str());
    SetDlgItemText(this, IDC_DISC_LABEL, label_.c_str());
    if (QWidget* skip = GetDlgItem(this, IDC_SKIP_DISC))
        skip->setVisible(allowSkip_);
    watcher_.Start([this](files::MountEvent event, const std::string&) {
        if (event == files::MountEvent::MediaInserted || event == files::MountEvent::DriveAdded)
            MediaArrived();
    });
    return TRUE;
}

void CInsertDisc::MediaArrived()
{
    PostMessage(WindowHandle(this), kMediaMessage, 0, 0);
}

bool CInsertDisc::OnCommand(UINT id)
{
    if (id == IDC_SKIP_DISC && allowSkip_) {
        EndDialog(IDC_SKIP_DISC);
        return true;
    }
    return DialogBase::OnCommand(id);
}

LRESULT CInsertDisc::WindowProc(Message& message)
{
    if (message.message == kMediaMessage) {
        EndDialog(IDOK);
        return 0;
    }
    return DialogBase::WindowProc(message);
}
