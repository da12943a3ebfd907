#include "core/ShellContextMenu.h"

#include "platform/shell/Associations.h"
#include "platform/shell/Shell.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

#include <memory>
#include <unistd.h>

namespace {

constexpr const char* kOpenWith = "以 %1 開啟";
constexpr const char* kShowInFolder = "在資料夾中顯示";

// A command's outcome, kept on the action for the caller to read after the menu closes.
constexpr const char* kResultProperty = "lumvexStarted";

void Record(QAction* action, LONG rc)
{
    action->setProperty(kResultProperty, rc == ERROR_SUCCESS);
}

}  // namespace

bool BuildShellContextMenu(QMenu& menu, const std::vector<std::string>& paths)
{
    if (paths.empty())
        return false;
    for (const shell::ApplicationEntry& app : shell::ApplicationsFor(shell::FileMimeType(paths.front()))) {
        QAction* action = menu.addAction(QString::fromUtf8(kOpenWith).arg(QString::fromStdString(app.name)));
        QObject::connect(action, &QAction::triggered, action,
                         [action, app, paths] { Record(action, shell::LaunchApplication(app, paths)); });
    }
    if (!menu.isEmpty())
        menu.addSeparator();
    QAction* show = menu.addAction(QString::fromUtf8(kShowInFolder));
    QObject::connect(show, &QAction::triggered, show, [show, paths] { Record(show, shell::ShowItemsInFolder(paths)); });
    return true;
}

bool ShowShellContextMenu(QWidget* owner, const std::vector<std::string>& paths, int x, int y)
{
    QMenu menu(owner);
    if (!BuildShellContextMenu(menu, paths))
        return false;
    // Commands may change the current folder; it comes back whatever they do.
    std::unique_ptr<char, decltype(&free)> folder(getcwd(nullptr, 0), &free);
    QAction* chosen = menu.exec(QPoint(x, y));
    if (folder && chdir(folder.get()) != 0) {
        // The folder went away meanwhile: nothing to put back.
    }
    return !chosen || chosen->property(kResultProperty).toBool();
}
