#include "platform/ui/LayoutCheck.h"

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

// Room a push button needs beside its text: its frame and a little air, as the system's do.
constexpr int kButtonSideRoom = 3;

// The text as drawn: a single "&" marks the mnemonic and is not shown; "&&" shows one.
QString ShownText(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string Describe(const QWidget* control)
{
    std::string name = control->metaObject()->className();
    if (const int id = GetDlgCtrlID(control))
        name += " " + std::to_string(id);
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(control))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(control))
        text = button->text();
    else if (auto* group = qobject_cast<const QGroupBox*>(control))
        text = group->title();
    if (!text.isEmpty())
        name += " \"" + ShownText(text).toStdString() + "\"";
    return name;
}

std::string Size(const QRect& r)
{
    return std::to_string(r.width()) + " x " + std::to_string(r.height()) + " at " + std::to_string(r.x()) + ", " +
           std::to_string(r.y());
}

// A frame drawn around other controls (a group box, or a static frame without text) may hold
// them; what lies wholly inside it does not overlap it.
bool HoldsOthers(const QWidget* w)
{
    if (qobject_cast<const QGroupBox*>(w))
        return true;
    return w->metaObject() == &QFrame::staticMetaObject;
}

// Controls whose insides are the control's own business, not more controls to lay out.
bool IsLeafControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QMenuBar*>(w) || qobject_cast<const QToolBar*>(w) ||
           qobject_cast<const QStatusBar*>(w) || qobject_cast<const QDialogButtonBox*>(w);
}

std::vector<QWidget*> ShownChildren(const QWidget* parent, bool all)
{
    std::vector<QWidget*> out;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && (all || !child->isHidden()))
            out.push_back(child);
    }
    return out;
}

void CheckText(const QWidget* control, std::vector<std::string>& faults)
{
    const QRect r = control->rect();
    // A control of no size shows nothing (a key-only entry, a placeholder).
    if (r.isEmpty())
        return;
    const QFontMetrics metrics(control->font());
    const auto fault = [&](const std::string& what) { faults.push_back(Describe(control) + ": " + what); };
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return;
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height())
                fault("its text needs " + std::to_string(needed) + " pixels of height, it has " +
                      std::to_string(label->height()));
            return;
        }
        const QSize needed = label->sizeHint();
        if (needed.width() > label->width() || metrics.height() > label->height())
            fault("its text needs " + std::to_string(needed.width()) + " x " + std::to_string(metrics.height()) +
                  ", it is " + std::to_string(label->width()) + " x " + std::to_string(label->height()));
        return;
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
        if (button->text().isEmpty())
            return;
        // A bar's button that shows its picture alone keeps its text for the tool tip; one that
        // shows its text below the picture needs the wider of the two.
        auto* tool = qobject_cast<const QToolButton*>(button);
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return;
        const bool below = tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
        int needed = metrics.horizontalAdvance(ShownText(button->text()));
        if (!button->icon().isNull())
            needed = below ? std::max(needed, button->iconSize().width()) : needed + button->iconSize().width() + 4;
        if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
            const QStyle::PixelMetric indicator =
                qobject_cast<const QCheckBox*>(button) ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth;
            needed += button->style()->pixelMetric(indicator, nullptr, button) +
                      button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        } else if (qobject_cast<const QPushButton*>(button)) {
            needed += 2 * kButtonSideRoom;
        }
        if (needed > r.width() || metrics.height() > r.height())
            fault("its text needs " + std::to_string(needed) + " x " + std::to_string(metrics.height()) + ", it is " +
                  std::to_string(r.width()) + " x " + std::to_string(r.height()));
        return;
    }
    if (auto* group = qobject_cast<const QGroupBox*>(control)) {
        const int needed = metrics.horizontalAdvance(ShownText(group->title())) + 2 * metrics.averageCharWidth();
        if (!group->title().isEmpty() && needed > r.width())
            fault("its title needs " + std::to_string(needed) + " pixels, it is " + std::to_string(r.width()) +
                  " wide");
        return;
    }
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control) ||
        qobject_cast<const QAbstractSpinBox*>(control)) {
        if (metrics.height() > r.height())
            fault("a line of its text is " + std::to_string(metrics.height()) + " pixels high, it is " +
                  std::to_string(r.height()));
    }
}

void CheckSiblings(const QWidget* parent, const std::vector<QWidget*>& siblings, std::vector<std::string>& faults)
{
    const QRect inside = parent->rect();
    const bool scrolls = parent->property(kScrollsItsControls).toBool();
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        const QWidget* a = siblings[i];
        const QRect ra = a->geometry();
        if (ra.isEmpty())
            continue;
        if (!scrolls && !inside.contains(ra))
            faults.push_back(Describe(a) + ": lies " + (inside.intersects(ra) ? "partly " : "") +
                             "outside its window (" + Size(ra) + " in " + Size(inside) + ")");
        for (std::size_t j = i + 1; j < siblings.size(); ++j) {
            const QWidget* b = siblings[j];
            const QRect rb = b->geometry();
            // Controls on exactly the same spot, or from the same corner at the same width (a
            // one-line combo box and the edit shown in its stead), are alternatives the dialog
            // shows one at a time.
            if (rb.isEmpty() || !ra.intersects(rb) || ra == rb ||
                (ra.topLeft() == rb.topLeft() && ra.width() == rb.width()))
                continue;
            if ((HoldsOthers(a) && ra.contains(rb)) || (HoldsOthers(b) && rb.contains(ra)))
                continue;
            const QWidget* frame = HoldsOthers(a) ? a : HoldsOthers(b) ? b : nullptr;
            if (qobject_cast<const QGroupBox*>(frame)) {
                const QWidget* held = frame == a ? b : a;
                faults.push_back(Describe(held) + ": lies partly outside its group box " + Describe(frame));
                continue;
            }
            faults.push_back(Describe(a) + " and " + Describe(b) + " overlap (" + Size(ra) + ", " + Size(rb) + ")");
        }
    }
}

void CheckWindow(const QWidget* window, bool everyPage, std::vector<std::string>& faults)
{
    // Every page of a stack is checked, shown or not, where asked: a sheet shows them in turn.
    const bool stack = qobject_cast<const QStackedWidget*>(window) != nullptr;
    const std::vector<QWidget*> children = ShownChildren(window, stack && everyPage);
    if (stack) {
        for (QWidget* page : children)
            CheckWindow(page, everyPage, faults);
        return;
    }
    CheckSiblings(window, children, faults);
    for (QWidget* child : children) {
        CheckText(child, faults);
        if (!IsLeafControl(child))
            CheckWindow(child, everyPage, faults);
    }
}

QString MarkedText(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->textFormat() == Qt::RichText ? QString() : label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return {};
}

using AccessKeyMap = std::map<QChar, std::vector<std::string>>;

void WindowAccessKeys(const QWidget* window, std::vector<std::string>& clashes);

// The controls under the parent by the access key their texts mark. Of a stack of pages, the
// page it shows shares the keys of the window around it (a sheet's buttons); the others are
// windows of their own.
void AccessKeysOf(const QWidget* parent, AccessKeyMap& keys, std::vector<std::string>& clashes)
{
    for (QWidget* child : ShownChildren(parent, false)) {
        if (auto* stack = qobject_cast<const QStackedWidget*>(child)) {
            for (QWidget* page : ShownChildren(child, true))
                if (page != stack->currentWidget() || page->isHidden())
                    WindowAccessKeys(page, clashes);
            if (QWidget* shown = stack->currentWidget(); shown && !shown->isHidden())
                AccessKeysOf(shown, keys, clashes);
            continue;
        }
        if (const QChar key = AccessKeyOf(MarkedText(child)); !key.isNull())
            keys[key].push_back(Describe(child));
        AccessKeysOf(child, keys, clashes);
    }
}

void WindowAccessKeys(const QWidget* window, std::vector<std::string>& clashes)
{
    AccessKeyMap keys;
    AccessKeysOf(window, keys, clashes);
    for (const auto& [key, controls] : keys) {
        if (controls.size() < 2)
            continue;
        std::string line = "&" + QString(key).toStdString() + ":";
        for (std::size_t i = 0; i < controls.size(); ++i)
            line += (i ? ", " : " ") + controls[i];
        clashes.push_back(line);
    }
}

} // namespace

QChar AccessKeyOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return QChar();
}

std::vector<std::string> AccessKeyClashes(const QWidget* window)
{
    std::vector<std::string> clashes;
    if (window)
        WindowAccessKeys(window, clashes);
    return clashes;
}

LayoutReport CheckRegisteredAccessKeys(HINSTANCE onlyModule)
{
    LayoutReport report;
    for (const RegisteredDialog& dialog : RegisteredDialogs()) {
        if (onlyModule && dialog.instance != onlyModule)
            continue;
        const std::string module = ModuleInstanceName(dialog.instance);
        ++report.checked[module];
        std::optional<DialogTemplate> t = FindDialogTemplate(dialog.instance, dialog.id);
        if (!t)
            continue;
        QWidget window;
        BuildDialogControls(&window, *t);
        for (const std::string& clash : AccessKeyClashes(&window)) {
            report.faults.push_back(module + " dialog " + std::to_string(dialog.id) + ": " + clash);
            report.faulty.insert({module, dialog.id});
        }
    }
    return report;
}

std::string TextScalePercent(double scale)
{
    return std::to_string(static_cast<int>(std::lround(scale * 100))) + " %";
}

std::vector<std::string> CheckLayout(const QWidget* window)
{
    std::vector<std::string> faults;
    if (window)
        CheckWindow(window, true, faults);
    return faults;
}

std::vector<std::string> CheckShownLayout(const QWidget* window)
{
    std::vector<std::string> faults;
    if (window)
        CheckWindow(window, false, faults);
    return faults;
}

std::vector<std::string> CheckDialogTemplate(HINSTANCE instance, UINT dialogId, double textScale)
{
    std::optional<DialogTemplate> t = FindDialogTemplate(instance, dialogId);
    if (!t)
        return {"no template " + std::to_string(dialogId)};
    t->textScale = textScale;
    QWidget window;
    BuildDialogControls(&window, *t);
    return CheckLayout(&window);
}

LayoutReport CheckRegisteredDialogs(const std::vector<double>& textScales, HINSTANCE onlyModule)
{
    LayoutReport report;
    for (const RegisteredDialog& dialog : RegisteredDialogs()) {
        if (onlyModule && dialog.instance != onlyModule)
            continue;
        const std::string module = ModuleInstanceName(dialog.instance);
        ++report.checked[module];
        for (double scale : textScales)
            for (const std::string& fault : CheckDialogTemplate(dialog.instance, dialog.id, scale)) {
                report.faults.push_back(module + " dialog " + std::to_string(dialog.id) + " at " +
                                        TextScalePercent(scale) + ": " + fault);
                report.faulty.insert({module, dialog.id});
            }
    }
    return report;
}

std::vector<std::string> UnexpectedLayout(const LayoutReport& report, HINSTANCE module,
                                          const std::vector<UINT>& knownFaulty)
{
    const std::string name = ModuleInstanceName(module);
    const std::set<UINT> known(knownFaulty.begin(), knownFaulty.end());
    std::vector<std::string> out;
    for (const std::string& fault : report.faults) {
        const std::string prefix = name + " dialog ";
        if (fault.rfind(prefix, 0) != 0)
            continue;
        if (!known.count(static_cast<UINT>(std::stoul(fault.substr(prefix.size())))))
            out.push_back(fault);
    }
    for (UINT id : known)
        if (!report.faulty.count({name, id}))
            out.push_back(name + " dialog " + std::to_string(id) + " is laid out well now: take it off the list");
    return out;
}

std::string LayoutSummary(const LayoutReport& report)
{
    std::string out;
    for (const auto& [module, count] : report.checked) {
        int faulty = 0;
        for (const auto& [name, id] : report.faulty)
            faulty += name == module;
        out += module + ": " + std::to_string(count) + " dialogs checked, " + std::to_string(faulty) + " with faults\n";
    }
    return out;
}
