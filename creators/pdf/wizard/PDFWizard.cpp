#include "creators/pdf/wizard/PDFWizard.h"

#include "browser/BrowserHost.h"
#include "core/DBNotificationHandlers.h"
#include "core/ProgramHelp.h"
#include "creators/pdf/wizard/PDFPages.h"
#include "creators/pdf/wizard/PDFWizardResources.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include <ctime>

std::string PDFBuildErrorMessage(const std::string& text)
{
    return "PDF Build Error: " + text + " is invalid.";
}

PDFWizard::PDFWizard(IBrowser* browser, QWidget* parent)
    : PropertySheet("PDF", parent), browser_(browser), context_(browser ? browser->GetDataContext() : nullptr),
      pictures_(32), random_(static_cast<UINT>(std::time(nullptr)))
{
    pictures_.SetOwnsItems(true);
    options_ = std::make_unique<PDFOptions>();
    intro_ = std::make_unique<PDFIntroPage>(*this);
    files_ = std::make_unique<PDFFilesPage>(*this);
    transition_ = std::make_unique<PDFTransitionPage>(*this);
    convert_ = std::make_unique<PDFConvertPage>(*this);
    build_ = std::make_unique<PDFBuildPage>(*this);
    fileSettings_ = std::make_unique<PDFFileSettingsPage>(*this);
    for (PropertyPage* page : {static_cast<PropertyPage*>(intro_.get()), static_cast<PropertyPage*>(files_.get()),
                               static_cast<PropertyPage*>(transition_.get()),
                               static_cast<PropertyPage*>(convert_.get()), static_cast<PropertyPage*>(build_.get())})
        AddPage(page);
    SetWizardMode();
    SetWizard97(PDFWizardBitmap(IDB_PDF_WATERMARK), PDFWizardBitmap(IDB_PDF_HEADER));
    ShowHelpButton();
}

PDFWizard::~PDFWizard()
{
    // The settings reach the registry first; the pages go before the sheet, in whatever
    // sheet they are now.
    options_.reset();
    fileSettings_.reset();
    build_.reset();
    convert_.reset();
    transition_.reset();
    files_.reset();
    intro_.reset();
}

BOOL PDFWizard::OnInitDialog()
{
    PropertySheet::OnInitDialog();
    setWindowTitle(QString::fromUtf8(PDFWizardString(IDS_PDF_WIZARD_TITLE).c_str()));
    transition_->LoadOptions(*options_);
    convert_->LoadOptions(*options_);
    return TRUE;
}

void PDFWizard::OnHelp()
{
    OpenProgramHelp(kHelpContext);
}

// A build runs inside a message handler of this sheet: closing it then would pull the pages
// and documents away under the build.
void PDFWizard::OnCancel()
{
    if (building_)
        return;
    PropertySheet::OnCancel();
}

void PDFWizard::closeEvent(QCloseEvent* event)
{
    if (building_) {
        event->ignore();
        return;
    }
    PropertySheet::closeEvent(event);
}

void PDFWizard::keyPressEvent(QKeyEvent* event)
{
    if (building_ && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    PropertySheet::keyPressEvent(event);
}

PlugInManager* PDFWizard::Manager() const
{
    return GetFolderModelPlugIns().GetManager();
}

void PDFWizard::QueuePage(PropertyPage* page)
{
    queued_.push_back(page);
}

void PDFWizard::InstallSequence(const std::vector<PropertyPage*>& pages)
{
    for (PropertyPage* page : pages)
        QueuePage(page);
    ApplyQueuedPages(queued_);
}

void PDFWizard::QueueSlideShowPages()
{
    InstallSequence({files_.get(), fileSettings_.get(), transition_.get(), build_.get()});
}

void PDFWizard::QueueConvertPages()
{
    InstallSequence({files_.get(), convert_.get(), build_.get()});
}

void PDFWizard::TakePictures(std::vector<CCorvantineFile*> ordered)
{
    pictures_.RemoveAll();
    for (CCorvantineFile* file : ordered)
        pictures_.Add(file);
}
