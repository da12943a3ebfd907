#include "app/Frames.h"

#include "app/LumvexApp.h"
#include "app/ViewerResources.h"
#include "browser/PropertyBar.h"
#include "core/Options.h"
#include "datamanager/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "datamanager/metadata/MetadataManager.h"
#include "datamanager/metadata/MetadataUtility.h"
#include "imageview/PlugInView.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "viewer/TextOverlays.h"
#include "viewer/VImageView.h"
#include "viewer/ViewerPanes.h"
#include "viewer/ViewerSettings.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QInputDialog>
#include <QScreen>

namespace {

enum : UINT {
    ID_VIEWER_MAGNIFIER_DOWN = 2431,
    ID_VIEWER_MAGNIFIER_UP = 2432,
    ID_VIEWER_PROPERTIES_NEXT = 2533,
    ID_VIEWER_PROPERTIES_PREVIOUS = 2534,
    ID_VIEWER_SHOW_TEXT_OVERLAYS = 2375,
    ID_VIEWER_EDIT_TEXT_OVERLAYS = 2303,
};

// The picker's title: the insert button's text.
constexpr char kInsertMetadataTitle[] = "插入元資料";

bool ScreenBelowTrueColour()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->depth() < 24;
}

} // namespace

// ---- Creation ------------------------------------------------------------------------------

QDockWidget* Viewer::CreatePane(UINT id, const char* name, const char* caption)
{
    const QString title = QString::fromUtf8(caption ? caption : "");
    VImageView* view = pictures_ ? pictures_->GetImageView() : nullptr;
    CViewerPaneBar* bar = nullptr;
    if (id == ID_VIEWER_HISTOGRAM_PANE) {
        bar = histogramBar_ = new CHistogramBar(title, this);
        if (options_)
            histogramBar_->SetOptions(options_->GetViewerOptions());
    } else if (id == ID_VIEWER_MAGNIFIER_PANE) {
        bar = magnifierBar_ = new CMagnifyBar(title, this);
        magnifierBar_->SetImageView(view);
        if (options_)
            magnifierBar_->SetOptions(options_->GetViewerOptions());
    } else if (id == ID_VIEWER_NAVIGATOR_PANE) {
        bar = navigatorBar_ = new CSurveyBar(title, this);
        navigatorBar_->SetWindows(view, [this](double zoom) {
            if (pictures_)
                pictures_->SetZoom(zoom, false);
        });
    } else if (id == ID_VIEWER_PROPERTIES_PANE) {
        // The browser's properties pane, with the viewer's current picture as its selection.
        propertyBar_ = new CPropertyBar2(this, static_cast<IBrowser*>(this));
        propertyBar_->setWindowTitle(title);
        propertyBar_->setObjectName(QString::fromUtf8(name));
        addDockWidget(Qt::RightDockWidgetArea, propertyBar_);
        return propertyBar_;
    } else {
        return AddPane(name, caption, new QWidget, Qt::RightDockWidgetArea);
    }
    bar->SetHelpFile(kHelpFile);
    bar->SetWheelTarget(this);
    bar->setObjectName(QString::fromUtf8(name));
    addDockWidget(Qt::RightDockWidgetArea, bar);
    return bar;
}

void Viewer::InitPlugInView()
{
    CLumvexApp* app = TheApp();
    if (plugInView_ || !pictures_ || !app || !app->GetPlugInManager())
        return;
    plugInView_ = new CPlugInView(app->GetPlugInManager(), options_, 0, pictures_->GetImageWindow());
    plugInView_->hide();
}

void Viewer::InitPaneCommands()
{
    const auto paneUpdate = [this](UINT id) {
        return [this, id](CmdUI& ui) {
            ui.Enable(!IsPlugInViewActive());
            ui.SetCheck(IsPaneVisible(id) ? 1 : 0);
        };
    };
    Commands().On(ID_VIEWER_HISTOGRAM_PANE, [this] { ToggleHistogram(); });
    Commands().OnUpdate(ID_VIEWER_HISTOGRAM_PANE, paneUpdate(ID_VIEWER_HISTOGRAM_PANE));
    Commands().On(ID_VIEWER_MAGNIFIER_PANE, [this] { ToggleMagnifier(); });
    Commands().OnUpdate(ID_VIEWER_MAGNIFIER_PANE, paneUpdate(ID_VIEWER_MAGNIFIER_PANE));
    Commands().On(ID_VIEWER_NAVIGATOR_PANE, [this] { ToggleNavigator(); });
    Commands().OnUpdate(ID_VIEWER_NAVIGATOR_PANE, paneUpdate(ID_VIEWER_NAVIGATOR_PANE));
    Commands().On(ID_VIEWER_PAGE_STRIP_PANE, [this] { TogglePageStrip(); });
    Commands().OnUpdate(ID_VIEWER_PAGE_STRIP_PANE, [this](CmdUI& ui) {
        Image* image = pictures_ ? pictures_->GetCurrentImage() : nullptr;
        if (!image)
            return;
        const bool offered = image->IsPlayable() && !pictures_->IsAutoPlayRunning() && !IsPlugInViewActive();
        ui.Enable(offered);
        ui.SetCheck(offered && IsPaneVisible(ID_VIEWER_PAGE_STRIP_PANE) ? 1 : 0);
    });
    Commands().On(ID_VIEWER_PROPERTIES_PANE, [this] { ToggleProperties(); });
    Commands().OnUpdate(ID_VIEWER_PROPERTIES_PANE, [this](CmdUI& ui) {
        ui.Enable(pictures_ && !pictures_->GetCurrentPath().empty());
        ui.SetCheck(IsPaneVisible(ID_VIEWER_PROPERTIES_PANE) ? 1 : 0);
    });
    Commands().On(ID_VIEWER_MAGNIFIER_DOWN, [this] {
        if (magnifierBar_)
            magnifierBar_->PowerDown();
    });
    Commands().On(ID_VIEWER_MAGNIFIER_UP, [this] {
        if (magnifierBar_)
            magnifierBar_->PowerUp();
    });
    Commands().On(ID_VIEWER_PROPERTIES_NEXT, [this] {
        if (propertyBar_)
            propertyBar_->SelectNextTab();
    });
    Commands().On(ID_VIEWER_PROPERTIES_PREVIOUS, [this] {
        if (propertyBar_)
            propertyBar_->SelectPreviousTab();
    });
    Commands().On(ID_VIEWER_SHOW_TEXT_OVERLAYS, [this] { ToggleTextOverlays(); });
    Commands().OnUpdate(ID_VIEWER_SHOW_TEXT_OVERLAYS, [](CmdUI& ui) {
        TextOverlaySettings settings;
        settings.Load(kOptionsKeyPath, kViewerCaption);
        const bool on = settings.header.enabled || settings.footer.enabled;
        ui.Enable(true);
        ui.SetCheck(on && (!settings.header.text.empty() || !settings.footer.text.empty()) ? 1 : 0);
    });
    Commands().On(ID_VIEWER_EDIT_TEXT_OVERLAYS, [this] { EditTextOverlays(); });
}

// ---- Pane commands -------------------------------------------------------------------------

bool Viewer::TogglePane(UINT id)
{
    QDockWidget* pane = GetPane(id);
    if (!pane)
        return false;
    if (pane->isVisible()) {
        pane->hide();
        return false;
    }
    pane->show();
    pane->raise();
    return true;
}

void Viewer::ToggleHistogram()
{
    if (!TogglePane(ID_VIEWER_HISTOGRAM_PANE) || !pictures_)
        return;
    // A screen of fewer colours decodes pictures reduced: the histogram wants their own.
    if (ScreenBelowTrueColour() && !IsPaneVisible(ID_VIEWER_NAVIGATOR_PANE) && !pictures_->IsEditMode() &&
        !GetEditedPicture())
        pictures_->ReloadPicture(false, true);
    if (Image* image = pictures_->GetImageView()->GetImage())
        ShowHistogramOf(image);
}

void Viewer::ShowHistogramOf(Image* image)
{
    if (!histogramBar_ || !image)
        return;
    if (Dib* dib = image->GetPageDib(-1))
        histogramBar_->SetDib(dib);
    else
        histogramBar_->SetBitmap(image->GetPageBitmap(-1));
}

void Viewer::ToggleMagnifier()
{
    if (!pictures_ || pictures_->IsEditMode())
        return;
    Image* image = pictures_->GetImageView()->GetImage();
    if (!image)
        return;
    // The magnifier shows the page's own pixels.
    pictures_->PreparePage(image, image->GetCurrentPage(), false, false);
    TogglePane(ID_VIEWER_MAGNIFIER_PANE);
}

void Viewer::RefreshMagnifier(Image* image)
{
    if (image && pictures_)
        pictures_->PreparePage(image, image->GetCurrentPage(), false, false);
    if (magnifierBar_)
        magnifierBar_->Refresh();
}

void Viewer::ToggleNavigator()
{
    if (!TogglePane(ID_VIEWER_NAVIGATOR_PANE) || !pictures_)
        return;
    if (ScreenBelowTrueColour() && !IsPaneVisible(ID_VIEWER_HISTOGRAM_PANE) && !pictures_->IsEditMode() &&
        !GetEditedPicture())
        pictures_->ReloadPicture(false, true);
    if (navigatorBar_) {
        navigatorBar_->ShowOverview();
        navigatorBar_->SetZoom(pictures_->GetImageView()->GetZoomPercent());
    }
}

void Viewer::ShowNavigatorZoom(int percent)
{
    if (navigatorBar_)
        navigatorBar_->SetZoom(percent);
}

void Viewer::RefreshNavigator()
{
    if (navigatorBar_)
        navigatorBar_->ShowOverview();
}

void Viewer::TogglePageStrip()
{
    if (!pictures_ || pictures_->IsEditMode() || pictures_->IsAutoPlayRunning())
        return;
    const bool visible = IsPaneVisible(ID_VIEWER_PAGE_STRIP_PANE);
    viewer_detail::ChangeViewerOptions(options_, [visible](CViewerOptions& o) { o.showPageView = visible ? 0 : 1; });
    ShowPageStripPane(!visible);
    if (!visible)
        UpdatePageStrip();
}

void Viewer::ToggleProperties()
{
    if (pictures_ && pictures_->IsEditMode())
        return;
    TogglePane(ID_VIEWER_PROPERTIES_PANE);
}

// ---- The plug-in view ----------------------------------------------------------------------

bool Viewer::IsPlugInViewActive() const
{
    return plugInView_ && !plugInView_->GetEntry().empty();
}

bool Viewer::ShowInPlugInView(const std::string& path, Image* image)
{
    VImageView* view = pictures_ ? pictures_->GetImageView() : nullptr;
    if (!plugInView_ || !view)
        return false;
    QWidget* imageWindow = view->GetImageWindow();
    if (plugInView_->CanShowEntry(path) && plugInView_->ShowEntry(path, image) == 0) {
        imageWindow->hide();
        plugInView_->show();
        plugInView_->raise();
        view->EnablePainting(false);
        RefreshStatusTexts();
        plugInViewShown_ = true;
        for (auto [id, hidden] : {std::pair{ID_VIEWER_MAGNIFIER_PANE, &hiddenMagnifier_},
                                  std::pair{ID_VIEWER_HISTOGRAM_PANE, &hiddenHistogram_},
                                  std::pair{ID_VIEWER_NAVIGATOR_PANE, &hiddenNavigator_}})
            if (IsPaneVisible(id)) {
                GetPane(id)->hide();
                *hidden = true;
            }
        return true;
    }
    if (plugInViewShown_) {
        plugInView_->CloseView();
        plugInView_->hide();
        view->EnablePainting(true);
        imageWindow->show();
        imageWindow->repaint();
        for (auto [id, hidden] : {std::pair{ID_VIEWER_MAGNIFIER_PANE, &hiddenMagnifier_},
                                  std::pair{ID_VIEWER_HISTOGRAM_PANE, &hiddenHistogram_},
                                  std::pair{ID_VIEWER_NAVIGATOR_PANE, &hiddenNavigator_}})
            if (*hidden) {
                GetPane(id)->show();
                *hidden = false;
            }
    }
    plugInViewShown_ = false;
    return false;
}

// ---- Text overlays -------------------------------------------------------------------------

// Texts switched off are handed over too, as a record with both parts off: the view then
// erases what it drew last instead of keeping it on the screen.
void Viewer::ApplyTextOverlays()
{
    VImageView* view = pictures_ ? pictures_->GetImageView() : nullptr;
    if (!view)
        return;
    TextOverlaySettings settings;
    settings.Load(kOptionsKeyPath, kViewerCaption);
    if (settings.header.enabled || settings.footer.enabled) {
        const std::string path = pictures_->GetCurrentPath();
        settings.Expand(context_, context_ && !path.empty() ? context_->GetEntry(path) : DirEntryRefCountPtr());
    }
    view->SetOverlays(settings);
}

void Viewer::ToggleTextOverlays()
{
    if (pictures_ && pictures_->IsEditMode())
        return;
    TextOverlaySettings settings;
    settings.Load(kOptionsKeyPath, kViewerCaption);
    if (settings.header.text.empty() && settings.footer.text.empty()) {
        EditTextOverlays();
        return;
    }
    const int on = settings.header.enabled || settings.footer.enabled ? 0 : 1;
    settings.header.enabled = on;
    settings.SetFooterEnabled(on);
    settings.Save(kOptionsKeyPath, kViewerCaption);
    ApplyTextOverlays();
}

void Viewer::EditTextOverlays()
{
    if (RunTextOverlaysDialog())
        ApplyTextOverlays();
}

// The least metadata picker: one field of the metadata table, inserted as its placeholder.
static bool PickMetadataField(CDataManagerContext* base, QWidget* parent, std::string* placeholder)
{
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(base);
    DataManager::CMetadataManager* manager = context ? context->GetMetadataManager() : nullptr;
    const DataManager::MetadataFieldEntry* entries = nullptr;
    int count = 0;
    if (!manager || !manager->GetFieldArray(&entries, &count))
        return false;
    QStringList items;
    std::vector<std::string> tokens;
    for (int tag = 0; tag < count; ++tag) {
        if (!entries[tag].field || entries[tag].group < 0)
            continue;
        tokens.push_back(DataManager::CMetadataUtility::FormatFieldToken(*manager, entries[tag].group, tag));
        items << QString::fromStdString(tokens.back());
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, QString::fromUtf8(kInsertMetadataTitle), QString(), items, 0,
                                                 false, &ok);
    const qsizetype index = items.indexOf(chosen);
    if (!ok || index < 0)
        return false;
    *placeholder = tokens[static_cast<std::size_t>(index)];
    return true;
}

bool Viewer::RunTextOverlaysDialog()
{
    CTextOverlaysDlg dialog(kViewerCaption, context_, this);
    dialog.SetFieldPicker([this](QWidget* parent, std::string* placeholder) {
        return PickMetadataField(context_, parent, placeholder);
    });
    return dialog.DoModal() == IDOK;
}
