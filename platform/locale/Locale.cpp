#include "platform/locale/Locale.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <mutex>
#include <locale.h>
#include <optional>
#include <stdlib.h>
#include <vector>

namespace {

std::mutex g_overrideLock;
std::optional<QString> g_override;
std::optional<QString> g_programLanguage;  // under g_overrideLock too

QLocale UserLocale()
{
    {
        std::lock_guard<std::mutex> guard(g_overrideLock);
        if (g_override)
            return QLocale(*g_override);
    }
    return QLocale::system();
}

// The locale whose month and weekday names and AM/PM marks dates and times are written with.
QLocale NamesLocale()
{
    {
        std::lock_guard<std::mutex> guard(g_overrideLock);
        if (g_programLanguage)
            return QLocale(*g_programLanguage);
    }
    return UserLocale();
}

// The locale whose long-date pattern is taken: the user's, unless it speaks another language
// than the names are written in.
QLocale LongPatternLocale()
{
    const QLocale user = UserLocale();
    const QLocale names = NamesLocale();
    return user.language() == names.language() ? user : names;
}

// The same locale with grouping switched on: the POSIX locale omits group separators by
// default, but the suite groups digits there as everywhere else.
QLocale Grouping(QLocale locale)
{
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale;
}

int GroupSize(const QLocale& locale)
{
    const QString separator = locale.groupSeparator();
    if (separator.isEmpty())
        return 0;
    const QString sample = Grouping(locale).toString(1234567890LL);
    const qsizetype last = sample.lastIndexOf(separator);
    if (last < 0)
        return 0;
    return static_cast<int>(sample.size() - (last + separator.size()));
}

int NegativeOrder(const QLocale& locale)
{
    const QString sign = locale.negativeSign();
    const QString sample = Grouping(locale).toString(-1);
    if (sample.startsWith(QLatin1Char('(')))
        return 0;
    if (!sign.isEmpty() && sample.endsWith(sign) && !sample.startsWith(sign)) {
        const qsizetype before = sample.size() - sign.size() - 1;
        return before >= 0 && sample.at(before).isSpace() ? 4 : 3;
    }
    if (!sign.isEmpty() && sample.startsWith(sign) && sample.size() > sign.size() && sample.at(sign.size()).isSpace())
        return 2;
    return 1;
}

// Walks a pattern outside its quoted parts: fn(position, character) for each unquoted one.
// Returns the pattern rebuilt from what fn appends for unquoted characters and the quoted parts
// copied as they are.
template <class Fn>
QString RewriteUnquoted(const QString& pattern, Fn fn)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
        } else if (quoted) {
            out += c;
        } else {
            fn(pattern, i, out);
        }
    }
    return out;
}

// Makes the locale data's patterns fit what is shown here: the time-zone letter goes (times are
// shown without a zone), with brackets it leaves empty and the blanks it leaves over; the
// day-period letter some locales use becomes the AM/PM marker that the formatting knows.
QString CleanPattern(const QString& pattern)
{
    QString s = RewriteUnquoted(pattern, [](const QString& p, qsizetype i, QString& out) {
        const QChar c = p.at(i);
        if (c == QLatin1Char('t'))
            return;
        if (c == QLatin1Char('B')) {
            if (i == 0 || p.at(i - 1) != QLatin1Char('B'))
                out += QStringLiteral("AP");
            return;
        }
        out += c;
    });
    s = RewriteUnquoted(s, [](const QString& p, qsizetype i, QString& out) {
        const QChar c = p.at(i);
        const QChar next = i + 1 < p.size() ? p.at(i + 1) : QChar();
        const QChar prev = i > 0 ? p.at(i - 1) : QChar();
        if ((c == QLatin1Char('(') && next == QLatin1Char(')')) || (c == QLatin1Char('[') && next == QLatin1Char(']')))
            return;
        if ((c == QLatin1Char(')') && prev == QLatin1Char('(')) || (c == QLatin1Char(']') && prev == QLatin1Char('[')))
            return;
        if (c.isSpace() && !out.isEmpty() && out.back().isSpace())
            return;
        out += c;
    });
    return s.trimmed();
}

// A pattern in pieces: runs of one pattern letter, and the literal text between them (quoted
// parts kept with their quotes).
struct PatternPiece {
    QString text;
    bool field = false;
};

bool IsPatternLetter(QChar c)
{
    return QStringLiteral("dMyhHmszAPapt").contains(c);
}

std::vector<PatternPiece> SplitPattern(const QString& pattern)
{
    std::vector<PatternPiece> pieces;
    bool quoted = false;
    for (const QChar c : pattern) {
        const bool field = !quoted && c != QLatin1Char('\'') && IsPatternLetter(c);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (pieces.empty() || pieces.back().field != field || (field && pieces.back().text.back() != c))
            pieces.push_back({QString(), field});
        pieces.back().text += c;
    }
    return pieces;
}

// Drops the day and weekday fields, each with the literal after it ("d, ", "d日"); a field
// with none after it takes the blanks and punctuation off the literal before it.
QString YearMonthFromLongDate(const QString& pattern)
{
    std::vector<PatternPiece> pieces = SplitPattern(pattern);
    for (std::size_t i = 0; i < pieces.size();) {
        if (!pieces[i].field || pieces[i].text.front() != QLatin1Char('d')) {
            ++i;
            continue;
        }
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < pieces.size() && !pieces[i].field) {
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (i > 0 && !pieces[i - 1].field) {
            QString& before = pieces[i - 1].text;
            while (!before.isEmpty() && (before.back().isSpace() || before.back().isPunct()))
                before.chop(1);
        }
    }
    QString out;
    for (const PatternPiece& piece : pieces)
        out += piece.text;
    return out.trimmed();
}

int CopyOut(const QString& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() + 1 > size) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
    return static_cast<int>(bytes.size() + 1);
}

int Fail(char* buffer, int size)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    return 0;
}

std::string Group(const std::string& digits, int grouping, const std::string& separator)
{
    if (grouping <= 0)
        return digits;
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % static_cast<std::size_t>(grouping) == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

std::string WithSign(const std::string& number, const LocaleNumberFormat& format)
{
    const std::string& sign = format.negativeSign;
    switch (format.negativeOrder) {
    case 0:
        return "(" + number + ")";
    case 2:
        return sign + " " + number;
    case 3:
        return number + sign;
    case 4:
        return number + " " + sign;
    default:
        return sign + number;
    }
}

}  // namespace

std::string GetUserMeasureSystem()
{
    // Qt's imperial UK system keeps metric paper sizes and rulers; only the US one measures in
    // inches the way the system's "1" means.
    return UserLocale().measurementSystem() == QLocale::ImperialUSSystem ? "1" : "0";
}

LocaleNumberFormat GetUserNumberFormat()
{
    const QLocale locale = UserLocale();
    LocaleNumberFormat format;
    format.leadingZero = Grouping(locale).toString(0.5, 'f', 1).startsWith(locale.zeroDigit()) ? 1 : 0;
    format.grouping = GroupSize(locale);
    format.decimalSeparator = locale.decimalPoint().toStdString();
    format.thousandsSeparator = locale.groupSeparator().toStdString();
    format.negativeSign = locale.negativeSign().toStdString();
    format.negativeOrder = NegativeOrder(locale);
    return format;
}

std::string GetUserShortDatePattern()
{
    return CleanPattern(UserLocale().dateFormat(QLocale::ShortFormat)).toStdString();
}

std::string GetUserTimePattern()
{
    return CleanPattern(UserLocale().timeFormat(QLocale::LongFormat)).toStdString();
}

std::string GetUserLongDatePattern()
{
    return CleanPattern(LongPatternLocale().dateFormat(QLocale::LongFormat)).toStdString();
}

std::string GetUserYearMonthPattern()
{
    return YearMonthFromLongDate(CleanPattern(LongPatternLocale().dateFormat(QLocale::LongFormat))).toStdString();
}

int FormatNumberText(const char* digits, const LocaleNumberFormat& format, char* buffer, int size)
{
    if (!digits)
        return Fail(buffer, size);
    const bool negative = digits[0] == '-';
    std::string number = digits + (negative ? 1 : 0);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return Fail(buffer, size);
    number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
    std::string text = Group(number, format.grouping, format.thousandsSeparator);
    if (negative && number != "0")
        text = WithSign(text, format);
    if (!buffer || size <= 0 || text.size() + 1 > static_cast<std::size_t>(size))
        return Fail(buffer, size);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size() + 1);
}

int FormatDateText(const SYSTEMTIME& st, const char* pattern, char* buffer, int size)
{
    const QDate date(st.wYear, st.wMonth, st.wDay);
    if (!date.isValid())
        return Fail(buffer, size);
    const QString format =
        pattern ? QString::fromUtf8(pattern) : CleanPattern(UserLocale().dateFormat(QLocale::ShortFormat));
    return CopyOut(NamesLocale().toString(date, format), buffer, size);
}

int FormatTimeText(const SYSTEMTIME& st, const char* pattern, char* buffer, int size)
{
    const QTime time(st.wHour, st.wMinute, st.wSecond);
    if (!time.isValid())
        return Fail(buffer, size);
    const QString format =
        pattern ? QString::fromUtf8(pattern) : CleanPattern(UserLocale().timeFormat(QLocale::LongFormat));
    return CopyOut(NamesLocale().toString(time, format), buffer, size);
}

bool ParseDateTimeText(const std::string& text, const std::string& pattern, SYSTEMTIME* st)
{
    if (!st || pattern.empty())
        return false;
    const QDateTime when =
        NamesLocale().toDateTime(QString::fromUtf8(text.c_str()).trimmed(), QString::fromUtf8(pattern.c_str()));
    if (!when.isValid())
        return false;
    *st = SYSTEMTIME{};
    st->wYear = static_cast<WORD>(when.date().year());
    st->wMonth = static_cast<WORD>(when.date().month());
    st->wDayOfWeek = static_cast<WORD>(when.date().dayOfWeek() % 7);
    st->wDay = static_cast<WORD>(when.date().day());
    st->wHour = static_cast<WORD>(when.time().hour());
    st->wMinute = static_cast<WORD>(when.time().minute());
    st->wSecond = static_cast<WORD>(when.time().second());
    return true;
}

double ParseLocaleNumber(const std::string& text)
{
    std::string copy = text;
    const std::string separator = GetUserNumberFormat().decimalSeparator;
    if (!separator.empty() && separator != ".")
        if (const std::size_t at = copy.find(separator); at != std::string::npos)
            copy.replace(at, separator.size(), ".");
    return ParseCNumber(copy.c_str());
}

double ParseCNumber(const char* text)
{
    if (!text)
        return 0.0;
    // The C library's own "C" locale, made once and kept: it never changes with setlocale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c ? strtod_l(text, nullptr, c) : 0.0;
}

std::string GetUserLocaleName()
{
    return UserLocale().name().toStdString();
}

void SetProgramLanguage(const char* name)
{
    std::lock_guard<std::mutex> guard(g_overrideLock);
    if (name)
        g_programLanguage = QString::fromUtf8(name);
    else
        g_programLanguage.reset();
}

void SetUserLocaleForTesting(const char* name)
{
    std::lock_guard<std::mutex> guard(g_overrideLock);
    if (name)
        g_override = QString::fromUtf8(name);
    else
        g_override.reset();
}

namespace {

unsigned short LangIdOf(const std::string& name)
{
    struct Id {
        const char* name;  // a locale name, or its language alone
        unsigned short id;
    };
    static constexpr Id kIds[] = {
        {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_CN", 0x0804}, {"zh_SG", 0x1004}, {"zh", 0x0804},
        {"en_GB", 0x0809}, {"en", 0x0409}, {"ja", 0x0411}, {"ko", 0x0412}, {"de", 0x0407},
        {"fr", 0x040C}, {"es", 0x0C0A}, {"it", 0x0410}, {"nl", 0x0413}, {"pt_BR", 0x0416},
        {"pt", 0x0816}, {"ru", 0x0419}, {"sv", 0x041D}, {"pl", 0x0415}, {"cs", 0x0405},
        {"zh_MO", 0x1404}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_LU", 0x140C},
        {"fr_MC", 0x180C}, {"fi", 0x040B}, {"uk", 0x0422},
    };
    const std::string language = name.substr(0, name.find('_'));
    for (const Id& id : kIds)
        if (name == id.name)
            return id.id;
    for (const Id& id : kIds)
        if (language == id.name)
            return id.id;
    return 0x0409;
}

}  // namespace

unsigned short GetUserDefaultLangID()
{
    return LangIdOf(GetUserLocaleName());
}

unsigned short GetDateNamesLangID()
{
    return LangIdOf(NamesLocale().name().toStdString());
}

std::string GetUserCalendarType()
{
    return "1";
}
