#pragma once
// TemplateComposer's application object: start-up from the switches, the plug-in host, the
// image factory on its worker, the main frame in normal or hand-over mode, the opening of
// page trees in windows, and shut-down.
//
// User-interface thread only, except the image-factory worker (ImageWorker.h).

#include "platform/ui/DeviceContext.h"
#include "printlayout/composer/ComposerImaging.h"
#include "printlayout/composer/HandOver.h"
#include "printlayout/composer/HostQuery.h"
#include "printlayout/composer/ImageWorker.h"
#include "printlayout/composer/Switches.h"
#include "printlayout/engine/PlugIn.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class CImageDecoder;
class CMainFrame;
class CPage;
class CTemplateComposerView;
class CXMLTree;
class PlugInManager;
class CLumvexColorManager;

class TemplateComposerApp {
public:
    TemplateComposerApp();
    ~TemplateComposerApp();

    // Folders of the page and tool libraries; empty: the Layout folder beside the program.
    void SetLayoutFolders(std::vector<std::string> folders) { layoutFolders_ = std::move(folders); }

    bool InitInstance(const std::string& commandLine);
    int ExitInstance();

    const DesignerOptions& Options() const { return options_; }
    bool IsHandOver() const { return options_.handOver != 0; }
    int HandOverResult() const { return handOverResult_; }
    void SetHandOverResult(int result) { handOverResult_ = result; }
    CMainFrame* MainFrame() const;
    HandOverChannel* Channel() const { return channel_.get(); }
    ComposerImageFactory* ImageFactory() const { return factory_.get(); }
    CImageDecoder* Decoder() const;
    void* ColourManager() const;
    PlugInManager* PlugIns() const { return plugIns_.get(); }
    ImageFactoryLock& Lock() { return lock_; }
    ComposerQuery& Query() { return query_; }

    void AddRecentTemplate(const std::string& path);
    // The help page of context 110 in the help folder.
    void ShowHelp();
    void CloseMainFrame();

    // Opens the page tree in a window (an open window of the same path comes to the front).
    bool OpenTemplateWindow(const CXMLTree& tree, const std::string& path);
    // The page handed over by the caller, maximised as "Adjust Page".
    bool OpenAdjustPageWindow(const CXMLTree& tree);
    bool BuildViewPage(CTemplateComposerView* view, const CXMLTree& tree, const std::string& path);
    // New page: the style from the new-page dialog, a window with a page of that style made
    // from the dialog's preview; the style is remembered for the next time.
    void NewPageCommand();

private:
    void StartPlugInHost();
    void LoadHelpPath();
    void TellCallerStartFailed();

    DesignerOptions options_;
    std::vector<std::string> layoutFolders_;
    ComposerQuery query_;
    std::unique_ptr<PlugInManager> plugIns_;
    std::unique_ptr<CLumvexColorManager> colours_;
    HPALETTE palette_ = nullptr;
    std::string helpPath_;
    std::unique_ptr<ComposerImageDecoder> decoder_;
    std::unique_ptr<ComposerImageFactory> factory_;
    ImageFactoryLock lock_;
    std::unique_ptr<ImageFactoryWorker> worker_;
    std::unique_ptr<CPageThread> thread_;
    std::unique_ptr<HandOverChannel> channel_;
    QPointer<CMainFrame> frame_;
    int handOverResult_ = 1;
};

// The running application, null when none.
TemplateComposerApp* ComposerApp();
