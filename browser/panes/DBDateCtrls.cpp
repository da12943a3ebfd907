#include "browser/panes/DBDateCtrls.h"

#include "core/Formatting.h"
#include "core/ShellUtils.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimeZone>

namespace {

const QDateTime kNoDate(QDate(1752, 9, 14), QTime(0, 0));

std::string DateText(const SYSTEMTIME& st)
{
    char buffer[256] = {};
    FormatLocaleDateTime(st, buffer, sizeof buffer, true, true);
    return buffer;
}

} // namespace

QDateTime DateTimeFromSystemTime(const SYSTEMTIME& st)
{
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond), Qt::UTC);
}

SYSTEMTIME SystemTimeFromDateTime(const QDateTime& time)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(time.date().year());
    st.wMonth = static_cast<WORD>(time.date().month());
    st.wDay = static_cast<WORD>(time.date().day());
    st.wDayOfWeek = static_cast<WORD>(time.date().dayOfWeek() % 7);
    st.wHour = static_cast<WORD>(time.time().hour());
    st.wMinute = static_cast<WORD>(time.time().minute());
    st.wSecond = static_cast<WORD>(time.time().second());
    return st;
}

// ---- CDBDateEdit -----------------------------------------------------------------------------

CDBDateEdit::CDBDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setFrame(false);
    SetDate(std::nullopt);
}

void CDBDateEdit::SetDate(const std::optional<SYSTEMTIME>& date, const std::string& text)
{
    date_ = date;
    if (!date)
        setText(QStringLiteral("---"));
    else
        setText(QString::fromStdString(text.empty() ? DateText(*date) : text));
}

void CDBDateEdit::CopyDate()
{
    // The date travels as its block for our own fields and as the locale's text for others.
    if (date_)
        CopyDateToClipboard(WindowHandle(this), *date_);
}

void CDBDateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopyDate();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CDBDateEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu;
    QAction* copy = menu.addAction(QStringLiteral("複製(&C)"));
    copy->setEnabled(date_.has_value());
    if (menu.exec(event->globalPos()) == copy)
        CopyDate();
}

// ---- CDBDateTimeCtrl -------------------------------------------------------------------------

CDBDateTimeCtrl::CDBDateTimeCtrl(QWidget* parent) : QDateTimeEdit(parent)
{
    setTimeSpec(Qt::UTC);
    setMinimumDateTime(kNoDate);
    setSpecialValueText(QStringLiteral("---"));
    setCalendarPopup(true);
}

void CDBDateTimeCtrl::SetDate(const std::optional<SYSTEMTIME>& date)
{
    setDateTime(date ? DateTimeFromSystemTime(*date) : kNoDate);
}

std::optional<SYSTEMTIME> CDBDateTimeCtrl::GetDate() const
{
    if (dateTime() == minimumDateTime())
        return std::nullopt;
    return SystemTimeFromDateTime(dateTime());
}

void CDBDateTimeCtrl::CopyDate()
{
    if (const std::optional<SYSTEMTIME> date = GetDate())
        CopyDateToClipboard(WindowHandle(this), *date);
}

bool CDBDateTimeCtrl::PasteDate()
{
    // Our block first, else the text as the locale writes dates, else as ISO 8601.
    SYSTEMTIME st{};
    QDateTime time;
    if (PasteDateFromClipboard(WindowHandle(this), &st))
        time = DateTimeFromSystemTime(st);
    else
        time = QDateTime::fromString(QGuiApplication::clipboard()->text().trimmed(), Qt::ISODate);
    if (!time.isValid())
        return false;
    time.setTimeSpec(Qt::UTC);
    setDateTime(time);
    setFocus();
    return true;
}

void CDBDateTimeCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopyDate();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteDate();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

void CDBDateTimeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu;
    QAction* copy = menu.addAction(QStringLiteral("複製(&C)"));
    copy->setData(ID_DATE_COPY);
    QAction* paste = menu.addAction(QStringLiteral("貼上(&P)"));
    paste->setData(ID_DATE_PASTE);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copy)
        CopyDate();
    else if (chosen == paste)
        PasteDate();
}
