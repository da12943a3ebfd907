#include "dialogs/AboutBox.h"

#include "core/FileVersionInfo.h"
#include "core/VisualStyles.h"
#include "dialogs/CaptionFilterDialogs.h"
#include "platform/modules/Module.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/ImageResources.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>

namespace {

constexpr DWORD kVisible = WS_VISIBLE;
constexpr int kPicture = 6600, kIcon = 6601, kName = 6602, kVersion = 6603, kNotice = 6604, kAgreement = 6610,
              kHidden = 6615, kText = 6616, kCustomLink = 6617;
constexpr int kBand = 50;

const DialogItemResource kBoxItems[] = {
    {"Static", "", kPicture, 0, 0, 260, 60, kVisible | 3},
    {"Static", "", kIcon, 7, 66, 20, 20, kVisible | 3},
    {"Static", "", kName, 34, 66, 219, 10, kVisible},
    {"Static", "版本 %s", kVersion, 34, 78, 219, 10, kVisible},
    {"Static", "", kNotice, 34, 90, 219, 10, kVisible},
    {"Edit", "", kText, 7, 104, 246, 60, kVisible | WS_BORDER | ES_MULTILINE | ES_READONLY},
    {"HyperLinkWndClass", "授權合約", kAgreement, 7, 170, 120, 10, kVisible | HLS_NOTIFY},
    {"HyperLinkWndClass", "", kCustomLink, 7, 182, 120, 10, kVisible | HLS_NOTIFY},
    {"Edit", "", kHidden, 0, 0, 10, 10, 0},
    {"Button", "確定", IDOK, 203, 176, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
const DialogResource kBox = {"關於", 0, 0, 260, 197, DS_SETFONT, "MS Shell Dlg", 8, kBoxItems, std::size(kBoxItems)};
const DialogResource kCredits = {"", 0, 0, 320, 220, DS_SETFONT, "MS Shell Dlg", 8, nullptr, 0};

const char kNoticeFormat[] = "Copyright (C) %d Qor Systems, Inc. 保留所有權利。"; // string 6500
const char kThanks[] = "鳴謝";                                                     // string 6505
const char kBuildWord[] = "組建";                                                  // string 6507

int g_openBoxes = 0;

void RegisterTemplates()
{
    static const bool registered = [] {
        RegisterDialog(DialogsModule(), IDD_ABOUT_BOX, kBox);
        RegisterDialog(DialogsModule(), IDD_ABOUT_CREDITS, kCredits);
        return true;
    }();
    (void)registered;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { RegisterTemplates(); });

QColor Colour(COLORREF c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::string Text(const char* text)
{
    return text ? text : "";
}

// An icon that reports a double-click, as the icon control's notify style does.
class IconLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (onDoubleClick)
            onDoubleClick();
    }
};

class CAboutBox : public DialogBase {
public:
    explicit CAboutBox(const AboutBoxSettings& settings) : DialogBase(settings.owner), settings_(settings)
    {
        RegisterTemplates();
        if (g_openBoxes++ == 0)
            RegisterHyperLinkWndClass(DialogsModule());
        LoadTemplate(DialogsModule(), IDD_ABOUT_BOX);
        auto* icon = new IconLabel(this);
        ReplaceDlgItem(this, kIcon, icon);
        icon->onDoubleClick = [this] { ShowHiddenField(); };
        Commands().On(kAgreement, [this] { shell::ShellOpen(Text(settings_.agreementPath)); });
        Commands().On(kCustomLink, [this] {
            const std::string target = Text(settings_.customLinkTarget);
            std::error_code error;
            if (IsOpenableLinkTarget(target.c_str()) || std::filesystem::exists(target, error))
                shell::ShellOpen(target);
        });
    }
    ~CAboutBox() override
    {
        if (--g_openBoxes == 0)
            ReleaseHyperLinkResources();
    }

    BOOL OnInitDialog() override
    {
        std::string caption = windowTitle().toStdString();
        caption.resize(std::min<std::size_t>(caption.size(), 128));
        setWindowTitle(QString::fromStdString(caption + " " + Text(settings_.productName)));
        const QImage bitmap = LoadBitmapResource(settings_.instance, settings_.bitmapId);
        if (auto* picture = qobject_cast<QLabel*>(Item(kPicture)); picture && !bitmap.isNull())
            picture->setPixmap(QPixmap::fromImage(bitmap));
        const QImage iconImage = LoadIconImage(settings_.instance, settings_.iconId, 32, 32);
        if (auto* icon = qobject_cast<QLabel*>(Item(kIcon)); icon && !iconImage.isNull())
            icon->setPixmap(QPixmap::fromImage(iconImage));
        if (settings_.modeless && !settings_.owner && !iconImage.isNull())
            setWindowIcon(QIcon(QPixmap::fromImage(iconImage)));
        SetDlgItemText(this, kName, Text(settings_.productName).c_str());
        SetVersionText(settings_.instance, this, kVersion, kBuildWord);
        char notice[256];
        std::snprintf(notice, sizeof notice, kNoticeFormat, static_cast<int>(settings_.noticeYear));
        SetDlgItemText(this, kNotice, notice);
        QWidget* text = Item(kText);
        if (text) {
            text->setVisible(settings_.acknowledgements != nullptr);
            SetDlgItemText(this, kText, Text(settings_.acknowledgements).c_str());
        }
        if (settings_.embeddedWindow && text) {
            settings_.embeddedWindow->setParent(this);
            settings_.embeddedWindow->setGeometry(text->geometry());
            text->hide();
            settings_.embeddedWindow->show();
        }
        if (QWidget* link = Item(kAgreement))
            link->setVisible(!Text(settings_.agreementPath).empty());
        if (QWidget* link = Item(kCustomLink)) {
            link->setVisible(settings_.customLinkShown != 0);
            if (settings_.customLinkShown)
                link->setWindowTitle(QString::fromUtf8(Text(settings_.customLinkCaption).c_str()));
        }
        if (auto* hidden = qobject_cast<QLineEdit*>(Item(kHidden))) {
            hidden->hide();
            QObject::connect(hidden, &QLineEdit::textChanged, this, [this] { CompareCode(); });
        }
        return TRUE;
    }

    void OnOK() override { Close(IDOK); }
    void OnCancel() override { Close(IDCANCEL); }

private:
    void ShowHiddenField()
    {
        auto* hidden = qobject_cast<QLineEdit*>(Item(kHidden));
        if (!hidden || hiddenShown_)
            return;
        hiddenShown_ = true;
        // Out of sight, yet able to take the typed keys.
        hidden->setGeometry(-40, -40, 10, 10);
        hidden->show();
        hidden->setFocus();
    }

    void CompareCode()
    {
        auto* hidden = qobject_cast<QLineEdit*>(Item(kHidden));
        if (!hidden || !hiddenShown_ || !settings_.hiddenCode || !*settings_.hiddenCode)
            return;
        const std::string typed = hidden->text().left(31).toStdString();
        if (typed != settings_.hiddenCode)
            return;
        {
            const QSignalBlocker blocker(hidden);
            hidden->clear();
        }
        CAboutCredits credits(settings_, this, static_cast<UINT>(QDateTime::currentMSecsSinceEpoch()));
        credits.DoModal();
    }

    void Close(int result)
    {
        if (settings_.modeless) {
            std::function<void()> callback = settings_.closeCallback;
            hide();
            deleteLater();
            if (callback)
                QTimer::singleShot(0, callback);
            return;
        }
        EndDialog(result);
    }

    AboutBoxSettings settings_;
    bool hiddenShown_ = false;
};

} // namespace

void InitAboutBoxSettings(AboutBoxSettings* settings)
{
    if (!settings)
        return;
    *settings = AboutBoxSettings{};
    settings->textColour = 0x00FFFFFF;
    settings->bandColour = 4 | (138 << 8) | (84 << 16);
    settings->gradientTop = 6 | (206 << 8) | (126 << 16);
    settings->gradientBottom = 160 | (252 << 8) | (216 << 16);
    settings->titleSize = 20;
    settings->headlineSize1 = settings->headlineSize2 = settings->headlineSize3 = 40;
    settings->namesSize = 20;
}

QWidget* ShowAboutBox(const AboutBoxSettings& settings)
{
    if (settings.modeless) {
        auto* box = new CAboutBox(settings);
        box->setAttribute(Qt::WA_DeleteOnClose, false);
        box->OnInitDialog();
        box->ConnectButtons();
        box->show();
        return box;
    }
    CAboutBox box(settings);
    box.DoModal();
    return nullptr;
}

int OpenAboutBoxes()
{
    return g_openBoxes;
}

void SetVersionText(HINSTANCE /*instance*/, QWidget* dialog, int controlId, const char* buildWord)
{
    int major = 0, minor = 0, third = 0, fourth = 0;
    FileVersionInfo info(modules::ModuleHandle{});
    if (info.GetProductVersion(&major, &minor, &third, &fourth) != 0)
        major = minor = third = 0;
    char version[128];
    std::snprintf(version, sizeof version, "%d.%d (%s %d)", major, minor, buildWord ? buildWord : "", third);
    std::string format = GetDlgItemText(dialog, controlId);
    format.resize(std::min<std::size_t>(format.size(), 80));
    // The template's own text is the frame; only its one "%s" is filled.
    const auto mark = format.find("%s");
    const std::string text = mark == std::string::npos ? format : format.substr(0, mark) + version + format.substr(mark + 2);
    SetDlgItemText(dialog, controlId, text.c_str());
}

std::vector<std::string> ShuffleCreditNames(const std::string& names, CrtRandom& random)
{
    std::vector<std::string> list;
    if (!names.empty()) {
        std::size_t start = 0;
        for (;;) {
            const auto comma = names.find(',', start);
            list.push_back(names.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    const int count = static_cast<int>(list.size());
    if (count < 2)
        return list;
    for (int i = 0; i < count; ++i) {
        random.rand();
        const int j = 1 + random.rand() % (count - 1);
        std::swap(list[i], list[j]);
    }
    return list;
}

// ---- Credits window ---------------------------------------------------------------------------

CAboutCredits::CAboutCredits(const AboutBoxSettings& settings, QWidget* parent, UINT seed)
    : DialogBase(parent), settings_(settings), random_(seed), timer_(new QTimer(this))
{
    RegisterTemplates();
    LoadTemplate(DialogsModule(), IDD_ABOUT_CREDITS);
    setWindowTitle(QString::fromUtf8((Text(settings_.productName) + " " + kThanks).c_str()));
    names_ = ShuffleCreditNames(Text(settings_.creditsNames), random_);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
    timer_->start(15);
}

void CAboutCredits::resizeEvent(QResizeEvent*)
{
    DrawBackground();
}

void CAboutCredits::DrawBackground()
{
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    background_ = QImage(w, h, QImage::Format_RGB32);
    QPainter p(&background_);
    p.fillRect(0, 0, w, h, Colour(settings_.bandColour));
    const QColor top = Colour(settings_.gradientTop), bottom = Colour(settings_.gradientBottom);
    const int rows = h - 2 * kBand;
    for (int k = 0; k < rows; ++k) {
        const double t = static_cast<double>(k) / rows;
        p.setPen(QColor(int((1 - t) * top.red() + t * bottom.red()), int((1 - t) * top.green() + t * bottom.green()),
                        int((1 - t) * top.blue() + t * bottom.blue())));
        p.drawLine(0, kBand + k, w - 1, kBand + k);
    }
    QFont font(QString::fromUtf8(Text(settings_.creditsFont).c_str()));
    font.setPointSize(std::max(settings_.titleSize, 1));
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(font);
    p.setPen(Colour(settings_.textColour));
    p.drawText(QRect(10, 0, w - 60, kBand), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
    const QImage icon = LoadIconImage(settings_.instance, settings_.iconId, 32, 32);
    if (!icon.isNull())
        p.drawImage(w - 41, 9, icon);
}

QSize CAboutCredits::TextSize() const
{
    QFont font(QString::fromUtf8(Text(settings_.creditsFont).c_str()));
    font.setPointSize(std::max(pointSize_, 1));
    return QFontMetrics(font).size(0, QString::fromStdString(text_));
}

void CAboutCredits::Present(const std::string& text, int pointSize, int effect)
{
    text_ = text;
    pointSize_ = fullSize_ = std::max(pointSize, 1);
    effect_ = effect;
    sub_ = hold_ = steps_ = 0;
    opacity_ = effect == 1 ? 0 : 255;
    fallSpeed_ = fallStart_ = 0;
    const QSize size = TextSize();
    const int w = width(), h = height();
    x_ = w / 2.0;
    y_ = h / 2.0;
    switch (effect) {
    case 2:
        y_ = h - 47 + size.height() / 2.0;
        break;
    case 3:
    case 4:
    case 6:
        x_ = -size.width() / 2.0;
        if (effect == 4)
            speed_ = random_.rand() % 5 - 10;
        if (effect == 6)
            y_ = kBand + size.height() / 2.0;
        break;
    case 5:
        pointSize_ = 1;
        break;
    case 7:
        x_ = -size.width() / 2.0;
        break;
    }
    presenting_ = true;
}

// One step of the current effect; false once it is done.
bool CAboutCredits::StepEffect()
{
    const QSize size = TextSize();
    const int w = width(), h = height();
    switch (effect_) {
    case 1:  // fade in, hold, fade out
        if (sub_ == 0) {
            opacity_ = std::min(opacity_ + 5, 255);
            sub_ = opacity_ == 255 ? 1 : 0;
        } else if (sub_ == 1) {
            sub_ = ++hold_ >= 100 ? 2 : 1;
        } else {
            opacity_ = std::max(opacity_ - 5, 0);
            return opacity_ > 0;
        }
        return true;
    case 2:  // rise
        y_ -= 3;
        return y_ >= kBand - size.height() / 2.0;
    case 3:  // slide
        x_ += 3;
        return x_ <= w + size.width() / 2.0;
    case 4:  // slide and bounce
        x_ += 3;
        y_ += speed_;
        if (y_ < kBand + size.height() / 2.0 || y_ > h - kBand - size.height() / 2.0)
            speed_ = -speed_;
        return x_ <= w + size.width() / 2.0;
    case 5:  // grow, then hold
        if (pointSize_ < fullSize_) {
            ++pointSize_;
            return true;
        }
        return ++hold_ < 100;
    case 6: {  // bouncing fall
        x_ += 3;
        fallSpeed_ = 0.3 * steps_++ + fallStart_;
        y_ += fallSpeed_;
        if (y_ > h - kBand - size.height() / 2.0) {
            steps_ = 0;
            fallStart_ = -fallSpeed_;
        }
        return x_ <= w + size.width() / 2.0;
    }
    case 7: {  // fly in, hold, fly out
        const double centre = w / 2.0;
        if (sub_ == 0) {
            const double v = std::sqrt((size.width() / 2.0 + w / 2.0) * 0.6) + 0.2;
            ++steps_;
            x_ = steps_ * v - 0.15 * steps_ * steps_ - size.width() / 2.0;
            if (x_ >= centre) {
                x_ = centre;
                sub_ = 1;
            }
        } else if (sub_ == 1) {
            if (++hold_ >= 100) {
                sub_ = 2;
                steps_ = 0;
            }
        } else {
            ++steps_;
            x_ = centre + 0.15 * steps_ * steps_;
        }
        return x_ <= w + size.width() / 2.0;
    }
    default:
        return false;
    }
}

void CAboutCredits::Tick()
{
    if (phase_ == 0) {
        phase_ = 1;
        presenting_ = false;
    }
    if (!presenting_) {
        const char* headlines[] = {settings_.headline1, settings_.headline2, settings_.headline3};
        const int sizes[] = {settings_.headlineSize1, settings_.headlineSize2, settings_.headlineSize3};
        // Missing headlines move on at once.
        while (phase_ >= 1 && phase_ <= 3 && !headlines[phase_ - 1])
            ++phase_;
        if (phase_ <= 3) {
            Present(headlines[phase_ - 1], sizes[phase_ - 1], 1);
        } else if (!names_.empty()) {
            if (next_ >= static_cast<int>(names_.size()))
                next_ = 0;
            Present(names_[next_++], settings_.namesSize, 1 + 7 * random_.rand() / 32768);
        } else {
            text_.clear();
            return;
        }
    }
    const bool holding = (effect_ == 1 && sub_ == 1) || (effect_ == 7 && sub_ == 1);
    if (!StepEffect()) {
        presenting_ = false;
        if (phase_ <= 3)
            ++phase_;
    }
    if (!holding)
        update();
}

void CAboutCredits::paintEvent(QPaintEvent*)
{
    if (background_.size() != size())
        DrawBackground();
    QImage frame = background_;
    if (!text_.empty() && opacity_ > 0) {
        QPainter p(&frame);
        p.setClipRect(0, kBand, width(), height() - 2 * kBand);
        QFont font(QString::fromUtf8(Text(settings_.creditsFont).c_str()));
        font.setPointSize(std::max(pointSize_, 1));
        p.setFont(font);
        p.setPen(Colour(settings_.textColour));
        p.setOpacity(opacity_ == 255 ? 1.0 : opacity_ / 256.0);
        const QSize size = TextSize();
        p.drawText(QRectF(x_ - size.width() / 2.0, y_ - size.height() / 2.0, size.width(), size.height()),
                   Qt::AlignCenter, QString::fromStdString(text_));
    }
    QPainter(this).drawImage(0, 0, frame);
}

void CAboutCredits::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnCancel();
}
