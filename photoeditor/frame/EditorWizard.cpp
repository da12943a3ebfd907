// The editor window's photo correction wizard and its about box.
#include "photoeditor/frame/EditorFrame.h"

#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "dialogs/AboutBox.h"
#include "editing/EditMgr.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/PhotoWizard.h"

#include <QDockWidget>

namespace {

class FrameWizardEditing : public IPhotoWizardEditing {
public:
    explicit FrameWizardEditing(CQORPhotoEditorFrame& frame) : frame_(frame) {}

    // The step's sheet of the editing library, at the page its kind names.
    void OpenFilterByName(const std::string& name, int kind) override { frame_.OpenFilterPage(name.c_str(), kind); }
    bool IsCurrentPageReady() override { return frame_.EditMgr() && frame_.EditMgr()->IsCurrentPageReady(); }
    bool ApplyCurrentFilter() override
    {
        CEditMgr* manager = frame_.EditMgr();
        if (!manager)
            return false;
        const std::size_t before = frame_.History().Undos().size();
        manager->ApplyFilter(FALSE);
        return frame_.History().Undos().size() > before;
    }
    void CloseCurrentFilter() override
    {
        if (CEditMgr* manager = frame_.EditMgr(); manager && manager->GetCurrentSheet())
            manager->CloseCurrentFilter();
    }
    void ShowTaskPanel(bool show) override
    {
        if (QDockWidget* pane = frame_.TaskPanelPane())
            pane->setVisible(show);
    }
    // While the wizard runs its own buttons lead, so the pages open without the edit panel's.
    void SetWizardFlags(int running, int ended) override
    {
        if (CEditMgr* manager = frame_.EditMgr()) {
            manager->SetWizardFlags(running, ended);
            const int shown = running ? 0 : 1;
            manager->SetShowSwitches(shown, shown, shown, shown);
        }
    }
    void SaveTaggedPictures() override
    {
        if (CAddFileBar* browser = frame_.ImageBrowser(); browser && browser->List())
            browser->List()->SaveItems(1);
    }

private:
    CQORPhotoEditorFrame& frame_;
};

} // namespace

void CQORPhotoEditorFrame::StartPhotoWizard()
{
    if (wizard_)
        return;
    CPreFotoWizDlg welcome(this);
    welcome.CheckTagged(imageBrowser_ ? imageBrowser_->List() : nullptr);
    const int result = welcome.DoModal();
    if (result == IDCANCEL)
        return;
    wizardEditing_ = std::make_unique<FrameWizardEditing>(*this);
    wizard_ = new CFotoWizDlg(this, *wizardEditing_);
    wizard_->SetMode(result);
    wizard_->Create();
    wizardPane_ =
        AddPane("PhotoWizard", wizard_->windowTitle().toStdString().c_str(), wizard_, Qt::RightDockWidgetArea);
    wizardPane_->setWidget(wizard_);
    wizardPane_->setFloating(true);
    wizardPane_->show();
}

void CQORPhotoEditorFrame::EndPhotoWizard()
{
    if (!wizardPane_)
        return;
    // The message arrives posted: no handler of the wizard is running any more.
    delete wizardPane_;
    wizardPane_ = nullptr;
    wizard_ = nullptr;
    wizardEditing_.reset();
}

void CQORPhotoEditorFrame::ShowAbout()
{
    AboutBoxSettings about;
    InitAboutBoxSettings(&about);
    about.owner = this;
    about.instance = EditorFrameResources();
    about.modeless = 0;
    about.productName = "QOR Photo Editor";
    about.bitmapId = 206;
    about.iconId = 200;
    about.hiddenCode = "qzv";
    about.creditsFont = "Arial";
    about.creditsNames = "Mira Chen,Tobias Lind,Ana Duarte,Kenji Sato,Leah Brandt";
    about.headline1 = "Thank you for using...";
    about.headline2 = "QOR PhotoEditor!";
    about.headline3 = "QOR PhotoEditor was developed\nby the following people...";
    about.bandColour = 0x000000;
    about.gradientTop = 0x0000FF;
    about.gradientBottom = 0x99CCFF;
    about.titleSize = 16;
    about.headlineSize1 = 20;
    about.headlineSize2 = 36;
    about.headlineSize3 = 20;
    ShowAboutBox(about);
}
