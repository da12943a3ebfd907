#include "photoeditor/frame/EditorFrame.h"

#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/PhotoWizard.h"
#include "photoeditor/frame/TaskPanel.h"

#include <QDockWidget>

namespace {

enum : UINT {
    ID_PE_VIEW_TOOL_OPTIONS = 1102,
    ID_PE_ABOUT = 1011,
};

// The hand tool's page shows no options.
constexpr int kNoOptionsPage = 17;

} // namespace

void CQORPhotoEditorFrame::UpdateTaskPanel()
{
    if (!taskPanelWidget_)
        return;
    const bool startup = picture_ == nullptr;
    if (taskPanelWidget_->IsStartupFaceShown() != startup)
        taskPanelWidget_->ShowStartupFace(startup);
    const ToolKindInfo info = GetToolKindInfo(toolKind_);
    const UINT caption = ToolCaption(toolKind_, info.mouseMode);
    const std::string name = caption ? ToolText(caption) : std::string();
    taskPanelWidget_->SetToolOptionsCaption(name.empty() ? " " : name);
    taskPanelWidget_->ShowToolOptions(info.page != kNoOptionsPage);
}

void CQORPhotoEditorFrame::MapTaskPanelCommands()
{
    CommandMap& map = Commands();
    map.On(ID_PE_VIEW_TASK_PANEL, [this] {
        if (taskPanel_)
            taskPanel_->setVisible(!taskPanel_->isVisible());
    });
    map.OnUpdate(ID_PE_VIEW_TASK_PANEL,
                 [this](CmdUI& ui) { ui.SetCheck(taskPanel_ && taskPanel_->isVisible() ? 1 : 0); });
    map.On(ID_PE_PHOTO_WIZARD, [this] { StartPhotoWizard(); });
    map.On(ID_PE_ABOUT, [this] { ShowAbout(); });
    map.On(ID_PE_VIEW_TOOL_OPTIONS, [this] {
        if (!taskPanel_ || !taskPanelWidget_)
            return;
        if (!taskPanel_->isVisible()) {
            taskPanel_->show();
            taskPanelWidget_->ShowToolOptions(true);
            return;
        }
        taskPanelWidget_->ShowToolOptions(!taskPanelWidget_->IsToolOptionsShown());
    });
    map.OnUpdate(ID_PE_VIEW_TOOL_OPTIONS, [this](CmdUI& ui) {
        ui.SetCheck(taskPanel_ && taskPanel_->isVisible() && taskPanelWidget_->IsToolOptionsShown() ? 1 : 0);
    });
}
