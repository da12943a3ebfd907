// DrawText's measuring over QFontMetrics and QTextLayout.

#include "platform/ui/Drawing.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {

// "&x" is x, "&&" is "&", a "&" at the end disappears.
QString WithoutPrefixes(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (++i >= text.size())
                break;
        }
        plain.append(text[i]);
    }
    return plain;
}

// The width of the widest line and the number of lines of the paragraphs wrapped to width.
int WrapLines(const QFont& font, const QString& text, int width, bool breakWords, int* widest)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(breakWords ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    layout.setTextOption(option);
    int lines = 0;
    qreal widestLine = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 0));
        widestLine = std::max(widestLine, line.naturalTextWidth());
        ++lines;
    }
    layout.endLayout();
    *widest = static_cast<int>(widestLine + 0.999);
    return lines;
}

int UnwrappedLines(const QFontMetrics& metrics, const QString& text, int* widest)
{
    const QStringList paragraphs = text.split(QChar::LineSeparator);
    *widest = 0;
    for (const QString& paragraph : paragraphs)
        *widest = std::max(*widest, metrics.horizontalAdvance(paragraph));
    return static_cast<int>(paragraphs.size());
}

}  // namespace

int MeasureDrawText(const QFont& font, const std::string& text, RECT* rect, UINT format)
{
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!(format & DT_NOPREFIX))
        shown = WithoutPrefixes(shown);
    shown.remove(u'\r');
    const QFontMetrics metrics(font);
    int widest = 0;
    int lines = 1;
    if (format & DT_SINGLELINE) {
        shown.replace(u'\n', u' ');
        widest = metrics.horizontalAdvance(shown);
    } else {
        shown.replace(u'\n', QChar::LineSeparator);
        lines = (format & DT_WORDBREAK) ? WrapLines(font, shown, rect->right - rect->left, format & DT_EDITCONTROL, &widest)
                                        : UnwrappedLines(metrics, shown, &widest);
    }
    const int lineHeight = metrics.height() + ((format & DT_EXTERNALLEADING) ? std::max(metrics.leading(), 0) : 0);
    const int height = std::max(lines, 1) * lineHeight;
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
}
