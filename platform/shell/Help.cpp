#include "platform/shell/Help.h"

#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"

#include <QString>
#include <QUrl>

namespace shell {

std::string HelpPagePath(const std::string& helpFolder, int topic)
{
    if (helpFolder.empty())
        return "";
    if (topic != kHelpContents) {
        std::string page = files::Join(helpFolder, std::to_string(topic) + ".html");
        if (files::Exists(page))
            return page;
    }
    std::string contents = files::Join(helpFolder, "index.html");
    return files::Exists(contents) ? contents : "";
}

LONG OpenHelpPage(const std::string& helpFolder, int topic)
{
    std::string page = HelpPagePath(helpFolder, topic);
    if (page.empty())
        return ERROR_FILE_NOT_FOUND;
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(files::AbsolutePath(page)));
    return ShellOpen(url.toString(QUrl::FullyEncoded).toStdString());
}

} // namespace shell
