#include "onlineservices/ConnectDialogs.h"

#include "onlineservices/VeltoraStrings.h"

#include "core/VisualStyles.h"
#include "platform/shell/Shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace veltora {

namespace {

// The dialog's help table {701, 770}: the help call-back's context help for its topic.
constexpr int kHelpWmHelp = 12;
constexpr int kConnectHelpTopic = 770;

QLabel* Text(QWidget* parent, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

QPushButton* Button(QWidget* parent, const char* text, int id)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    SetDlgCtrlID(button, id);
    return button;
}

// Only the library's own web address opens, in the desktop's browser.
void OpenPrivacyPolicy()
{
    const std::string address = VeltoraString(IDS_VT_PRIVACY_POLICY);
    if (IsOpenableLinkTarget(address.c_str()))
        shell::ShellOpen(address);
}

} // namespace

CConnectDlg::CConnectDlg(VeltoraHelpCallback help)
{
    setWindowTitle(QString::fromUtf8("QORVeltora 線上服務"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text(this, "QORVeltora 線上服務為您提供產品更新、使用秘訣與特別優惠。要現在連線嗎？"));
    layout->addWidget(Text(this, "連線時，本程式會將產品與系統的資訊傳送至 QORVeltora 伺服器，其中不含您的個人資料。"));
    QLabel* link = Text(this, "<a href=\"#\" style=\"color:#0000ff; text-decoration:underline\">隱私權政策</a>");
    link->setCursor(Qt::PointingHandCursor);
    SetDlgCtrlID(link, IDC_PRIVACY_LINK);
    QObject::connect(link, &QLabel::linkActivated, link, [](const QString&) { OpenPrivacyPolicy(); });
    layout->addWidget(link);
    auto* automatically = new QCheckBox(QString::fromUtf8("下次自動連線，不再詢問"), this);
    SetDlgCtrlID(automatically, IDC_CONNECT_AUTOMATICALLY);
    layout->addWidget(automatically);
    auto* buttons = new QHBoxLayout;
    QPushButton* connectNow = Button(this, "立即連線", IDC_CONNECT_NOW);
    connectNow->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(connectNow);
    buttons->addWidget(Button(this, "現在不要連線", IDC_DONT_CONNECT));
    layout->addLayout(buttons);
    if (help) {
        auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
        QObject::connect(f1, &QShortcut::activated, this, [this, help] {
            QWidget* control = QApplication::focusWidget();
            help(WindowHandle(control ? control : this), kHelpWmHelp, kConnectHelpTopic);
        });
    }
}

bool CConnectDlg::OnCommand(UINT id)
{
    if (id != IDC_CONNECT_NOW && id != IDC_DONT_CONNECT)
        return DialogBase::OnCommand(id);
    EndDialog(id == IDC_CONNECT_NOW ? IDOK : IDCANCEL);
    return true;
}

CUpdateReminderDlg::CUpdateReminderDlg()
{
    setWindowTitle(QString::fromUtf8("要現在上線檢查軟體更新嗎？"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text(this, "自上次檢查軟體更新以來已經過了 60 天。新版本發佈時，也會同時提供使用秘訣與優惠。"));
    auto* buttons = new QHBoxLayout;
    QPushButton* checkNow = Button(this, "立即檢查", IDOK);
    checkNow->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(checkNow);
    buttons->addWidget(Button(this, "稍後提醒我", IDCANCEL));
    layout->addLayout(buttons);
}

} // namespace veltora
