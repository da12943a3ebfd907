// The slide-show dialog: its embedded sheet, the selection kinds, OK and help; and the base
// of its template-built pages and the file-selection page.

#include "slideshow/SlideShowDlg.h"

#include "core/OptionsViewer.h"
#include "core/ProgramHelp.h"
#include "model/DataManagerContext.h"
#include "platform/ui/DialogTemplates.h"
#include "slideshow/SlideShow.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

namespace {

// The pages' pop-up help topics, and the dialog's.
constexpr ControlHelpTopic kDialogTopics[] = {{IDC_SS_SAVE_DEFAULT, 6003}};
constexpr ControlHelpTopic kFileTopics[] = {{IDC_SS_CONTENTS, 6001}, {IDC_SS_AUTO_START, 6002}};
constexpr int kHelpTopic = 6000;
constexpr int kScreenSaverHelpTopic = 7000;

// A choice of the file-selection page: its value, name and description strings.
struct ContentsChoice {
    int value;
    UINT name;
    UINT description;
};
constexpr ContentsChoice kChoices[] = {
    {kContentsFolder, 1439, 1451},          {kContentsFolderTree, 1440, 1452},
    {kContentsSelectedMedia, 1443, 1455},   {kContentsSelectedFolders, 1441, 1453},
    {kContentsSelectedFolderTrees, 1442, 1454}, {kContentsMediaAndFolders, 1444, 1456},
    {kContentsMediaAndFolderTrees, 1445, 1457}, {kContentsViewer, 1446, 1458},
    {kContentsBasket, 1459, 1458},
};

const ContentsChoice* FindChoice(int value)
{
    for (const ContentsChoice& choice : kChoices)
        if (choice.value == value)
            return &choice;
    return nullptr;
}

// The stored choice and auto-start value of each kind of selection (none for the viewer's).
struct KindOptions {
    int CSlideShowOptions::*choice;
    int CSlideShowOptions::*autoStart;
};
constexpr KindOptions kKindOptions[] = {
    {&CSlideShowOptions::noSel, &CSlideShowOptions::noSelDontAsk},
    {&CSlideShowOptions::media, &CSlideShowOptions::mediaDontAsk},
    {&CSlideShowOptions::folder, &CSlideShowOptions::folderDontAsk},
    {&CSlideShowOptions::mediaFolder, &CSlideShowOptions::mediaFolderDontAsk},
};

QString Text(UINT id)
{
    return QString::fromUtf8(SlideShowDialogString(id));
}

} // namespace

bool IsVideoFileName(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kVideo[] = {"avi", "mpeg", "mpg", "mpe", "asf", "wm", "wmv"};
    return std::any_of(std::begin(kVideo), std::end(kVideo), [&](const char* v) { return extension == v; });
}

// ---- Template-built pages ---------------------------------------------------------------------

// The frameless dialog that carries a page's controls.
class SlideShowPage::PageForm : public DialogBase {
public:
    PageForm(SlideShowPage* page, UINT templateId) : DialogBase(page), page_(page)
    {
        setWindowFlags(Qt::Widget);
        if (std::optional<DialogTemplate> t = FindDialogTemplate(SlideShowDialogModule(), templateId)) {
            PutGuiFont(*t, DoubleByteSystem(), UserInterfaceFont());
            BuildDialogControls(this, *t);
            page->setMinimumSize(size());
        }
        ConnectButtons();
    }

    bool OnCommand(UINT id) override
    {
        page_->OnControl(static_cast<int>(id), BN_CLICKED);
        return true;
    }
    void OnControlNotify(int id, WORD code) override { page_->OnControl(id, code); }
    void OnOK() override {}
    void OnCancel() override {}

private:
    SlideShowPage* page_;
};

static std::string TemplateCaption(UINT templateId)
{
    std::optional<DialogTemplate> t = FindDialogTemplate(SlideShowDialogModule(), templateId);
    return t ? t->caption : std::string();
}

SlideShowPage::SlideShowPage(UINT templateId) : PropertyPage(TemplateCaption(templateId).c_str())
{
    form_ = new PageForm(this, templateId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
}

SlideShowPage::~SlideShowPage() = default;

QWidget* SlideShowPage::Item(int id) const
{
    return GetDlgItem(form_, id);
}

QWidget* SlideShowPage::Controls() const
{
    return form_;
}

void SlideShowPage::Create()
{
    if (created_)
        return;
    created_ = true;
    OnInitPage();
}

BOOL SlideShowPage::OnSetActive()
{
    Create();
    return TRUE;
}

void SlideShowPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        if (const int topic = HelpTopic(focusWidget()))
            OpenProgramHelp(topic);
        return;
    }
    PropertyPage::keyPressEvent(event);
}

// ---- File selection ---------------------------------------------------------------------------

CSlideShowFileSelectionPage::CSlideShowFileSelectionPage()
    : SlideShowPage(IDD_SLIDESHOW_FILES)
{
}

void CSlideShowFileSelectionPage::SetKind(int kind, int media, int folders)
{
    kind_ = kind;
    media_ = media;
    folders_ = folders;
    if (kind == kSelectFromViewer) {
        choice_ = kContentsViewer;
        autoStart_ = 0;
        return;
    }
    if (options_ && kind >= 0 && kind < static_cast<int>(std::size(kKindOptions))) {
        choice_ = options_->*kKindOptions[kind].choice;
        autoStart_ = options_->*kKindOptions[kind].autoStart;
    }
}

std::vector<int> CSlideShowFileSelectionPage::OfferedChoices() const
{
    std::vector<int> offered;
    switch (kind_) {
    case kSelectNothing:
        offered = {kContentsFolder, kContentsFolderTree};
        break;
    case kSelectMedia:
        offered = {kContentsFolder, kContentsFolderTree, kContentsSelectedMedia};
        break;
    case kSelectFolders:
        offered = {kContentsFolder, kContentsFolderTree, kContentsSelectedFolders, kContentsSelectedFolderTrees};
        break;
    case kSelectMediaAndFolders:
        offered = {kContentsFolder,          kContentsFolderTree,      kContentsSelectedMedia,
                   kContentsMediaAndFolders, kContentsMediaAndFolderTrees, kContentsSelectedFolders,
                   kContentsSelectedFolderTrees};
        break;
    default:
        return {kContentsViewer};
    }
    if (basketAvailable_)
        offered.push_back(kContentsBasket);
    return offered;
}

void CSlideShowFileSelectionPage::OnInitPage()
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_SS_CONTENTS));
    if (combo) {
        combo->clear();
        for (int value : OfferedChoices())
            if (const ContentsChoice* choice = FindChoice(value))
                combo->addItem(Text(choice->name), value);
    }
    char info[256];
    if (kind_ == kSelectFromViewer || (kind_ == kSelectNothing && media_ == 0))
        std::snprintf(info, sizeof info, "%s", SlideShowDialogString(IDS_SS_NOTHING_SELECTED));
    else if (kind_ == kSelectNothing || kind_ == kSelectMedia)
        std::snprintf(info, sizeof info, SlideShowDialogString(IDS_SS_MEDIA_SELECTED), media_);
    else if (kind_ == kSelectFolders)
        std::snprintf(info, sizeof info, SlideShowDialogString(IDS_SS_FOLDERS_SELECTED), folders_);
    else
        std::snprintf(info, sizeof info, SlideShowDialogString(IDS_SS_MEDIA_AND_FOLDERS_SELECTED), media_, folders_);
    SetDlgItemText(Controls(), IDC_SS_SELECTION_INFO, info);
    DoDataExchange(false);
}

void CSlideShowFileSelectionPage::DoDataExchange(bool save)
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_SS_CONTENTS));
    QWidget* form = Controls();
    if (save) {
        if (combo && combo->currentIndex() >= 0)
            choice_ = combo->currentData().toInt();
        autoStart_ = IsDlgButtonChecked(form, IDC_SS_AUTO_START) == BST_CHECKED ? 1 : 0;
        return;
    }
    if (combo) {
        const ContentsChoice* chosen = FindChoice(choice_);
        const int index = chosen ? combo->findText(Text(chosen->name)) : -1;
        combo->setCurrentIndex(index);
    }
    CheckDlgButton(form, IDC_SS_AUTO_START, autoStart_ ? BST_CHECKED : BST_UNCHECKED);
    ShowDescription();
}

void CSlideShowFileSelectionPage::ShowDescription()
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_SS_CONTENTS));
    const ContentsChoice* choice = combo && combo->currentIndex() >= 0 ? FindChoice(combo->currentData().toInt())
                                                                        : nullptr;
    SetDlgItemText(Controls(), IDC_SS_CONTENTS_DESCRIPTION, choice ? SlideShowDialogString(choice->description) : "");
}

void CSlideShowFileSelectionPage::OnControl(int id, WORD code)
{
    if (id == IDC_SS_CONTENTS && code == CBN_SELCHANGE) {
        auto* combo = qobject_cast<QComboBox*>(Item(IDC_SS_CONTENTS));
        if (combo && combo->currentIndex() >= 0)
            choice_ = combo->currentData().toInt();
        ShowDescription();
    }
}

void CSlideShowFileSelectionPage::SaveOptions()
{
    if (!options_ || kind_ < 0 || kind_ >= static_cast<int>(std::size(kKindOptions)))
        return;
    options_->*kKindOptions[kind_].choice = choice_;
    options_->*kKindOptions[kind_].autoStart = autoStart_;
}

int CSlideShowFileSelectionPage::HelpTopic(const QWidget* control) const
{
    return FindControlHelpTopic(control, kFileTopics);
}

// ---- The dialog -------------------------------------------------------------------------------

CSlideShowDlg::CSlideShowDlg(QWidget* parent, PlugInManager& manager)
    : DialogBase(parent), manager_(manager), basicPage_(new CSlideShowBasicPage(manager)),
      advancedPage_(new CSlideShowAdvancedPage), textPage_(new CSlideShowTextPage),
      filePage_(new CSlideShowFileSelectionPage)
{
    LoadTemplate(SlideShowDialogModule(), IDD_SLIDESHOW);
    if (std::optional<DialogTemplate> t = FindDialogTemplate(SlideShowDialogModule(), IDD_SLIDESHOW))
        setWindowTitle(QString::fromStdString(t->caption));
    ControlHelp(this, kDialogTopics);
}

CSlideShowDlg::~CSlideShowDlg()
{
    // The pages the sheet never took.
    for (PropertyPage* page : std::initializer_list<PropertyPage*>{filePage_, basicPage_, advancedPage_, textPage_})
        if (!page->Sheet())
            delete page;
}

void CSlideShowDlg::SetOptions(CSlideShowOptions* options)
{
    options_ = options;
    if (!options)
        return;
    basicPage_->LoadOptions(*options);
    advancedPage_->LoadOptions(*options);
    textPage_->LoadOptions(*options);
    filePage_->SetOptions(options);
}

void CSlideShowDlg::SetDataManagerContext(CDataManagerContext* context)
{
    context_ = context;
    textPage_->SetDataManagerContext(context);
}

void CSlideShowDlg::SetSelection(const CDirRefTable& entries, bool fromViewer)
{
    selection_ = entries;
    if (fromViewer) {
        filePage_->SetKind(kSelectFromViewer, 0, 0);
        return;
    }
    int folders = 0;
    int media = 0;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        DirEntryRefCountPtr entry = entries.GetAtOrNull(i);
        if (!entry)
            continue;
        if (entry->IsContainer()) {
            ++folders;
        } else if (entry->HasDecoderFlag8()) {
            std::string name;
            entry->GetDisplayName(name);
            if (IsVideoFileName(name))
                ++media;
        } else if (entry->IsImage()) {
            media += SlidePageCount(entry);
        }
    }
    const int kind = folders > 0 ? (media > 0 ? kSelectMediaAndFolders : kSelectFolders)
                                 : (media > 1 ? kSelectMedia : kSelectNothing);
    filePage_->SetKind(kind, media, folders);
}

void CSlideShowDlg::SetFolderEntries(const CDirRefTable& entries)
{
    folderEntries_ = entries;
}

void CSlideShowDlg::SetBasketEntries(const CDirRefTable& entries)
{
    basketEntries_ = entries;
    filePage_->SetBasketAvailable(entries.GetCount() > 1);
}

void CSlideShowDlg::SetScreenSaverMode()
{
    hideFileSelection_ = true;
    alwaysSave_ = true;
    screenSaver_ = true;
    basicPage_->SetScreenSaverMode(true);
    advancedPage_->SetScreenSaverMode(true);
    textPage_->SetScreenSaverMode(true);
}

int CSlideShowDlg::MustAsk() const
{
    return filePage_->GetAutoStart() == 0 ? 1 : 0;
}

BOOL CSlideShowDlg::OnInitDialog()
{
    ConnectButtons();
    advancedPage_->SetQualityMaximum(25);
    sheet_ = new PropertySheet("", this);
    if (!hideFileSelection_)
        sheet_->AddPage(filePage_);
    sheet_->AddPage(basicPage_);
    sheet_->AddPage(advancedPage_);
    sheet_->AddPage(textPage_);
    sheet_->SetActivePage(openedFromBrowser_ || hideFileSelection_ ? 0 : 1);
    QWidget* place = Item(IDC_SS_SHEET_PLACE);
    sheet_->CreateChild(this, place ? place->geometry() : rect());
    CheckDlgButton(this, IDC_SS_SAVE_DEFAULT, saveAsDefault_ ? BST_CHECKED : BST_UNCHECKED);
    if (alwaysSave_) {
        CheckDlgButton(this, IDC_SS_SAVE_DEFAULT, BST_CHECKED);
        if (QWidget* box = Item(IDC_SS_SAVE_DEFAULT))
            box->hide();
    }
    if (screenSaver_) {
        setWindowTitle(Text(IDS_SS_SCREEN_SAVER_TITLE));
        if (QWidget* text = Item(IDC_SS_DESCRIPTION))
            text->hide();
        if (QWidget* text = Item(IDC_SS_SAVER_DESCRIPTION))
            text->show();
    }
    return TRUE;
}

void CSlideShowDlg::OnOK()
{
    if (basicPage_->IsCreated() && basicPage_->IsDelayMissing()) {
        MessageBox(WindowHandle(this), SlideShowDialogString(IDS_SS_EMPTY_DELAY), nullptr, MB_ICONERROR);
        if (sheet_)
            sheet_->SetActivePage(hideFileSelection_ ? 0 : 1);
        basicPage_->FocusDelay();
        return;
    }
    saveAsDefault_ = IsDlgButtonChecked(this, IDC_SS_SAVE_DEFAULT) == BST_CHECKED ? 1 : 0;
    for (SlideShowPage* page : std::initializer_list<SlideShowPage*>{filePage_, basicPage_, advancedPage_, textPage_})
        page->UpdateData(true);
    if (saveAsDefault_ && options_) {
        basicPage_->SaveOptions(options_);
        advancedPage_->SaveOptions(options_);
        textPage_->SaveOptions(options_);
        filePage_->SaveOptions();
    }
    EndDialog(IDOK);
}

bool CSlideShowDlg::OnCommand(UINT id)
{
    if (id == IDC_SS_HELP) {
        OpenProgramHelp(screenSaver_ ? kScreenSaverHelpTopic : kHelpTopic);
        return true;
    }
    return DialogBase::OnCommand(id);
}

