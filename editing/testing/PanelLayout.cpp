#include "editing/testing/PanelLayout.h"

#include "platform/ui/Dialogs.h"

#include <QGroupBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTabBar>
#include <QWidget>

namespace editingtest {

namespace {

// Frames, tab controls, pages and sheets hold controls; they are none themselves.
bool IsControl(const QWidget& widget)
{
    if (qobject_cast<const QGroupBox*>(&widget) || qobject_cast<const QTabWidget*>(&widget) ||
        qobject_cast<const QStackedWidget*>(&widget) || dynamic_cast<const DialogBase*>(&widget))
        return false;
    return qobject_cast<const QTabBar*>(&widget) || GetDlgCtrlID(&widget) != 0;
}

std::string NameOf(QWidget* widget)
{
    std::string name = widget->metaObject()->className();
    name += " " + std::to_string(GetDlgCtrlID(widget));
    if (!widget->objectName().isEmpty())
        name += " \"" + widget->objectName().toStdString() + "\"";
    const QRect at = ScreenRect(*widget);
    name += " at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " " + std::to_string(at.width()) + "x" +
            std::to_string(at.height());
    return name;
}

} // namespace

QRect ScreenRect(const QWidget& widget)
{
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

std::vector<QWidget*> ShownControls(QWidget& window)
{
    std::vector<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow() || !IsControl(*widget))
            continue;
        // A part of a control (the edit of a combo box, the buttons of a spin) is not one.
        bool part = false;
        for (QWidget* above = widget->parentWidget(); above && above != &window; above = above->parentWidget())
            part = part || IsControl(*above);
        if (!part)
            controls.push_back(widget);
    }
    return controls;
}

std::vector<std::string> LayoutFaults(const std::vector<QWidget*>& controls, const QRect& shownArea)
{
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QRect a = ScreenRect(*controls[i]);
        if (!shownArea.contains(a))
            faults.push_back(NameOf(controls[i]) + " is not wholly inside the shown panel");
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            if (controls[i]->isAncestorOf(controls[j]) || controls[j]->isAncestorOf(controls[i]))
                continue;
            if (a.intersects(ScreenRect(*controls[j])))
                faults.push_back(NameOf(controls[i]) + " overlaps " + NameOf(controls[j]));
        }
    }
    return faults;
}

} // namespace editingtest
