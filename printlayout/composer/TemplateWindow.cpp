#include "printlayout/composer/TemplateWindow.h"

#include "platform/ui/Dialogs.h"
#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/MainFrame.h"
#include "printlayout/composer/SavePageDialog.h"
#include "printlayout/composer/TemplateComposerApp.h"
#include "printlayout/composer/TemplateFile.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Page.h"

#include <QCloseEvent>

#include <cstdio>
#include <vector>

namespace {

SaveDialogHook& Hook()
{
    static SaveDialogHook hook;
    return hook;
}

SaveDialogAnswer RunSaveDialog(const std::string& folder, const std::string& name)
{
    if (Hook())
        return Hook()(folder, name);
    CSavePageDlg dialog(folder, name);
    SaveDialogAnswer answer;
    if (dialog.DoModal() != IDOK)
        return answer;
    answer.ok = true;
    answer.folder = dialog.Folder();
    answer.name = dialog.Name();
    return answer;
}

void SplitPath(const std::string& path, std::string* folder, std::string* name)
{
    const auto slash = path.rfind('/');
    *folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

int Warn(UINT id, const std::string& name, UINT type)
{
    std::string format = ComposerString(id);
    std::vector<char> text(format.size() + name.size() + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), name.c_str());
    return MessageBox(nullptr, text.data(), "TemplateComposer", type);
}

} // namespace

void SetSaveDialogHook(SaveDialogHook hook)
{
    Hook() = std::move(hook);
}

bool CTemplateComposerDoc::SaveFile(const std::string& path)
{
    const std::string text = TemplateDocumentText(view_ ? view_->GetPage() : nullptr);
    if (!WriteTemplateFile(path, text))
        return false;
    if (!text.empty() && ComposerApp())
        ComposerApp()->SetHandOverResult(2);
    modified_ = false;
    return true;
}

bool CTemplateComposerDoc::DoSave(const std::string& path, bool replace)
{
    std::string folder, name;
    SplitPath(path, &folder, &name);
    bool fromDialog = false;
    if (name.empty()) {
        std::string currentFolder, currentName;
        SplitPath(pathName_, &currentFolder, &currentName);
        if (replace && currentName.empty())
            currentName = title_;
        if (HasForbiddenNameCharacter(currentName)) {
            MessageBox(nullptr, ComposerString(IDS_TC_INVALID_NAME).c_str(), "TemplateComposer", MB_ICONWARNING);
            return false;
        }
        if (const auto dot = currentName.rfind('.'); dot != std::string::npos)
            currentName.resize(dot);
        const SaveDialogAnswer answer = RunSaveDialog(currentFolder, currentName);
        if (!answer.ok)
            return false;
        folder = answer.folder;
        name = answer.name;
        fromDialog = true;
    }
    if (name.empty()) {
        MessageBox(nullptr, ComposerString(IDS_TC_INVALID_NAME).c_str(), "TemplateComposer", MB_ICONWARNING);
        return false;
    }
    name = TemplateNameWithExtension(name);
    const std::string full = folder + "/" + name;
    switch (CheckSaveTarget(full)) {
    case SaveTarget::ReadOnly:
        Warn(IDS_TC_READ_ONLY, name, MB_ICONWARNING);
        return false;
    case SaveTarget::Writable:
        if (fromDialog && Warn(IDS_TC_OVERWRITE, name, MB_ICONWARNING | MB_YESNO) != IDYES)
            return false;
        break;
    case SaveTarget::Missing:
        break;
    }
    // The file is written beside its target and renamed over it: a failure leaves the old
    // template as it was.
    if (!SaveFile(full)) {
        Warn(IDS_TC_SAVE_FAILED, name, MB_ICONWARNING);
        return false;
    }
    if (replace)
        pathName_ = full;
    if (ComposerApp())
        ComposerApp()->AddRecentTemplate(full);
    return true;
}

bool CTemplateComposerDoc::SaveModified()
{
    if (!modified_)
        return true;
    std::string folder, name;
    SplitPath(pathName_, &folder, &name);
    switch (Warn(IDS_TC_ASK_TO_SAVE, name.empty() ? title_ : name, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        return OnFileSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CTemplateComposerDoc::OnCloseDocument()
{
    TemplateComposerApp* app = ComposerApp();
    if (app && app->IsHandOver() && !closing_) {
        closing_ = true;
        app->CloseMainFrame();
        return false;
    }
    return true;
}

CChildFrame::CChildFrame(bool handOver, QWidget* parent)
    : QMdiSubWindow(parent), view_(new CTemplateComposerView), document_(view_)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view_);
    // Maximised by the frame once it is in the MDI area: a state set before that leaves the
    // window without a size.
    // Without a system menu the window has no close or sizing buttons either.
    if (handOver)
        setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (!document_.SaveModified() || !document_.OnCloseDocument()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
