#include "platform/ui/CommandIcons.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <cstring>

static void InitShippedIconsResource()
{
    Q_INIT_RESOURCE(icons);
}

namespace {

const char kThemeName[] = "lumvex";

bool g_using = false;

QIcon ThemeIcon(const char* name)
{
    if (!name || !*name)
        return QIcon();
    UseShippedIconTheme();
    const QString themed = QString::fromUtf8(name);
    return QIcon::hasThemeIcon(themed) ? QIcon::fromTheme(themed) : QIcon();
}

}  // namespace

void UseShippedIconTheme()
{
    if (g_using || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    g_using = true;
    InitShippedIconsResource();
    // The desktop's theme still answers for names the suite does not ship (file types, devices).
    const QString desktop = QIcon::themeName();
    if (!desktop.isEmpty() && desktop != QLatin1String(kThemeName))
        QIcon::setFallbackThemeName(desktop);
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(QStringLiteral(":/icons")))
        paths.prepend(QStringLiteral(":/icons"));
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QLatin1String(kThemeName));
}

// Tests and programs make their application objects in many ways; the theme follows each.
static void UseShippedIconThemeAtStart()
{
    g_using = false;
    UseShippedIconTheme();
}
Q_COREAPP_STARTUP_FUNCTION(UseShippedIconThemeAtStart)

const char* CommandIconName(HINSTANCE instance, UINT id)
{
    if (!instance)
        return nullptr;
    for (const CommandIconRow& row : CommandIconTable())
        if (row.id == id && FindModuleInstance(row.module) == instance)
            return row.icon;
    return nullptr;
}

QIcon CommandIcon(HINSTANCE instance, UINT id, const char* fallbackName)
{
    QIcon icon = ThemeIcon(CommandIconName(instance, id));
    return icon.isNull() ? ThemeIcon(fallbackName) : icon;
}
