#include "printlayout/composer/TemplateComposerApp.h"

#include "core/ColorManager.h"
#include "core/ProgramHelp.h"
#include "imaging/Quantize.h"
#include "platform/shell/Help.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/PlugInManager.h"
#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/MainFrame.h"
#include "printlayout/composer/NewPageDialog.h"
#include "printlayout/composer/TemplateWindow.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/XMLTree.h"

#include <QMdiArea>

#include <filesystem>

namespace {

TemplateComposerApp* g_app = nullptr;
constexpr int kImageKinds = 12; // image decoders and encoders

} // namespace

TemplateComposerApp* ComposerApp()
{
    return g_app;
}

TemplateComposerApp::TemplateComposerApp()
{
    g_app = this;
}

TemplateComposerApp::~TemplateComposerApp()
{
    ExitInstance();
    if (g_app == this)
        g_app = nullptr;
}

void TemplateComposerApp::TellCallerStartFailed()
{
    handOverResult_ = 0;
    if (!channel_)
        return;
    HandOverFrame frame;
    frame.message = WM_TC_HANDOVER;
    channel_->Send(frame);
}

CImageDecoder* TemplateComposerApp::Decoder() const
{
    return decoder_.get();
}

void* TemplateComposerApp::ColourManager() const
{
    return colours_.get();
}

bool TemplateComposerApp::InitInstance(const std::string& commandLine)
{
    options_ = ParseDesignerOptions(commandLine);
    if (options_.callerWindow != 0) {
        channel_ = std::make_unique<HandOverChannel>();
        if (!channel_->Connect(options_.callerWindow))
            channel_.reset();
    }
    if (options_.aFlag)
        GetGlobalPageManager()->SetAFlag(1);
    const int loaded =
        layoutFolders_.empty() ? LoadPageAndToolPlugins(&query_) : LoadPageAndToolPluginsFrom(layoutFolders_, &query_);
    if (!loaded) {
        ResourceMessageBox(ComposerInstance(), IDS_TC_NO_PAGE_TYPE, MB_OK | MB_ICONWARNING);
        TellCallerStartFailed();
        return false;
    }
    StartPlugInHost();
    decoder_ = std::make_unique<ComposerImageDecoder>(*plugIns_);
    factory_ = std::make_unique<ComposerImageFactory>();
    colours_ = std::make_unique<CLumvexColorManager>();
    colours_->Init(nullptr, nullptr);
    factory_->SetColorMgr(colours_.get());
    if (!factory_->SetupCache() || !factory_->StartRequestList())
        return false;
    factory_->SetDecoder(decoder_.get());
    if (!lock_.Create())
        return false;
    worker_ = std::make_unique<ImageFactoryWorker>();
    worker_->factory = factory_.get();
    worker_->lock = &lock_;
    thread_ = StartImageFactoryWorker(*worker_);
    if (!thread_)
        return false;

    if (IsHandOver()) {
        int handOver = 1;
        query_.Query(HQ_SET_HAND_OVER, &handOver);
    }
    frame_ = new CMainFrame(*this, !IsHandOver());
    if (!frame_->Create())
        return false;
    factory_->SetMainWindow(frame_->Handle());
    if (channel_)
        channel_->SetPageHandler([this](const HandOverFrame& frame) {
            if (frame_)
                frame_->OnCopyData(frame);
        });
    LoadHelpPath();
    palette_ = CreateDisplayPalette(1.0);
    frame_->show();
    return true;
}

void TemplateComposerApp::LoadHelpPath()
{
    helpPath_ = options_.helpPath;
    std::string registered;
    if (ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "HelpPath", 260, &registered) && !registered.empty())
        helpPath_ = registered;
}

void TemplateComposerApp::ShowHelp()
{
    constexpr int kHelpContext = 110;
    // A help path names the folder of pages, or the help file whose pages lie beside the program.
    std::error_code error;
    const std::string folder =
        std::filesystem::is_directory(helpPath_, error)
            ? helpPath_
            : HelpFolderOf(helpPath_.empty() ? std::string("TemplateComposer.chm")
                                             : std::filesystem::path(helpPath_).filename().string());
    shell::OpenHelpPage(folder, kHelpContext);
}

void TemplateComposerApp::StartPlugInHost()
{
    if (plugIns_)
        return;
    plugIns_ = std::make_unique<PlugInManager>();
    PlugInHostRecord host;
    host.instance = ComposerInstance();
    host.companyName = "Qor Systems";
    host.productName = "Vellumor";
    host.flag = 1;
    plugIns_->Init(host);
    plugIns_->BeginUnattended();
    plugIns_->ScanFolders(kImageKinds);
    if (plugIns_->LoadPlugInByName("IDE_QORStd.zpm") != 0)
        MessageBox(nullptr, "Failed to load IDE_QORStd.zpm", "TemplateComposer", MB_OK | MB_ICONWARNING);
    plugIns_->DestroyWindow();
}

int TemplateComposerApp::ExitInstance()
{
    if (frame_)
        delete frame_.data();
    if (worker_)
        StopImageFactoryWorker(*worker_, thread_);
    worker_.reset();
    factory_.reset();
    colours_.reset();
    if (palette_)
        DeleteObject(palette_);
    palette_ = nullptr;
    decoder_.reset();
    plugIns_.reset();
    channel_.reset();
    return 0;
}

void TemplateComposerApp::AddRecentTemplate(const std::string& path)
{
    if (frame_)
        frame_->Recent().Add(path);
}

void TemplateComposerApp::CloseMainFrame()
{
    if (frame_)
        PostMessage(frame_->Handle(), WM_CLOSE, 0, 0);
}

bool TemplateComposerApp::BuildViewPage(CTemplateComposerView* view, const CXMLTree& tree, const std::string& path)
{
    if (!view || !tree.GetRoot())
        return false;
    CPageManager* manager = GetGlobalPageManager();
    if (CPage* old = view->GetPage()) {
        view->SetPage(nullptr);
        manager->Delete(old);
    }
    CPage* page = manager->New(tree.GetRoot(), view);
    if (!page) {
        ResourceMessageBox(ComposerInstance(), IDS_TC_PAGE_NOT_SUPPORTED, MB_OK | MB_ICONWARNING);
        return false;
    }
    view->SetPage(page);
    if (auto* child = dynamic_cast<CChildFrame*>(view->parentWidget() ? view->parentWidget() : nullptr)) {
        child->Document().SetPathName(path);
        child->setWindowTitle(QString::fromStdString(path));
    }
    return true;
}

void TemplateComposerApp::NewPageCommand()
{
    if (!frame_)
        return;
    CPageManager* manager = GetGlobalPageManager();
    NewPageDialog dialog(manager, frame_);
    if (dialog.DoModal() != IDOK)
        return;
    CChildFrame* child = frame_->NewChild();
    CTemplateComposerView* view = child->View();
    CPage* page = dialog.ChosenStyle().empty() ? nullptr : manager->New(dialog.ChosenStyle().c_str(), view);
    view->SetPage(page);
    if (page) {
        if (CPage* preview = dialog.PreviewPage())
            page->CopyFromPage(preview);
        if (page->Create(view)) {
            view->PageSized();
            page->GetMargins();
            view->update();
            page->PageHasChanged(0);
            frame_->UpdateStatusPanes();
            page->SetPageFocus(true);
            child->setFocus();
            WriteRegistryString(HKEY_CURRENT_USER, kProductKey, "LastNewPageStyle", dialog.ChosenStyle());
            return;
        }
        view->SetPage(nullptr);
        manager->Delete(page);
    }
    ResourceMessageBox(ComposerInstance(), IDS_TC_NEW_PAGE_FAILED, MB_OK | MB_ICONWARNING);
    child->Document().SetModifiedFlag(false);
    delete child;
}

bool TemplateComposerApp::OpenTemplateWindow(const CXMLTree& tree, const std::string& path)
{
    if (!frame_)
        return false;
    for (CChildFrame* child : frame_->Children())
        if (child->View()->GetPage() && child->Document().GetPathName() == path) {
            frame_->Mdi()->setActiveSubWindow(child);
            return true;
        }
    CChildFrame* child = frame_->NewChild();
    if (!BuildViewPage(child->View(), tree, path)) {
        child->Document().SetModifiedFlag(false);
        delete child;
        return false;
    }
    child->View()->PageSized();
    child->View()->GetPage()->GetMargins();
    frame_->UpdateStatusPanes();
    child->View()->GetPage()->SetPageFocus(true);
    child->setFocus();
    AddRecentTemplate(path);
    child->Document().SetModifiedFlag(false);
    return true;
}

bool TemplateComposerApp::OpenAdjustPageWindow(const CXMLTree& tree)
{
    if (!frame_)
        return false;
    std::string title = ComposerString(IDS_TC_ADJUST_PAGE);
    if (title.empty())
        title = "Adjust Page";
    CChildFrame* child = frame_->NewChild();
    if (!BuildViewPage(child->View(), tree, title)) {
        MessageBox(nullptr, "failed to build tree", "TemplateComposer", MB_OK);
        delete child;
        return false;
    }
    child->Document().SetTitle(title);
    child->showMaximized();
    child->View()->PageSized();
    child->View()->GetPage()->GetMargins();
    frame_->UpdateStatusPanes();
    child->View()->GetPage()->SetPageFocus(true);
    child->setFocus();
    child->Document().SetModifiedFlag(false);
    return true;
}

CMainFrame* TemplateComposerApp::MainFrame() const
{
    return frame_.data();
}
