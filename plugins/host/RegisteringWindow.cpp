#include "plugins/host/RegisteringWindow.h"

#include "platform/files/Paths.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/PlugInManager.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QThread>

#include <cstdio>
#include <mutex>

namespace {

const DialogItemResource kItems[] = {
    {"Static", "", RegisteringWindow::kIcon, 7, 7, 21, 20, WS_VISIBLE},
    {"Static", "%s 是註冊中的外掛程式模組:", RegisteringWindow::kTitle, 36, 7, 220, 8, WS_VISIBLE},
    {"Static", "", RegisteringWindow::kFileName, 36, 18, 220, 8, WS_VISIBLE},
    {"Static", "", RegisteringWindow::kFolder, 36, 29, 220, 8, WS_VISIBLE},
};
const DialogResource kDialog = {"", 0, 0, 264, 44, DS_SETFONT, "MS Shell Dlg", 8, kItems, std::size(kItems)};

void RegisterTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterDialog(PlugInStringModule(), RegisteringWindow::kDialogId, kDialog); });
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { RegisterTemplate(); });

void SetLabel(QDialog* dialog, int id, const std::string& text, bool elideFolder)
{
    auto* label = qobject_cast<QLabel*>(GetDlgItem(dialog, id));
    if (!label)
        return;
    QString value = QString::fromStdString(text);
    // A long folder keeps its beginning and end, as a path does with the ellipsis style.
    if (elideFolder)
        value = QFontMetrics(label->font()).elidedText(value, Qt::ElideMiddle, label->width());
    label->setText(value);
}

} // namespace

RegisteringWindow::RegisteringWindow() = default;

RegisteringWindow::~RegisteringWindow()
{
    Destroy();
}

void RegisteringWindow::Show(const std::string& productName, const std::string& modulePath)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(application) || QThread::currentThread() != application->thread())
        return;
    if (!dialog_) {
        RegisterTemplate();
        std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(PlugInStringModule(), kDialogId);
        if (!dialogTemplate)
            return;
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        dialog_ = std::make_unique<QDialog>(WidgetFromHandle(parent_), Qt::Dialog | Qt::FramelessWindowHint);
        BuildDialogControls(dialog_.get(), *dialogTemplate);
        char title[256];
        std::snprintf(title, sizeof(title), kItems[1].text, productName.c_str());
        SetLabel(dialog_.get(), kTitle, title, false);
    }
    SetLabel(dialog_.get(), kFileName, std::string(files::FileName(modulePath)), false);
    SetLabel(dialog_.get(), kFolder, files::ParentPath(modulePath), true);
    dialog_->show();
    dialog_->repaint();
}

void RegisteringWindow::Destroy()
{
    dialog_.reset();
}
