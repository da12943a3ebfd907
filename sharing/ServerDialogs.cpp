#include "sharing/ServerDialogs.h"

#include "core/FolderPrompts.h"
#include "core/ProgramHelp.h"
#include "sharing/PhotoServer.h"
#include "sharing/ShareAddress.h"
#include "sharing/SharingResources.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <cstdio>

namespace {

constexpr int kServerOptionsHelp = 16300;

int ShowText(QWidget* parent, const std::string& text)
{
    return MessageBox(WindowHandle(parent), text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

bool IsDottedIpv4(const std::string& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^((25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)\\.){3}(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)$"));
    return form.match(QString::fromStdString(text)).hasMatch();
}

// ---- Server options ---------------------------------------------------------------------------

COptionsPhotoServerWebserverDlg::COptionsPhotoServerWebserverDlg(QWidget* parent) : DialogBase(parent)
{
    LoadTemplate(SharingInstance(), IDD_SERVER_OPTIONS);
}

BOOL COptionsPhotoServerWebserverDlg::OnInitDialog()
{
    if (auto* list = qobject_cast<QComboBox*>(Item(IDC_SERVER_ADDRESS))) {
        list->addItem(QString::fromUtf8(SharingString(IDS_SHARE_NOT_ASSIGNED)));
        for (const std::string& address : GetLocalIpAddresses())
            list->addItem(QString::fromStdString(address));
    }
    SelectAddress();
    SetDlgItemText(this, IDC_SERVER_PORT, std::to_string(port).c_str());
    SetDlgItemText(this, IDC_SERVER_TIMEOUT, std::to_string(timeout).c_str());
    SetDlgItemText(this, IDC_SERVER_LOG_PATH, logPath.c_str());
    CheckDlgButton(this, IDC_SERVER_LOG_ENABLE, logEnable ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_SERVER_RUN_ON_EXIT, runOnExit ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_SERVER_RUN_MONITOR, runMonitor ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_SERVER_AUTO_START, autoStart ? BST_CHECKED : BST_UNCHECKED);
    UpdateControls();
    return TRUE;
}

// The list's prefix search from entry 1 round to entry 0; entry 0 when nothing matches.
void COptionsPhotoServerWebserverDlg::SelectAddress()
{
    auto* list = qobject_cast<QComboBox*>(Item(IDC_SERVER_ADDRESS));
    if (!list)
        return;
    int found = 0;
    const QString text = QString::fromStdString(ipAddress);
    for (int step = 1; !text.isEmpty() && step <= list->count(); ++step) {
        const int index = step % list->count();
        if (list->itemText(index).startsWith(text, Qt::CaseInsensitive)) {
            found = index;
            break;
        }
    }
    list->setCurrentIndex(found);
}

void COptionsPhotoServerWebserverDlg::UpdateControls()
{
    const bool logging = IsDlgButtonChecked(this, IDC_SERVER_LOG_ENABLE) == BST_CHECKED;
    EnableDlgItem(this, IDC_SERVER_LOG_PATH, logging);
    EnableDlgItem(this, IDC_SERVER_LOG_BROWSE, logging);
    EnableDlgItem(this, IDC_SERVER_RUN_MONITOR, IsDlgButtonChecked(this, IDC_SERVER_RUN_ON_EXIT) == BST_CHECKED);
}

bool COptionsPhotoServerWebserverDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_SERVER_LOG_ENABLE:
    case IDC_SERVER_RUN_ON_EXIT:
        UpdateControls();
        return true;
    case IDC_SERVER_LOG_BROWSE: {
        char path[4096] = {};
        const std::string current = GetDlgItemText(this, IDC_SERVER_LOG_PATH);
        std::snprintf(path, sizeof path, "%s", current.c_str());
        if (BrowseForFolderPath(WindowHandle(this), path, SharingString(IDS_SHARE_LOG_FOLDER), true))
            SetDlgItemText(this, IDC_SERVER_LOG_PATH, path);
        return true;
    }
    case IDC_SERVER_OPTIONS_HELP:
        OpenProgramHelp(kServerOptionsHelp);
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}

bool COptionsPhotoServerWebserverDlg::ReadNumber(int id, int low, int high, int& value)
{
    bool ok = false;
    const long long number = QString::fromStdString(GetDlgItemText(this, id)).trimmed().toLongLong(&ok);
    if (!ok || number < low || number > high) {
        char text[256];
        std::snprintf(text, sizeof text, SharingString(IDS_SHARE_INTEGER_RANGE), low, high);
        ShowText(this, text);
        if (QWidget* control = Item(id))
            control->setFocus();
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

void COptionsPhotoServerWebserverDlg::OnOK()
{
    int newPort = 0, newTimeout = 0;
    if (!ReadNumber(IDC_SERVER_PORT, kMinPort, kMaxPort, newPort) ||
        !ReadNumber(IDC_SERVER_TIMEOUT, kMinTimeout, kMaxTimeout, newTimeout))
        return;
    port = newPort;
    timeout = newTimeout;
    logPath = GetDlgItemText(this, IDC_SERVER_LOG_PATH);
    logEnable = IsDlgButtonChecked(this, IDC_SERVER_LOG_ENABLE) == BST_CHECKED;
    runOnExit = IsDlgButtonChecked(this, IDC_SERVER_RUN_ON_EXIT) == BST_CHECKED;
    runMonitor = IsDlgButtonChecked(this, IDC_SERVER_RUN_MONITOR) == BST_CHECKED;
    autoStart = IsDlgButtonChecked(this, IDC_SERVER_AUTO_START) == BST_CHECKED;
    auto* list = qobject_cast<QComboBox*>(Item(IDC_SERVER_ADDRESS));
    const int index = list ? list->currentIndex() : 0;
    if (!IsPortAvailable("", port)) {
        ShowText(this, SharingString(IDS_SHARE_PORT_TAKEN));
        return;
    }
    ipAddress = index > 0 ? list->itemText(index).toStdString() : std::string();
    EndDialog(IDOK);
}

// ---- Address restrictions ---------------------------------------------------------------------

COptionsPhotoServerRestrictionsDlg::COptionsPhotoServerRestrictionsDlg(QWidget* parent) : DialogBase(parent)
{
    LoadTemplate(SharingInstance(), IDD_SERVER_RESTRICTIONS);
}

BOOL COptionsPhotoServerRestrictionsDlg::OnInitDialog()
{
    if (auto* edit = qobject_cast<QLineEdit*>(Item(IDC_RESTRICT_ADDRESS)))
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("^[0-9]{0,3}(\\.[0-9]{0,3}){0,3}$")), edit));
    if (auto* box = qobject_cast<QListWidget*>(Item(IDC_RESTRICT_LIST))) {
        box->setSortingEnabled(true);
        for (const std::string& entry : list.entries)
            box->addItem(QString::fromStdString(entry));
    }
    return TRUE;
}

bool COptionsPhotoServerRestrictionsDlg::OnCommand(UINT id)
{
    if (id == IDC_RESTRICT_ADD)
        Add();
    else if (id == IDC_RESTRICT_REMOVE)
        Remove();
    else
        return DialogBase::OnCommand(id);
    return true;
}

void COptionsPhotoServerRestrictionsDlg::Add()
{
    auto* box = qobject_cast<QListWidget*>(Item(IDC_RESTRICT_LIST));
    const std::string address = GetDlgItemText(this, IDC_RESTRICT_ADDRESS);
    if (!box || !IsDottedIpv4(address))
        return;
    const QString text = QString::fromStdString(address);
    for (int row = 0; row < box->count(); ++row)
        if (box->item(row)->text() == text)
            return;
    box->addItem(text);
    changed = true;
}

void COptionsPhotoServerRestrictionsDlg::Remove()
{
    changed = true;
    auto* box = qobject_cast<QListWidget*>(Item(IDC_RESTRICT_LIST));
    const int row = box ? box->currentRow() : -1;
    if (row < 0)
        return;
    delete box->takeItem(row);
    if (box->count() > 0)
        box->setCurrentRow(row < box->count() ? row : box->count() - 1);
}

void COptionsPhotoServerRestrictionsDlg::OnOK()
{
    list.entries.clear();
    if (auto* box = qobject_cast<QListWidget*>(Item(IDC_RESTRICT_LIST)))
        for (int row = 0; row < box->count(); ++row)
            if (!box->item(row)->text().isEmpty())
                list.entries.push_back(box->item(row)->text().toStdString());
    EndDialog(IDOK);
}

// ---- Shares frame -----------------------------------------------------------------------------

COptionsPhotoServerSharesDlg::COptionsPhotoServerSharesDlg(DataManager::CDataManagerContext* context,
                                                           const PhotoServerSettings& settings, QWidget* parent,
                                                           ShareItemChoosers choosers)
    : DialogBase(parent), settings(settings),
      child_(new CPhotoServerSharesChildDlg(context, settings, this, std::move(choosers)))
{
    LoadTemplate(SharingInstance(), IDD_SERVER_SHARES);
    child_->setWindowFlags(Qt::Widget);
}

BOOL COptionsPhotoServerSharesDlg::OnInitDialog()
{
    child_->OnInitDialog();
    child_->move(7, 7);
    child_->show();
    return TRUE;
}

bool COptionsPhotoServerSharesDlg::OnCommand(UINT id)
{
    if (id != IDC_SERVER_SHARES_HELP)
        return DialogBase::OnCommand(id);
    OpenProgramHelp(16100);
    return true;
}

void COptionsPhotoServerSharesDlg::OnOK()
{
    child_->UpdateData();
    settings = child_->settings;
    EndDialog(IDOK);
}
