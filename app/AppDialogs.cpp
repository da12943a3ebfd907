// Printing's entries for the program's print commands, the about box from the program's
// description, and the run of acquire's screen-capture dialog for a request.

#include "app/AppDialogs.h"

#include "acquire/CaptureDelivery.h"
#include "acquire/CaptureSettingsDlg.h"

#include "app/CommandLine.h"
#include "app/LumvexApp.h"
#include "app/TrayWnd.h"
#include "datamanager/DataManagerContext.h"
#include "dialogs/AboutBox.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/sync/Sync.h"
#include "plugins/host/Image.h"
#include "printing/PrintDlg.h"
#include "printing/PrinterSettingsDlg.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

// The edited pictures as pictures held in memory, each read back through the plug-ins.
std::vector<std::unique_ptr<Image>> MemoryPictures(PlugInManager& manager, const std::vector<QImage>& edited)
{
    std::vector<std::unique_ptr<Image>> pictures;
    for (const QImage& picture : edited) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        if (auto image = Image::ImageFromMemory(manager, "edited", png.constData(), static_cast<std::uint64_t>(png.size())))
            pictures.push_back(std::move(image));
    }
    return pictures;
}

} // namespace

AboutBoxSettings AboutBoxSettingsFor(const AboutBoxInfo& info)
{
    // The description fills the settings record field for field in the record's order; what it
    // does not name keeps the settings' defaults (colours, title and names sizes, no names and no
    // custom link).
    AboutBoxSettings settings;
    InitAboutBoxSettings(&settings);
    settings.owner = WidgetFromHandle(info.parent);
    settings.instance = info.instance;
    settings.modeless = info.modeless;
    settings.noticeYear = static_cast<UINT>(info.year);
    settings.productName = info.productName.c_str();
    settings.bitmapId = static_cast<WORD>(info.resourceId);
    settings.iconId = static_cast<WORD>(info.resourceFlag);
    settings.agreementPath = info.licencePath.c_str();
    settings.hiddenCode = info.hiddenCode.c_str();
    settings.creditsFont = info.text.c_str();
    settings.headline1 = info.credits[0].c_str();
    settings.headline2 = info.credits[1].c_str();
    settings.acknowledgements = info.acknowledgements.c_str();
    settings.headlineSize1 = info.layout[0];
    settings.headlineSize2 = info.layout[1];
    return settings;
}

namespace appparts {

void PrintDialogs::Print(PrintEntry entry, const PrintRequest& request, CDataManagerContext* context,
                         const std::vector<std::string>& paths, const std::vector<QImage>& edited)
{
    PlugInManager* manager = plugIns_ ? plugIns_() : nullptr;
    if (!manager)
        return;
    // A context that answers no entries would leave the dialog with nothing to print.
    std::unique_ptr<DataManager::CDataManagerContext> own;
    if (!context) {
        own = std::make_unique<DataManager::CDataManagerContext>("", "");
        context = own.get();
    }
    CDirRefTable entries;
    for (const std::string& path : paths)
        if (DirEntryRefCountPtr found = context->GetEntry(path))
            entries.Add(found);
    switch (entry) {
    case PrintEntry::DirEntries: PrintDirEntries(request, context, &entries); break;
    case PrintEntry::ImageList: PrintImageList(request, context, &entries); break;
    case PrintEntry::ContactSheet: PrintContactSheet(request, context, &entries); break;
    case PrintEntry::ExportContactSheet: ExportContactSheet(request, context, &entries); break;
    case PrintEntry::EditedImage: {
        const std::vector<std::unique_ptr<Image>> owned = MemoryPictures(*manager, edited);
        std::vector<Image*> pictures;
        for (const auto& picture : owned)
            pictures.push_back(picture.get());
        PrintEditedImage(request, context, &entries, &pictures);
        break;
    }
    }
}

void CaptureSettingsDialog::Run(const CaptureSettingsRequest& request)
{
    CCaptureSettingsDlg dialog(request.owner);
    dialog.SetPassThroughValue1(request.showTips);
    SetCaptureHiddenWindows(request.windowsToHide);
    CCaptureSettingsDlg::SetEditorPath(request.editorPath);
    CCaptureSettingsDlg::SetGivenFolder(request.givenFolder);
    CCaptureSettingsDlg::SetUseGivenFolder(request.useGivenFolder ? 1 : 0);
    dialog.SetPassThroughValue2(request.trayWindow ? request.trayWindow : request.owner);
    SetCapturePlugInManager(plugIns_ ? plugIns_() : nullptr);
    dialog.exec();
}

void SimpleAboutBox::Show(const AboutBoxInfo& info)
{
    ShowAboutBox(AboutBoxSettingsFor(info));
}

} // namespace appparts
