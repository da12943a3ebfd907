#include "editing/pages/PresetNameDialog.h"

#include "platform/base/Text.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/ImageResources.h"

#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kPresetNameChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};

const DialogItemResource kNameItems[] = {
    {"Static", "請為預設值輸入名稱:", -1, 7, 7, 248, 9, WS_VISIBLE},
    {"Edit", "", IDC_PRESET_NAME, 7, 19, 248, 14, kPresetNameChild | WS_BORDER},
    {"Button", "確定", IDOK, 151, 40, 50, 14, kPresetNameChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 205, 40, 50, 14, kPresetNameChild},
};
const DialogResource kName = {"新增預設值",         0, 0, 262, 61, DS_SETFONT, "MS Shell Dlg", 8, kNameItems,
                              std::size(kNameItems)};

const DialogItemResource kCreditsItems[] = {
    {"Static", "", IDC_CREDITS_AREA, 15, 16, 185, 59, WS_VISIBLE},
    {"Button", "確定", IDOK, 84, 76, 50, 13, kPresetNameChild | BS_DEFPUSHBUTTON},
};
const DialogResource kCredits = {
    "鳴謝", 0, 0, 217, 90, DS_SETFONT, "MS Shell Dlg", 8, kCreditsItems, std::size(kCreditsItems)};

constexpr char kBitmapLine = '\b';
constexpr char kCyanLine = '\t';
constexpr char kTitleLine = '\n';
constexpr char kYellowLine = '\r';
constexpr char kPlainLine = '\x01';

// The mode's credits name what made it rather than who: the editing mode and the suite.
const std::vector<std::string> kLines = {
    std::string("Edit Mode was created by:") + kTitleLine,
    "",
    "",
    std::string("Lumvex Edit Mode") + kPlainLine,
    "",
    std::string("The Lumvex picture suite") + kPlainLine,
    "",
    std::string("Lumvex 7") + kPlainLine,
    "",
    "",
    "",
    "",
};

struct LineStyle {
    int pixels;
    int weight;
    bool underline;
    QColor colour;
};

LineStyle StyleOf(char code)
{
    switch (code) {
    case kCyanLine:
        return {17, 700, false, QColor(0, 255, 255)};
    case kTitleLine:
        return {21, 700, true, QColor(255, 0, 0)};
    case kYellowLine:
        return {19, 700, false, QColor(255, 255, 0)};
    default:
        return {15, 100, false, QColor(255, 255, 255)};
    }
}

// Bitmaps are named by number, as "#3602" or "3602"; the module has no others.
QImage BitmapNamed(const std::string& name)
{
    const char* digits = name.c_str() + (name.rfind('#', 0) == 0 ? 1 : 0);
    if (!*digits || std::strspn(digits, "0123456789") != std::strlen(digits) || std::strlen(digits) > 9)
        return QImage();
    return LoadBitmapResource(PresetDialogsInstance(), static_cast<UINT>(std::strtoul(digits, nullptr, 10)));
}

} // namespace

HINSTANCE PresetDialogsInstance()
{
    static HINSTANCE instance = [] {
        HINSTANCE module = RegisterStringTable("LumvexEditing", nullptr, 0);
        RegisterDialog(module, IDD_PRESET_NAME, kName);
        RegisterDialog(module, IDD_CREDITS, kCredits);
        return module;
    }();
    return instance;
}
[[maybe_unused]] const bool kPresetNameTemplatesListed = ListDialogTemplates([] { PresetDialogsInstance(); });

// ---- The name dialog -----------------------------------------------------------------------

std::intptr_t PresetNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowUserData(dialog, lParam);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    if (wParam >= 0x10000)
        return TRUE; // a control's notice, not a button
    auto* buffer = reinterpret_cast<char*>(GetWindowUserData(dialog));
    if (buffer) {
        const std::string name = GetDlgItemText(dialog, IDC_PRESET_NAME);
        const std::size_t length = Utf8CutLength(name.c_str(), name.size(), kPresetNameBufferSize - 1);
        std::memcpy(buffer, name.data(), length);
        buffer[length] = '\0';
        if (std::strcmp(buffer, kCreditsWord) == 0) {
            CCredits credits(WidgetFromHandle(dialog));
            credits.DoModal();
        }
    }
    EndDialog(dialog, static_cast<std::intptr_t>(wParam & 0xFFFF));
    return TRUE;
}

std::intptr_t RunPresetNameDialog(HWND owner, char* buffer)
{
    return DialogBoxParam(PresetDialogsInstance(), IDD_PRESET_NAME, owner, PresetNameDlgProc,
                          reinterpret_cast<LPARAM>(buffer));
}

// ---- The credits window --------------------------------------------------------------------

// The scrolling area: what has been drawn so far, kept between ticks.
class CreditsArea : public QWidget {
public:
    QImage canvas;

    void ScrollUp()
    {
        if (canvas.height() < 2)
            return;
        const qsizetype row = canvas.bytesPerLine();
        std::memmove(canvas.bits(), canvas.bits() + row, static_cast<std::size_t>(row) * (canvas.height() - 1));
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        canvas = QImage(size(), QImage::Format_RGB32);
        canvas.fill(Qt::black);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, canvas);
    }
};

CCredits::CCredits(QWidget* parent, const std::vector<std::string>* lines)
    : DialogBase(parent), lines_(lines ? *lines : kLines)
{
    LoadTemplate(PresetDialogsInstance(), IDD_CREDITS);
}

CCredits::~CCredits() = default;

const std::vector<std::string>& CCredits::CreditLines()
{
    return kLines;
}

const QImage& CCredits::Canvas() const
{
    static const QImage none;
    return area_ ? area_->canvas : none;
}

BOOL CCredits::OnInitDialog()
{
    area_ = new CreditsArea;
    ReplaceDlgItem(this, IDC_CREDITS_AREA, area_);
    area_->canvas = QImage(area_->size(), QImage::Format_RGB32);
    area_->canvas.fill(Qt::black);
    lineHeight_ = 15;
    index_ = 0;
    step_ = 1;
    scrolled_ = 0;
    firstPaint_ = true;
    justStarted_ = false;
    bitmapShowing_ = false;
    stopped_ = lines_.empty();
    if (!stopped_)
        SetTimer(WindowHandle(this), kTimer, kTickMs);
    return TRUE;
}

void CCredits::Stop()
{
    stopped_ = true;
    KillTimer(WindowHandle(this), kTimer);
}

void CCredits::OnOK()
{
    Stop();
    EndDialog(IDOK);
}

LRESULT CCredits::WindowProc(Message& message)
{
    if (message.message == WM_TIMER && message.wParam == kTimer) {
        OnTimer(kTimer);
        return 0;
    }
    return DialogBase::WindowProc(message);
}

void CCredits::OnTimer(UINT_PTR id)
{
    if (id != kTimer || stopped_ || !area_)
        return;
    if (!bitmapShowing_) {
        if (step_ % lineHeight_ == 0) {
            step_ = 1;
            text_ = lines_[static_cast<std::size_t>(index_)];
            index_ = (index_ + 1) % static_cast<int>(lines_.size());
            scrolled_ = 0;
            justStarted_ = true;
        }
        ++step_;
    }
    area_->ScrollUp();
    ++scrolled_;
    DrawStep();
    area_->update();
}

bool CCredits::StartBitmap(const std::string& name)
{
    bitmap_ = BitmapNamed(name);
    if (bitmap_.isNull()) {
        Stop();
        const std::string text =
            "Could not find bitmap resource \"" + name + "\". Be sure to assign the bitmap a QUOTED resource name";
        MessageBox(WindowHandle(this), text.c_str(), windowTitle().toUtf8().constData(), MB_OK);
        return false;
    }
    bitmapLeft_ = area_->canvas.width() / 2 - bitmap_.width() / 2;
    bitmapShowing_ = true;
    return true;
}

// The bitmap's top rows, as many as have scrolled in, along the area's bottom.
void CCredits::DrawBitmapRows()
{
    QImage& canvas = area_->canvas;
    if (bitmap_.height() < scrolled_) {
        bitmap_ = QImage();
        bitmapShowing_ = false;
        scrolled_ = 0;
        text_.clear();
        step_ = 1;
        return;
    }
    QPainter painter(&canvas);
    painter.drawImage(QRect(bitmapLeft_, canvas.height() - scrolled_, bitmap_.width(), scrolled_), bitmap_,
                      QRect(0, 0, std::max(1, bitmap_.width() - 1), scrolled_));
}

void CCredits::DrawStep()
{
    QImage& canvas = area_->canvas;
    const bool hasLine = !text_.empty();
    const char code = hasLine ? text_.back() : 0;
    const std::string shown = hasLine ? text_.substr(0, text_.size() - 1) : std::string();
    LineStyle style = StyleOf(code);
    if (code == kBitmapLine) {
        if (!bitmapShowing_ && !StartBitmap(shown))
            return;
    } else if (hasLine) {
        lineHeight_ = style.pixels;
    }
    {
        QPainter painter(&canvas);
        if (firstPaint_)
            painter.fillRect(canvas.rect(), Qt::black);
        else
            painter.fillRect(QRect(0, canvas.height() - 1, canvas.width(), 1), Qt::black);
        firstPaint_ = false;
    }
    if (bitmapShowing_) {
        DrawBitmapRows();
        return;
    }
    if (!hasLine)
        return;
    QPainter painter(&canvas);
    QFont font("Arial");
    font.setPixelSize(style.pixels);
    font.setWeight(static_cast<QFont::Weight>(style.weight));
    font.setUnderline(style.underline);
    font.setStyleStrategy(QFont::PreferQuality);
    painter.setFont(font);
    painter.setPen(style.colour);
    const QRect band(0, canvas.height() - scrolled_, canvas.width(), scrolled_);
    painter.setClipRect(band);
    painter.drawText(QRect(band.left(), band.top(), band.width(), style.pixels + 8),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(shown));
    justStarted_ = false;
}
