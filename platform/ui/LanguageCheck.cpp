#include "platform/ui/LanguageCheck.h"

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

// Words a Chinese text writes in Latin letters too, each for its reason.
const std::set<std::string>& LanguageCheckAllowedWords()
{
    static const std::set<std::string> words = {
        // picture, document, colour and metadata formats and standards
        "jpeg", "jpg", "jfif", "png", "tiff", "tif", "gif", "bmp", "dib", "pcx", "tga", "psd", "raw", "webp", "ico",
        "wmf", "emf", "svg", "pdf", "html", "htm", "xml", "zip", "exif", "iptc", "xmp", "icc", "icm", "rgb", "srgb",
        "cmyk", "hsb", "hsl", "lab", "yuv", "avi", "mpeg", "mpg", "mp", "wav", "wma", "mov", "swf", "flash", "vcd",
        "svcd", "dvd", "cd", "highmat", "mpv", "ntsc", "pal", "jpe", "qor", "fpx", "pict", "pnm", "ppm", "pgm", "pbm",
        "xpm", "xbm", "pcd", "lzw", "rle", "ccitt", "dcf", "thm", "gps", "iso", "ev", "utc", "gmt",
        // units
        "kb", "mb", "gb", "tb", "px", "dpi", "ppi", "cm", "mm", "in", "pt", "ms", "hz", "khz", "kbps", "bit", "bits",
        // devices, connections and services
        "twain", "wia", "usb", "url", "http", "https", "ftp", "ip", "tcp", "smtp", "pop", "mapi", "id", "pc", "lcd",
        "crt", "ram", "cpu", "ftp", "sd", "cf", "xd", "ms", "sm", "dv", "ieee", "wi", "fi", "www", "com",
        // the suite's and its programs' names
        "lumvex", "share", "tessaline", "vellumor", "veltora", "ambryx", "quivo", "corvantine", "reelplayer", "photo",
        "editor", "templatecomposer",
        "ok",
    };
    return words;
}

// The text as drawn: a single "&" marks the mnemonic and is not shown; "&&" shows one.
QString LanguageCheckShownText(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

bool HoldsChineseCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF);
    });
}

// A file name, a path, an address or a pattern is the same in every language.
bool IsNameOrAddress(const QString& text)
{
    static const QRegularExpression name(QStringLiteral(R"(^[^\s]*\.[A-Za-z0-9]{1,5}$|[/\\@:]|\*\.)"));
    return name.match(text.trimmed()).hasMatch();
}

QString ControlText(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) {
            QTextDocument document;
            document.setHtml(label->text());
            return document.toPlainText();
        }
        return label->text();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return {};
}

void CheckLanguageOf(const QWidget* control, const QString& text, std::vector<std::string>& faults)
{
    if (IsForeignText(text.toStdString()))
        faults.push_back(std::string(control->metaObject()->className()) +
                         (GetDlgCtrlID(control) ? " " + std::to_string(GetDlgCtrlID(control)) : std::string()) +
                         ": text in another language: \"" + LanguageCheckShownText(text).toStdString() + "\"");
}

void CheckLanguageBelow(const QWidget* window, std::vector<std::string>& faults)
{
    const bool stack = qobject_cast<const QStackedWidget*>(window) != nullptr;
    for (QObject* object : window->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || (!stack && child->isHidden()) || child->property(kShowsOutsideText).toBool())
            continue;
        CheckLanguageOf(child, ControlText(child), faults);
        if (auto* tabs = qobject_cast<const QTabBar*>(child))
            for (int i = 0; i < tabs->count(); ++i)
                CheckLanguageOf(child, tabs->tabText(i), faults);
        CheckLanguageBelow(child, faults);
    }
}

constexpr int kLanguageCheckMenuDepth = 8; // menus nest a few levels; one that holds itself stops

void CheckMenuLanguageBelow(QMenu& menu, const std::string& path, int depth, std::vector<std::string>& faults)
{
    if (depth > kLanguageCheckMenuDepth)
        return;
    Q_EMIT menu.aboutToShow(); // the items a menu makes as it opens
    for (QAction* item : menu.actions()) {
        if (item->isSeparator())
            continue;
        const std::string where = path + " › " + item->text().section('\t', 0, 0).toStdString();
        // One line an item: Qt makes a tip of the text when the item has none of its own.
        for (const QString& text : {item->text().section('\t', 0, 0), item->toolTip(), item->statusTip()})
            if (IsForeignText(text.toStdString())) {
                faults.push_back(where + ": text in another language: \"" + LanguageCheckShownText(text).toStdString() +
                                 "\"");
                break;
            }
        if (QMenu* below = item->menu())
            CheckMenuLanguageBelow(*below, where, depth + 1, faults);
    }
    Q_EMIT menu.aboutToHide();
}

} // namespace

bool IsForeignText(const std::string& utf8Text)
{
    const QString text = LanguageCheckShownText(QString::fromUtf8(utf8Text.c_str()));
    if (HoldsChineseCharacter(text) || IsNameOrAddress(text))
        return false;
    const std::set<std::string>& allowed = LanguageCheckAllowedWords();
    std::string word;
    const auto foreignWord = [&] {
        const bool foreign = word.size() > 1 && !allowed.count(word);
        word.clear();
        return foreign;
    };
    for (const QChar c : text) {
        if (c.unicode() < 0x80 && std::isalpha(static_cast<unsigned char>(c.unicode()))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c.unicode())));
            continue;
        }
        if (foreignWord())
            return true;
    }
    return foreignWord();
}

std::vector<std::string> CheckLanguage(const QWidget* window)
{
    std::vector<std::string> faults;
    if (!window)
        return faults;
    if (IsForeignText(window->windowTitle().toStdString()))
        faults.push_back("window title: text in another language: \"" + window->windowTitle().toStdString() + "\"");
    CheckLanguageBelow(window, faults);
    return faults;
}

std::vector<std::string> CheckDialogTemplateLanguage(HINSTANCE instance, UINT dialogId)
{
    std::optional<DialogTemplate> t = FindDialogTemplate(instance, dialogId);
    if (!t)
        return {"no template " + std::to_string(dialogId)};
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(t->caption.c_str()));
    BuildDialogControls(&window, *t);
    return CheckLanguage(&window);
}

std::vector<std::string> CheckMenuLanguage(QMenu& menu)
{
    std::vector<std::string> faults;
    if (IsForeignText(menu.title().toStdString()))
        faults.push_back(menu.title().toStdString() + ": text in another language");
    CheckMenuLanguageBelow(menu, menu.title().toStdString(), 0, faults);
    return faults;
}
