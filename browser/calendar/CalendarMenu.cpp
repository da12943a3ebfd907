#include "browser/calendar/CalendarMenu.h"

#include "browser/calendar/CalendarDates.h"
#include "browser/calendar/CalendarFonts.h"
#include "platform/locale/Locale.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kItemPadding = 32;

bool IsChineseLanguage(const std::string& language)
{
    for (const char* code : {"0404", "0c04", "1004", "1404", "0804"})
        if (language == code)
            return true;
    return false;
}

std::string FormatDate(const CalendarDateTime& date, const std::string& pattern)
{
    SYSTEMTIME st{};
    date.ToSystemTime(st);
    char text[256];
    if (FormatDateText(st, pattern.c_str(), text, sizeof text) <= 0)
        return {};
    return text;
}

QSize TextSize(const QFontMetrics& metrics, const std::string& text)
{
    return metrics.boundingRect(QRect(), Qt::TextSingleLine, QString::fromStdString(text)).size();
}

} // namespace

QFont MakeCalendarMenuFont(const std::string& language, const std::string& calendarType)
{
    QFont font = QApplication::font();
    font.setWeight(QFont::Normal);
    if (IsGregorianCalendarType(calendarType))
        return font;
    if (language == "0411") {
        font.setPixelSize(CalendarFonts::kSmallPixelSize);
        if (const QString family = MonospacedJapaneseFamily(); !family.isEmpty())
            font.setFamily(family);
    } else if (IsChineseLanguage(language)) {
        font.setPixelSize(CalendarFonts::kSmallPixelSize);
    }
    return font;
}

CCalendarMenu::CCalendarMenu(QWidget* parent)
    : DialogBase(parent), font_(MakeCalendarMenuFont(UserLanguageText(), UserCalendarTypeText())),
      timer_(new QTimer(this))
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { OnScrollTimer(); });
}

CCalendarMenu::~CCalendarMenu() = default;

void CCalendarMenu::TrackDate(CalendarDateTime& out, int x, int y, const CalendarDateTime& current, int granularity,
                              int closingButtons, const CalendarDateTime& lower, const CalendarDateTime& upper)
{
    granularity_ = granularity;
    Prepare(current, lower, upper);
    closingButtons_ = closingButtons;
    x_ = x;
    y_ = y;
    pointer_ = QPoint(x, y);
    const int result = DoModal();
    SetScrolling(false);
    out = result == 1 ? firstItem_ : current;
}

void CCalendarMenu::Prepare(const CalendarDateTime& current, const CalendarDateTime& lower,
                            const CalendarDateTime& upper)
{
    if (granularity_ == kYears)
        PrepareYears(current, lower, upper);
    else if (granularity_ == kMonths)
        PrepareMonths(current, lower, upper);
    else
        PrepareDays(current, lower, upper);
}

void CCalendarMenu::PrepareYears(const CalendarDateTime& current, const CalendarDateTime& lower,
                                 const CalendarDateTime& upper)
{
    int year = current.year;
    if (Earlier(current, lower))
        year = lower.year;
    else if (Later(current, upper))
        year = upper.year;
    firstItem_.Set(year - 4, current.month, current.day, current.hour, current.minute, current.second);
    lowerLimit_.Set(lower.year, 1, 1, 0, 0, 0);
    upperLimit_.Set(upper.year, 12, 31, 23, 59, 59);
}

// Four months back, each step by the length of the month it reaches from the day before.
void CCalendarMenu::PrepareMonths(CalendarDateTime current, const CalendarDateTime& lower,
                                  const CalendarDateTime& upper)
{
    const CalendarDateTime* bound = Earlier(current, lower) ? &lower : Later(current, upper) ? &upper : nullptr;
    if (bound) {
        current.year = bound->year;
        current.month = bound->month;
    }
    CalendarDateTime reached = MinusSpan(current, 1);
    int days = 0;
    for (int i = 0; i < 4; ++i) {
        const int length = DaysInMonth(reached.year, reached.month);
        reached = MinusSpan(reached, length);
        days += length;
    }
    firstItem_ = MinusSpan(current, days);
    lowerLimit_.Set(lower.year, lower.month, 1, 0, 0, 0);
    upperLimit_.Set(upper.year, upper.month, DaysInMonth(upper.year, upper.month), 23, 59, 59);
}

void CCalendarMenu::PrepareDays(CalendarDateTime current, const CalendarDateTime& lower, const CalendarDateTime& upper)
{
    const CalendarDateTime* bound = Earlier(current, lower) ? &lower : Later(current, upper) ? &upper : nullptr;
    if (bound) {
        current.year = bound->year;
        current.month = bound->month;
        current.day = bound->day;
    }
    firstItem_ = MinusSpan(current, 4);
    lowerLimit_.Set(lower.year, lower.month, lower.day, 0, 0, 0);
    upperLimit_.Set(upper.year, upper.month, upper.day, 23, 59, 59);
}

CalendarDateTime CCalendarMenu::Forward(CalendarDateTime date, int items) const
{
    for (int i = 0; i < items; ++i) {
        if (granularity_ == kYears)
            ++date.year;
        else if (granularity_ == kMonths)
            date = PlusSpan(date, DaysInMonth(date.year, date.month));
        else
            date = PlusSpan(date, 1);
    }
    return date;
}

CalendarDateTime CCalendarMenu::Back(const CalendarDateTime& date) const
{
    if (granularity_ == kYears) {
        CalendarDateTime back = date;
        --back.year;
        return back;
    }
    const CalendarDateTime dayBefore = MinusSpan(date, 1);
    if (granularity_ == kDays)
        return dayBefore;
    return MinusSpan(dayBefore, DaysInMonth(dayBefore.year, dayBefore.month) - 1);
}

bool CCalendarMenu::InLimits(const CalendarDateTime& date) const
{
    return Within(date, lowerLimit_, upperLimit_);
}

CalendarDateTime CCalendarMenu::RowDate(int row) const
{
    return Forward(firstItem_, row);
}

std::string CCalendarMenu::RowText(int row) const
{
    CalendarDateTime date = RowDate(row);
    if (!InLimits(date))
        return {};
    if (granularity_ == kYears)
        return std::to_string(date.year);
    if (granularity_ == kMonths) {
        date.day = 1;
        return FormatDate(date, GetUserYearMonthPattern());
    }
    return FormatDate(date, GetUserLongDatePattern());
}

BOOL CCalendarMenu::OnInitDialog()
{
    DialogBase::OnInitDialog();
    Measure();
    setGeometry(x_ - itemWidth_ / 2, y_ - kRows * itemHeight_ / 2, itemWidth_, kRows * itemHeight_);
    return TRUE;
}

// The widest and tallest text of the granularity: the ten digits for years (a year is four of
// them), the months of 2000 by name, and their 25th days as long dates.
void CCalendarMenu::Measure()
{
    const QFontMetrics metrics(font_);
    QSize largest;
    auto take = [&](const std::string& text) { largest = largest.expandedTo(TextSize(metrics, text)); };
    if (granularity_ == kYears) {
        for (char digit = '0'; digit <= '9'; ++digit)
            take(std::string(1, digit));
        largest.setWidth(4 * largest.width());
    } else {
        const std::string pattern = granularity_ == kMonths ? GetUserYearMonthPattern() : GetUserLongDatePattern();
        for (int month = 1; month <= 12; ++month)
            take(FormatDate(CalendarDateTime(2000, month, granularity_ == kMonths ? 1 : 25, 0, 0, 0), pattern));
    }
    itemWidth_ = largest.width() + kItemPadding;
    itemHeight_ = std::max(largest.height(), 1);
}

void CCalendarMenu::showEvent(QShowEvent* event)
{
    DialogBase::showEvent(event);
    grabMouse();
}

int CCalendarMenu::RowUnderPointer() const
{
    const QPoint local = mapFromGlobal(pointer_);
    if (!rect().contains(local) || itemHeight_ <= 0)
        return -1;
    return local.y() / itemHeight_;
}

QImage CCalendarMenu::Render() const
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font_);
    const int hover = RowUnderPointer();
    for (int row = 0; row < kRows; ++row) {
        const QRect cell(0, row * itemHeight_, itemWidth_, itemHeight_);
        painter.fillRect(cell, row == hover ? Qt::black : Qt::white);
        painter.setPen(row == hover ? Qt::white : Qt::black);
        const std::string text = RowText(row);
        if (!text.empty())
            painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(text));
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

void CCalendarMenu::paintEvent(QPaintEvent*)
{
    QPainter(this).drawImage(0, 0, Render());
}

void CCalendarMenu::SetScrolling(bool on)
{
    if (on == (scrolling_ != 0))
        return;
    if (on)
        StartScrollTimer(kFirstScrollMs);
    else
        StopScrollTimer();
    scrolling_ = on ? 1 : 0;
}

void CCalendarMenu::mouseMoveEvent(QMouseEvent* event)
{
    pointer_ = event->globalPosition().toPoint();
    const int y = event->position().toPoint().y();
    SetScrolling(y < 0 || y >= height());
    update();
}

void CCalendarMenu::OnScrollTimer()
{
    const QRect window = geometry();
    const int top = window.top();
    const int bottom = window.top() + window.height();
    const int y = pointer_.y();
    if (y < top) {
        if (Later(firstItem_, lowerLimit_)) {
            firstItem_ = Back(firstItem_);
            update();
        }
        StartScrollTimer(std::max(y - top + kFirstScrollMs, kShortestScrollMs));
    } else if (y >= bottom) {
        if (Earlier(Forward(firstItem_, kRows), upperLimit_)) {
            firstItem_ = Forward(firstItem_, 1);
            update();
        }
        StartScrollTimer(std::max(bottom - y + kFirstScrollMs, kShortestScrollMs));
    }
}

// A press while the menu is open neither closes it nor chooses: only a release does.
void CCalendarMenu::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void CCalendarMenu::mouseReleaseEvent(QMouseEvent* event)
{
    const int bit = event->button() == Qt::LeftButton    ? kLeftButtonChooses
                    : event->button() == Qt::RightButton ? kRightButtonChooses
                                                         : 0;
    if (!(closingButtons_ & bit)) {
        event->accept();
        return;
    }
    releaseMouse();
    const QPoint at = event->position().toPoint();
    int result = 0;
    if (rect().contains(at) && itemHeight_ > 0) {
        SetScrolling(false);
        firstItem_ = Forward(firstItem_, at.y() / itemHeight_);
        result = InLimits(firstItem_) ? 1 : 0;
    }
    EndDialog(result);
}

void CCalendarMenu::StartScrollTimer(int intervalMs)
{
    timer_->start(intervalMs);
}

void CCalendarMenu::StopScrollTimer()
{
    timer_->stop();
}
