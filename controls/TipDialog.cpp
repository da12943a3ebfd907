#include "controls/TipDialog.h"

#include "controls/ControlResources.h"
#include "platform/files/Paths.h"
#include "platform/modules/Module.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <cctype>
#include <ctime>
#include <vector>
#include <sys/stat.h>

namespace {

constexpr char kDefaultTipFile[] = "Tips.tip";
constexpr int kTipPiece = 1000;  // 999 characters and the terminator

std::string ControlString(UINT id)
{
    const char* text = FindResourceString(ControlsInstance(), id);
    return text ? text : "";
}

std::string ModuleString(HINSTANCE instance, UINT id)
{
    const char* text = FindResourceString(instance, id);
    return text ? text : "";
}

// The file's last-modified time as ctime writes it, without the line end.
std::string FileTimeStamp(std::FILE* file)
{
    struct stat info {};
    if (fstat(fileno(file), &info) != 0)
        return {};
    char text[64] = {};
    if (!ctime_r(&info.st_mtime, text))
        return {};
    std::string stamp = text;
    while (!stamp.empty() && std::isspace(static_cast<unsigned char>(stamp.back())))
        stamp.pop_back();
    return stamp;
}

bool IsSkipped(const char* line)
{
    return line[0] == ' ' || line[0] == '\t' || line[0] == ';' || line[0] == '\n' || line[0] == '\r' || line[0] == 0;
}

// The bulb with its white background in the button-shadow colour, filled from the top-left
// corner as far as the white reaches.
QImage BulbOnShadow()
{
    QImage bulb = LoadBitmapResource(ControlsInstance(), IDB_TIP_BULB).convertToFormat(QImage::Format_RGB32);
    if (bulb.isNull())
        return bulb;
    const QRgb white = bulb.pixel(0, 0);
    const QRgb shadow = ToQColor(GetSysColor(COLOR_BTNSHADOW)).rgb();
    if (white == shadow)
        return bulb;
    std::vector<QPoint> pending{QPoint(0, 0)};
    while (!pending.empty()) {
        const QPoint p = pending.back();
        pending.pop_back();
        if (!bulb.rect().contains(p) || bulb.pixel(p) != white)
            continue;
        bulb.setPixel(p, shadow);
        pending.insert(pending.end(), {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
    }
    return bulb;
}

QFont PixelFont(int pixels, QFont::StyleHint hint)
{
    QFont font;
    font.setStyleHint(hint);
    font.setFamily(hint == QFont::Serif ? "Serif" : "Sans Serif");
    font.setPixelSize(pixels);
    return font;
}

void SetIconLabel(QWidget* dialog, int id, const QPixmap& picture)
{
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(dialog, id)))
        label->setPixmap(picture);
}

}  // namespace

// ---- CTipDlg -------------------------------------------------------------------------------

CTipDlg::CTipDlg(QWidget* parent, const char* tipFile) : DialogBase(parent)
{
    LoadTemplate(ControlsInstance(), IDD_TIP);
    Commands().On(IDC_TIP_NEXT, [this] { OnNextTip(); });
    Application* app = Application::Instance();
    showAtStartup_ = !(app && app->GetProfileInt(kTipSection, "StartUp", 0));
    const std::string name = tipFile && *tipFile ? tipFile : kDefaultTipFile;
    OpenTipFile(name.front() == '/' ? name : files::Join(modules::DataFolder(), name));
}

CTipDlg::~CTipDlg()
{
    if (!file_)
        return;
    if (Application* app = Application::Instance())
        app->WriteProfileInt(kTipSection, "FilePos", static_cast<int>(std::ftell(file_)));
    std::fclose(file_);
}

void CTipDlg::OpenTipFile(const std::string& path)
{
    file_ = std::fopen(path.c_str(), "r");
    if (!file_) {
        tip_ = ControlString(IDS_TIP_NO_FILE);
        return;
    }
    Application* app = Application::Instance();
    long position = app ? static_cast<int>(app->GetProfileInt(kTipSection, "FilePos", 0)) : 0;
    const std::string stamp = FileTimeStamp(file_);
    if (app && stamp != app->GetProfileString(kTipSection, "TimeStamp", "")) {
        app->WriteProfileString(kTipSection, "TimeStamp", stamp.c_str());
        position = 0;  // a changed file starts from its first tip
    }
    if (std::fseek(file_, position, SEEK_SET) != 0) {
        ResourceMessageBox(ControlsInstance(), IDS_TIP_READ_ERROR, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    GetNextTipString();
}

void CTipDlg::NoTips()
{
    tip_ = ControlString(IDS_TIP_NO_FILE);
    EnableDlgItem(this, IDC_TIP_NEXT, false);
}

void CTipDlg::GetNextTipString()
{
    // A file that holds no tip at all would be read round and round: one wrap to the top is
    // allowed, a second end of the file means there is nothing to show.
    bool wrapped = false;
    char line[kTipPiece];
    for (;;) {
        if (!std::fgets(line, sizeof line, file_)) {
            if (wrapped) {
                NoTips();
                return;
            }
            if (std::fseek(file_, 0, SEEK_SET) != 0) {
                ResourceMessageBox(ControlsInstance(), IDS_TIP_READ_ERROR, MB_OK | MB_ICONEXCLAMATION);
                return;
            }
            wrapped = true;
            continue;
        }
        if (IsSkipped(line))
            continue;
        tip_ = line;
        while (!tip_.empty() && (tip_.back() == '\n' || tip_.back() == '\r'))
            tip_.pop_back();
        return;
    }
}

BOOL CTipDlg::OnInitDialog()
{
    CheckDlgButton(this, IDC_TIP_STARTUP, showAtStartup_ ? BST_CHECKED : BST_UNCHECKED);
    if (!file_)
        EnableDlgItem(this, IDC_TIP_NEXT, false);
    return TRUE;
}

void CTipDlg::OnNextTip()
{
    if (!file_)
        return;
    GetNextTipString();
    update();
}

void CTipDlg::OnOK()
{
    showAtStartup_ = IsDlgButtonChecked(this, IDC_TIP_STARTUP) == BST_CHECKED;
    if (Application* app = Application::Instance())
        app->WriteProfileInt(kTipSection, "StartUp", showAtStartup_ ? 0 : 1);
    DialogBase::OnOK();
}

bool CTipDlg::event(QEvent* event)
{
    if (event->type() == QEvent::WhatsThis || event->type() == QEvent::EnterWhatsThisMode)
        return true;  // help requests are swallowed
    return DialogBase::event(event);
}

QRect CTipDlg::ItemRect(int id)
{
    QWidget* item = GetDlgItem(this, id);
    return item ? item->geometry() : QRect();
}

void CTipDlg::paintEvent(QPaintEvent* event)
{
    DialogBase::paintEvent(event);
    QPainter painter(this);
    const QRect frame = ItemRect(IDC_TIP_FRAME);
    const QRect text = ItemRect(IDC_TIP_TEXT);
    const QRect icon = ItemRect(IDC_TIP_BULB);
    const QColor shadow = ToQColor(GetSysColor(COLOR_BTNSHADOW));
    painter.fillRect(frame, ToQColor(GetSysColor(COLOR_WINDOW)));
    painter.fillRect(QRect(QPoint(frame.left(), frame.top()), QPoint(text.left() - 10, frame.bottom())), shadow);
    painter.fillRect(QRect(frame.left(), icon.bottom() + 6, frame.width(), 1), shadow);
    const QImage bulb = BulbOnShadow();
    if (!bulb.isNull())
        painter.drawImage(icon.topLeft(), bulb);
    painter.setPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
    painter.setFont(PixelFont(22, QFont::Serif));
    painter.drawText(QPoint(text.left(), icon.top() + QFontMetrics(painter.font()).ascent()),
                     QString::fromStdString(ControlString(IDS_TIP_HEADING)));
    painter.setFont(PixelFont(16, QFont::SansSerif));
    painter.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(tip_));
}

// ---- CNoShowMessageBox ---------------------------------------------------------------------

CNoShowMessageBox::CNoShowMessageBox(QWidget* parent, HINSTANCE instance, UINT messageId, UINT captionId,
                                     UINT iconId)
    : DialogBase(parent), instance_(instance), messageId_(messageId), captionId_(captionId), iconId_(iconId)
{
    LoadTemplate(ControlsInstance(), IDD_NOSHOW);
    Commands().On(IDC_NOSHOW_CHECK, [this] { checked_ = IsDlgButtonChecked(this, IDC_NOSHOW_CHECK) == BST_CHECKED; });
}

CNoShowMessageBox::CNoShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                                     const char* section, const char* value, HINSTANCE instance, UINT iconId)
    : CNoShowMessageBox(parent, instance, 0, 0, iconId)
{
    text_ = text;
    caption_ = caption;
    section_ = section ? section : "";
    value_ = value ? value : "";
}

int CNoShowMessageBox::ShowIfEnabled()
{
    Application* app = Application::Instance();
    if (app && !section_.empty() && app->GetProfileInt(section_.c_str(), value_.c_str(), 1) == 0)
        return IDOK;
    const int result = Show();
    if (checked_ && app && !section_.empty())
        app->WriteProfileInt(section_.c_str(), value_.c_str(), 0);
    return result;
}

int CNoShowMessageBox::Show()
{
    QApplication::beep();
    return DoModal();
}

BOOL CNoShowMessageBox::OnInitDialog()
{
    const bool system = iconId_ >= IDI_APPLICATION && iconId_ <= IDI_ASTERISK;
    const QPixmap icon = system ? LoadSystemIcon(iconId_).pixmap(32, 32)
                                : QPixmap::fromImage(LoadIconImage(instance_, iconId_, 32, 32));
    SetIconLabel(this, IDC_NOSHOW_ICON, icon);
    SetDlgItemText(this, IDC_NOSHOW_TEXT, messageId_ ? ModuleString(instance_, messageId_).c_str() : text_.c_str());
    setWindowTitle(QString::fromStdString(captionId_ ? ModuleString(instance_, captionId_) : caption_));
    return TRUE;
}

// ---- COkCancelNoShowMessageBox -------------------------------------------------------------

COkCancelNoShowMessageBox::COkCancelNoShowMessageBox(HINSTANCE instance, UINT messageId, UINT checkId,
                                                     UINT captionId, UINT iconId, int answer, QWidget* parent,
                                                     bool relabel)
    : DialogBase(parent),
      relabel_(relabel),
      answer_(answer),
      messageId_(messageId),
      checkId_(checkId),
      captionId_(captionId),
      iconId_(iconId),
      instance_(instance)
{
    LoadTemplate(ControlsInstance(), IDD_OKCANCEL_NOSHOW);
    Commands().On(IDC_OKCANCEL_CHECK, [this] { OnCheck(); });
}

BOOL COkCancelNoShowMessageBox::OnInitDialog()
{
    setWindowTitle(QString::fromStdString(ModuleString(instance_, captionId_)));
    SetDlgItemText(this, IDC_OKCANCEL_TEXT, ModuleString(instance_, messageId_).c_str());
    SetDlgItemText(this, IDC_OKCANCEL_CHECK, ModuleString(instance_, checkId_).c_str());
    SetIconLabel(this, IDC_OKCANCEL_ICON, LoadSystemIcon(iconId_).pixmap(32, 32));
    if (relabel_) {
        SetDlgItemText(this, IDOK, ControlString(IDS_ANSWER_YES).c_str());
        SetDlgItemText(this, IDCANCEL, ControlString(IDS_ANSWER_NO).c_str());
    }
    CheckDlgButton(this, IDC_OKCANCEL_CHECK, answer_ ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(this, IDCANCEL, !answer_);  // a ticked box leaves only OK, as ticking it does
    return TRUE;
}

void COkCancelNoShowMessageBox::OnCheck()
{
    answer_ = IsDlgButtonChecked(this, IDC_OKCANCEL_CHECK) == BST_CHECKED ? 1 : 0;
    EnableDlgItem(this, IDCANCEL, !answer_);
}
