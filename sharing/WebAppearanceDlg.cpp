#include "sharing/WebAppearanceDlg.h"

#include "controls/Buttons.h"
#include "controls/SpinButton.h"
#include "core/Collection.h"
#include "core/DBRecords.h"
#include "core/ProgramHelp.h"
#include "platform/ui/DialogTemplates.h"
#include "sharing/PhotoServer.h"
#include "sharing/ShareCommands.h"
#include "sharing/ShareModel.h"
#include "sharing/SharingResources.h"
#include "sharing/WebLayout.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace {

struct SizePreset {
    const char* label;
    DWORD width;
    DWORD height;
};

constexpr SizePreset kSizePresets[] = {{"600x400", 600, 400},   {"600x480", 600, 480},     {"800x600", 800, 600},
                                       {"1024x768", 1024, 768}, {"1280x1024", 1280, 1024}, {"1600x1200", 1600, 1200}};

// The label boxes by bit; 0 where a bit has no box.
constexpr int kImageLabelBoxes[8] = {4002, 4003, 4004, 3989, 4007, 4005, 3994, 4006};
constexpr int kThumbLabelBoxes[8] = {3985, 3972, 3986, 3990, 3987, 3966, 0, 3991};

int PresetOf(DWORD width, DWORD height)
{
    for (int i = 0; i < static_cast<int>(std::size(kSizePresets)); ++i)
        if (kSizePresets[i].width == width && kSizePresets[i].height == height)
            return i;
    return -1;
}

QComboBox* AppearanceCombo(QWidget* page, int id)
{
    return qobject_cast<QComboBox*>(GetDlgItem(page, id));
}

void FillPresets(QComboBox* combo)
{
    if (!combo)
        return;
    combo->clear();
    for (const SizePreset& preset : kSizePresets)
        combo->addItem(preset.label);
}

DWORD LabelBits(QWidget* page, const int (&boxes)[8])
{
    DWORD bits = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (boxes[bit] && ButtonChecked(page, boxes[bit]))
            bits |= 1u << bit;
    return bits;
}

void ShowLabelBits(QWidget* page, const int (&boxes)[8], DWORD bits)
{
    for (int bit = 0; bit < 8; ++bit)
        if (boxes[bit])
            CheckButton(page, boxes[bit], (bits >> bit) & 1u);
}

// A number typed into an edit; what does not start with digits reads as 0, as the framework's
// exchange did not (it refused), but every caller checks the range afterwards.
DWORD Number(QWidget* page, int id)
{
    const std::string text = GetDlgItemText(page, id);
    return static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10));
}

void ShowNumber(QWidget* page, int id, DWORD value)
{
    SetDlgItemText(page, id, std::to_string(value).c_str());
}

CSpinButtonCtrl* Spin(QWidget* page, int spinId, int buddyId, int lower, int upper)
{
    auto* spin = new CSpinButtonCtrl;
    ReplaceDlgItem(page, spinId, spin);
    spin->SetBuddy(qobject_cast<QLineEdit*>(GetDlgItem(page, buddyId)));
    spin->SetBuddyInt(true);
    spin->SetRange(lower, upper);
    return spin;
}

CColorBtn* ColourButton(QWidget* page, int id)
{
    if (auto* button = dynamic_cast<CColorBtn*>(GetDlgItem(page, id)))
        return button;
    auto* button = new CColorBtn;
    ReplaceDlgItem(page, id, button);
    return button;
}

COLORREF ColourOf(QWidget* page, int id)
{
    auto* button = dynamic_cast<CColorBtn*>(GetDlgItem(page, id));
    return button ? button->GetColor() : 0;
}

void SetColour(QWidget* page, int id, COLORREF colour)
{
    if (auto* button = dynamic_cast<CColorBtn*>(GetDlgItem(page, id)))
        button->SetColor(colour);
}

// "Page %s must be between %d and %d." with the offending control focused and selected.
void RangeMessage(QWidget* page, int id, const char* side, int low, int high)
{
    char text[160];
    std::snprintf(text, sizeof text, SharingString(IDS_WEB_PAGE_RANGE), side, low, high);
    MessageBox(WindowHandle(page), text, nullptr, MB_OK | MB_ICONEXCLAMATION);
    QWidget* control = GetDlgItem(page, id);
    if (!control)
        return;
    control->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

// The program's picture chooser on the path: a chosen picture replaces it; a file no decoder
// reads is told.
void ChoosePicture(QWidget* page, std::string* path)
{
    const WebPictureServices& pictures = WebAppearancePictures();
    if (!pictures.choose)
        return;
    std::string chosen = *path;
    bool unreadable = false;
    if (pictures.choose(page, &chosen, &unreadable))
        *path = chosen;
    else if (unreadable)
        ResourceMessageBox(SharingInstance(), IDS_WEB_UNREADABLE_PICTURE, MB_OK | MB_ICONWARNING, WindowHandle(page));
}

std::string Formatted(UINT id, DWORD a, DWORD b)
{
    char text[160];
    std::snprintf(text, sizeof text, SharingString(id), static_cast<int>(a), static_cast<int>(b));
    return text;
}

} // namespace

WebPictureServices& WebAppearancePictures()
{
    static WebPictureServices services;
    return services;
}

// ---- The shared page ------------------------------------------------------------------------

CWebAppearancePage::CWebAppearancePage(COptionsPhotoServerWebDlg& sheet, UINT templateId)
    : PropertyPage(""), sheet_(sheet), templateId_(templateId)
{
    LoadTemplate(SharingInstance(), templateId_);
}

BOOL CWebAppearancePage::OnSetActive()
{
    if (!created_)
        Initialise();
    return TRUE;
}

void CWebAppearancePage::OnHelp()
{
    OpenProgramHelp(COptionsPhotoServerWebDlg::kHelpContext);
}

// ---- Homepage ---------------------------------------------------------------------------------

COptionsPhotoServerWebPage_Homepage::COptionsPhotoServerWebPage_Homepage(COptionsPhotoServerWebDlg& sheet)
    : CWebAppearancePage(sheet, IDD_WEB_HOMEPAGE)
{
    Commands().On(IDC_WEB_WELCOME, [this] {
        v_.homePageType = 0;
        EnableForType();
    });
    Commands().On(IDC_WEB_REDIRECT, [this] {
        v_.homePageType = 1;
        EnableForType();
    });
    Commands().On(IDC_WEB_HEADER_USE_TEXT,
                  [this] { EnableDlgItem(this, IDC_WEB_HEADER_TEXT, ButtonChecked(this, IDC_WEB_HEADER_USE_TEXT)); });
    Commands().On(IDC_WEB_HOME_BACKGROUND, [this] { ChoosePicture(this, &v_.homePageBackground); });
    Commands().On(IDC_WEB_HEADER_BACKGROUND, [this] { ChoosePicture(this, &v_.headerBackground); });
    Commands().On(IDC_WEB_HOME_USE_BACKGROUND, [this] {
        UseBackgroundClicked(IDC_WEB_HOME_USE_BACKGROUND, IDC_WEB_HOME_BACKGROUND, &v_.homePageBackground);
    });
    Commands().On(IDC_WEB_HEADER_USE_BACKGROUND, [this] {
        UseBackgroundClicked(IDC_WEB_HEADER_USE_BACKGROUND, IDC_WEB_HEADER_BACKGROUND, &v_.headerBackground);
    });
}

void COptionsPhotoServerWebPage_Homepage::Fill(const PhotoServerHtmlSettings& record)
{
    v_ = record;
}

void COptionsPhotoServerWebPage_Homepage::Collect(PhotoServerHtmlSettings& record)
{
    if (created_)
        ControlsToVariables();
    record.homePageType = v_.homePageType;
    record.homePageText = v_.homePageText;
    record.headerUseText = v_.headerUseText;
    record.headerText = v_.headerText;
    if (created_) {
        const int index =
            AppearanceCombo(this, IDC_WEB_HOME_SHARE) ? AppearanceCombo(this, IDC_WEB_HOME_SHARE)->currentIndex() : -1;
        record.homePageShareId =
            index >= 0 && index < static_cast<int>(shares_.size()) ? shares_[index].shareDefinitionId : 0;
    } else {
        record.homePageShareId = v_.homePageShareId;
    }
    record.homePageBackground = v_.homePageBackground;
    record.homePageUseBackground = v_.homePageUseBackground;
    record.headerBackground = v_.headerBackground;
    record.headerHeight = v_.headerHeight;
    record.headerUseBackground = v_.headerUseBackground;
}

void COptionsPhotoServerWebPage_Homepage::Initialise()
{
    VariablesToControls();
    CollectionClass<CDBShareDefinitionRec> shares;
    ShareModel model(sheet_.Context());
    QComboBox* list = AppearanceCombo(this, IDC_WEB_HOME_SHARE);
    if (list && model.GetShareList(&shares)) {
        for (std::int32_t i = 0; i < shares.GetCount(); ++i) {
            CDBShareDefinitionRec record = *shares.GetAt(i);
            const std::string location = record.shareType == 1 ? model.GetFolderShareLocation(record)
                                                               : model.GetCategoryShareLocation(record);
            FillShareNameDefaults(record, location);
            shares_.push_back(record);
            list->addItem(QString::fromStdString(record.name));
            if (record.shareDefinitionId == v_.homePageShareId)
                list->setCurrentIndex(list->count() - 1);
        }
    }
    if (list && list->count() > 0 && list->currentIndex() < 0)
        list->setCurrentIndex(0);
    if (!list || list->count() == 0) {
        EnableDlgItem(this, IDC_WEB_REDIRECT, false);
        v_.homePageType = 0;
    }
    EnableForType();
    EnableDlgItem(this, IDC_WEB_HEADER_TEXT, v_.headerUseText);
    CheckButton(this, IDC_WEB_HOME_USE_BACKGROUND, sheet_.Working().homePageUseBackground);
    CheckButton(this, IDC_WEB_HEADER_USE_BACKGROUND, sheet_.Working().headerUseBackground);
    created_ = true;
}

void COptionsPhotoServerWebPage_Homepage::EnableForType()
{
    const bool welcome = v_.homePageType != 1;
    CheckButton(this, IDC_WEB_WELCOME, welcome);
    CheckButton(this, IDC_WEB_REDIRECT, !welcome);
    for (int id : {IDC_WEB_HOME_TEXT, IDC_WEB_HOME_BACKGROUND, IDC_WEB_HOME_USE_BACKGROUND})
        EnableDlgItem(this, id, welcome);
    EnableDlgItem(this, IDC_WEB_HOME_SHARE, !welcome);
}

void COptionsPhotoServerWebPage_Homepage::ControlsToVariables()
{
    v_.homePageType = ButtonChecked(this, IDC_WEB_REDIRECT) ? 1 : 0;
    v_.homePageText = GetDlgItemText(this, IDC_WEB_HOME_TEXT);
    v_.homePageUseBackground = ButtonChecked(this, IDC_WEB_HOME_USE_BACKGROUND);
    v_.headerUseText = ButtonChecked(this, IDC_WEB_HEADER_USE_TEXT);
    v_.headerText = GetDlgItemText(this, IDC_WEB_HEADER_TEXT);
    v_.headerUseBackground = ButtonChecked(this, IDC_WEB_HEADER_USE_BACKGROUND);
}

void COptionsPhotoServerWebPage_Homepage::VariablesToControls()
{
    SetDlgItemText(this, IDC_WEB_HOME_TEXT, v_.homePageText.c_str());
    CheckButton(this, IDC_WEB_HEADER_USE_TEXT, v_.headerUseText);
    SetDlgItemText(this, IDC_WEB_HEADER_TEXT, v_.headerText.c_str());
}

void COptionsPhotoServerWebPage_Homepage::UseBackgroundClicked(int box, int button, std::string* path)
{
    if (ButtonChecked(this, box) && path->empty()) {
        ChoosePicture(this, path);
        if (path->empty()) {
            CheckButton(this, box, false);
            return;
        }
    }
    EnableDlgItem(this, button, ButtonChecked(this, box));
}

bool COptionsPhotoServerWebPage_Homepage::Validate()
{
    ControlsToVariables();
    std::int64_t pictureHeight = 0;
    if (v_.headerUseBackground && WebAppearancePictures().height)
        pictureHeight = WebAppearancePictures().height(v_.headerBackground);
    v_.headerHeight = HeaderHeightFor(v_.headerHeight, v_.headerUseBackground, pictureHeight, v_.headerUseText);
    return true;
}

// ---- Pages -----------------------------------------------------------------------------------

COptionsPhotoServerWebPage_Pages::COptionsPhotoServerWebPage_Pages(COptionsPhotoServerWebDlg& sheet)
    : CWebAppearancePage(sheet, IDD_WEB_PAGES)
{
    Commands().On(IDC_WEB_SIZE_DEFAULT, [this] { ChooseMode(0); });
    Commands().On(IDC_WEB_SIZE_IMAGE_WIDTH, [this] { ChooseMode(1); });
    Commands().On(IDC_WEB_SIZE_CUSTOM, [this] { ChooseMode(2); });
    Commands().On(IDC_WEB_TILE, [this] { TileClicked(); });
    Commands().On(IDC_WEB_SOLID, [this] { SolidClicked(); });
    Commands().On(IDC_WEB_PAGE_BROWSE, [this] { ChoosePicture(this, &v_.pageBackground); });
}

void COptionsPhotoServerWebPage_Pages::Fill(const PhotoServerHtmlSettings& record)
{
    v_ = record;
    mode_ = record.autoHeight ? 1 : PresetOf(record.pageWidth, record.pageHeight) >= 0 ? 0 : 2;
}

void COptionsPhotoServerWebPage_Pages::Collect(PhotoServerHtmlSettings& record)
{
    if (created_) {
        ControlsToVariables();
        v_.pageBackgroundColor = ColourOf(this, IDC_WEB_PAGE_COLOUR);
        v_.captionBackgroundColor = ColourOf(this, IDC_WEB_CAPTION_BACK_COLOUR);
        v_.captionTextColor = ColourOf(this, IDC_WEB_CAPTION_TEXT_COLOUR);
    }
    record.autoHeight = mode_ == 1;
    record.captionTextColor = v_.captionTextColor;
    record.pageBackgroundColor = v_.pageBackgroundColor;
    record.captionBackgroundColor = v_.captionBackgroundColor;
    record.pageWidth = v_.pageWidth;
    record.pageHeight = v_.pageHeight;
    if (v_.pageBackgroundType == 1) {
        record.pageBackgroundType = 1;
        record.pageBackground = v_.pageBackground;
    } else {
        record.pageBackgroundType = 0;
    }
}

void COptionsPhotoServerWebPage_Pages::Initialise()
{
    FillPresets(AppearanceCombo(this, IDC_WEB_SIZE_PRESET));
    if (QComboBox* widths = AppearanceCombo(this, IDC_WEB_SIZE_WIDTH_COMBO)) {
        widths->clear();
        widths->addItems({"800", "1024"});
        widths->setCurrentIndex(0);
    }
    AppearanceCombo(this, IDC_WEB_SIZE_PRESET)->setCurrentIndex(0);
    Spin(this, IDC_WEB_PAGE_WIDTH_SPIN, IDC_WEB_PAGE_WIDTH, 600, 1600);
    Spin(this, IDC_WEB_PAGE_HEIGHT_SPIN, IDC_WEB_PAGE_HEIGHT, 400, 6000);
    EnableDlgItem(this, IDC_WEB_SIZE_PRESET, true);
    ColourButton(this, IDC_WEB_PAGE_COLOUR);
    ColourButton(this, IDC_WEB_CAPTION_BACK_COLOUR);
    ColourButton(this, IDC_WEB_CAPTION_TEXT_COLOUR);
    EnableDlgItem(this, IDC_WEB_PAGE_COLOUR, true);
    imageWidthValue_ = v_.pageWidth;
    VariablesToControls();
    SetColour(this, IDC_WEB_PAGE_COLOUR, v_.pageBackgroundColor);
    SetColour(this, IDC_WEB_CAPTION_BACK_COLOUR, v_.captionBackgroundColor);
    SetColour(this, IDC_WEB_CAPTION_TEXT_COLOUR, v_.captionTextColor);
    Refresh();
    created_ = true;
}

void COptionsPhotoServerWebPage_Pages::Refresh()
{
    VariablesToControls();
    if (v_.autoHeight) {
        QComboBox* widths = AppearanceCombo(this, IDC_WEB_SIZE_WIDTH_COMBO);
        const int found = widths ? widths->findText(QString::number(v_.pageWidth)) : -1;
        if (found >= 0)
            widths->setCurrentIndex(found);
        else if (widths)
            widths->setEditText(QString::number(v_.pageWidth));
        ChooseMode(1);
    } else {
        const int preset = PresetOf(v_.pageWidth, v_.pageHeight);
        if (preset >= 0)
            AppearanceCombo(this, IDC_WEB_SIZE_PRESET)->setCurrentIndex(preset);
        ChooseMode(preset >= 0 ? 0 : 2);
    }
    if (v_.pageBackgroundType == 1) {
        CheckButton(this, IDC_WEB_TILE, true);
        CheckButton(this, IDC_WEB_SOLID, false);
        TileClicked();
    } else {
        CheckButton(this, IDC_WEB_SOLID, true);
        CheckButton(this, IDC_WEB_TILE, false);
        SolidClicked();
    }
}

void COptionsPhotoServerWebPage_Pages::ChooseMode(int mode)
{
    mode_ = mode;
    CheckButton(this, IDC_WEB_SIZE_DEFAULT, mode == 0);
    CheckButton(this, IDC_WEB_SIZE_IMAGE_WIDTH, mode == 1);
    CheckButton(this, IDC_WEB_SIZE_CUSTOM, mode == 2);
    EnableDlgItem(this, IDC_WEB_SIZE_PRESET, mode == 0);
    EnableDlgItem(this, IDC_WEB_SIZE_WIDTH_COMBO, mode == 1);
    for (int id : {IDC_WEB_PAGE_WIDTH, IDC_WEB_PAGE_WIDTH_SPIN, IDC_WEB_PAGE_WIDTH_LABEL, IDC_WEB_PAGE_HEIGHT,
                   IDC_WEB_PAGE_HEIGHT_SPIN, IDC_WEB_PAGE_HEIGHT_LABEL})
        EnableDlgItem(this, id, mode == 2);
    v_.autoHeight = mode == 1;
}

void COptionsPhotoServerWebPage_Pages::SolidClicked()
{
    v_.pageBackgroundType = 0;
    EnableDlgItem(this, IDC_WEB_PAGE_COLOUR, true);
    EnableDlgItem(this, IDC_WEB_PAGE_BROWSE, false);
}

void COptionsPhotoServerWebPage_Pages::TileClicked()
{
    ControlsToVariables();
    if (v_.pageBackground.empty())
        Commands().Run(IDC_WEB_PAGE_BROWSE);
    if (v_.pageBackground.empty()) {
        CheckButton(this, IDC_WEB_TILE, false);
        CheckButton(this, IDC_WEB_SOLID, true);
        SolidClicked();
        return;
    }
    v_.pageBackgroundType = 1;
    EnableDlgItem(this, IDC_WEB_PAGE_BROWSE, true);
    EnableDlgItem(this, IDC_WEB_PAGE_COLOUR, false);
}

void COptionsPhotoServerWebPage_Pages::ControlsToVariables()
{
    if (mode_ == 2) {
        v_.pageWidth = Number(this, IDC_WEB_PAGE_WIDTH);
        v_.pageHeight = Number(this, IDC_WEB_PAGE_HEIGHT);
    }
    v_.pageBackgroundType = ButtonChecked(this, IDC_WEB_TILE) ? 1 : 0;
}

void COptionsPhotoServerWebPage_Pages::VariablesToControls()
{
    ShowNumber(this, IDC_WEB_PAGE_WIDTH, v_.pageWidth);
    ShowNumber(this, IDC_WEB_PAGE_HEIGHT, v_.pageHeight);
}

bool COptionsPhotoServerWebPage_Pages::ApplySize()
{
    if (!created_)
        return true;
    ControlsToVariables();
    v_.pageBackgroundColor = ColourOf(this, IDC_WEB_PAGE_COLOUR);
    v_.captionBackgroundColor = ColourOf(this, IDC_WEB_CAPTION_BACK_COLOUR);
    v_.captionTextColor = ColourOf(this, IDC_WEB_CAPTION_TEXT_COLOUR);
    if (mode_ == 0) {
        const int preset = AppearanceCombo(this, IDC_WEB_SIZE_PRESET)->currentIndex();
        if (preset >= 0 && preset < static_cast<int>(std::size(kSizePresets))) {
            v_.pageWidth = kSizePresets[preset].width;
            v_.pageHeight = kSizePresets[preset].height;
            imageWidthValue_ = kSizePresets[preset].width;
        }
    } else if (mode_ == 1) {
        v_.pageWidth = static_cast<DWORD>(AppearanceCombo(this, IDC_WEB_SIZE_WIDTH_COMBO)->currentText().toUInt());
    }
    VariablesToControls();
    return true;
}

void COptionsPhotoServerWebPage_Pages::OnControlNotify(int id, WORD code)
{
    if ((id == IDC_WEB_SIZE_PRESET || id == IDC_WEB_SIZE_WIDTH_COMBO) && code == CBN_SELCHANGE)
        ApplySize();
    else if (id == IDC_WEB_SIZE_WIDTH_COMBO && code == CBN_EDITCHANGE)
        ApplySize();
}

bool COptionsPhotoServerWebPage_Pages::Validate()
{
    if (!created_)
        return true;
    ApplySize();
    if (mode_ == 1) {
        const DWORD width = static_cast<DWORD>(AppearanceCombo(this, IDC_WEB_SIZE_WIDTH_COMBO)->currentText().toUInt());
        if (width < 600 || width > 1600) {
            RangeMessage(this, IDC_WEB_SIZE_WIDTH_COMBO, "width", 600, 1600);
            return false;
        }
    } else if (mode_ == 2) {
        if (v_.pageWidth < 600 || v_.pageWidth > 1600) {
            RangeMessage(this, IDC_WEB_PAGE_WIDTH, "width", 600, 1600);
            return false;
        }
        if (v_.pageHeight < 400 || v_.pageHeight > 6000) {
            RangeMessage(this, IDC_WEB_PAGE_HEIGHT, "height", 400, 6000);
            return false;
        }
    }
    return true;
}

// ---- Images ----------------------------------------------------------------------------------

COptionsPhotoServerWebPage_Images::COptionsPhotoServerWebPage_Images(COptionsPhotoServerWebDlg& sheet)
    : CWebAppearancePage(sheet, IDD_WEB_IMAGES)
{
    Commands().On(IDC_WEB_IMAGE_PRESET_MODE, [this] { ChooseMode(true); });
    Commands().On(IDC_WEB_IMAGE_CUSTOM_MODE, [this] { ChooseMode(false); });
    for (int box : kImageLabelBoxes)
        Commands().On(box, [this] { UpdateSizeText(); });
}

void COptionsPhotoServerWebPage_Images::Fill(const PhotoServerHtmlSettings& record)
{
    v_ = record;
}

void COptionsPhotoServerWebPage_Images::Collect(PhotoServerHtmlSettings& record)
{
    if (created_)
        ControlsToVariables();
    record.imageLabel = v_.imageLabel;
    record.imageMaxWidth = v_.imageMaxWidth;
    record.imageMaxHeight = v_.imageMaxHeight;
}

void COptionsPhotoServerWebPage_Images::Initialise()
{
    Spin(this, IDC_WEB_IMAGE_WIDTH_SPIN, IDC_WEB_IMAGE_WIDTH, 200, 1600);
    Spin(this, IDC_WEB_IMAGE_HEIGHT_SPIN, IDC_WEB_IMAGE_HEIGHT, 200, 1200);
    FillPresets(AppearanceCombo(this, IDC_WEB_IMAGE_PRESET));
    Refresh();
    created_ = true;
    UpdateSizeText();
}

void COptionsPhotoServerWebPage_Images::Refresh()
{
    VariablesToControls();
    const int preset = PresetOf(v_.imageMaxWidth, v_.imageMaxHeight);
    AppearanceCombo(this, IDC_WEB_IMAGE_PRESET)->setCurrentIndex(preset >= 0 ? preset : 0);
    ChooseMode(preset >= 0);
}

void COptionsPhotoServerWebPage_Images::ChooseMode(bool preset)
{
    preset_ = preset;
    CheckButton(this, IDC_WEB_IMAGE_PRESET_MODE, preset);
    CheckButton(this, IDC_WEB_IMAGE_CUSTOM_MODE, !preset);
    EnableDlgItem(this, IDC_WEB_IMAGE_PRESET, preset);
    for (int id : {IDC_WEB_IMAGE_WIDTH, IDC_WEB_IMAGE_WIDTH_SPIN, IDC_WEB_IMAGE_WIDTH_LABEL, IDC_WEB_IMAGE_HEIGHT,
                   IDC_WEB_IMAGE_HEIGHT_SPIN, IDC_WEB_IMAGE_HEIGHT_LABEL})
        EnableDlgItem(this, id, !preset);
}

void COptionsPhotoServerWebPage_Images::ControlsToVariables()
{
    v_.imageLabel = LabelBits(this, kImageLabelBoxes);
    v_.imageMaxWidth = Number(this, IDC_WEB_IMAGE_WIDTH);
    v_.imageMaxHeight = Number(this, IDC_WEB_IMAGE_HEIGHT);
}

void COptionsPhotoServerWebPage_Images::VariablesToControls()
{
    ShowLabelBits(this, kImageLabelBoxes, v_.imageLabel);
    ShowNumber(this, IDC_WEB_IMAGE_WIDTH, v_.imageMaxWidth);
    ShowNumber(this, IDC_WEB_IMAGE_HEIGHT, v_.imageMaxHeight);
}

void COptionsPhotoServerWebPage_Images::ApplySize()
{
    ControlsToVariables();
    const int preset = AppearanceCombo(this, IDC_WEB_IMAGE_PRESET)->currentIndex();
    if (preset_ && preset >= 0 && preset < static_cast<int>(std::size(kSizePresets))) {
        v_.imageMaxWidth = kSizePresets[preset].width;
        v_.imageMaxHeight = kSizePresets[preset].height;
        VariablesToControls();
    }
}

bool COptionsPhotoServerWebPage_Images::Validate()
{
    if (!created_)
        return true;
    ApplySize();
    if (preset_)
        return true;
    if (v_.imageMaxWidth < 200 || v_.imageMaxWidth > 1600) {
        RangeMessage(this, IDC_WEB_IMAGE_WIDTH, "width", 200, 1600);
        return false;
    }
    if (v_.imageMaxHeight < 200 || v_.imageMaxHeight > 1200) {
        RangeMessage(this, IDC_WEB_IMAGE_HEIGHT, "height", 200, 1200);
        return false;
    }
    return true;
}

void COptionsPhotoServerWebPage_Images::UpdateSizeText()
{
    if (!created_)
        return;
    ApplySize();
    PhotoServerHtmlSettings settings;
    if (!sheet_.GetWebSettings(&settings))
        return;
    const bool shown = settings.imageWidth >= 30 && settings.imageHeight >= 30 && settings.imageWidth < 0x80000000u &&
                       settings.imageHeight < 0x80000000u;
    const std::string text = shown ? Formatted(IDS_WEB_PICTURE_SIZE, settings.imageWidth, settings.imageHeight)
                                   : SharingString(IDS_WEB_BAD_PICTURE_SIZE);
    SetDlgItemText(this, IDC_WEB_IMAGE_SIZE_TEXT, text.c_str());
}

void COptionsPhotoServerWebPage_Images::OnControlNotify(int id, WORD code)
{
    if ((id == IDC_WEB_IMAGE_PRESET && code == CBN_SELCHANGE) ||
        ((id == IDC_WEB_IMAGE_WIDTH || id == IDC_WEB_IMAGE_HEIGHT) && code == EN_CHANGE))
        UpdateSizeText();
}

// ---- Thumbnails ------------------------------------------------------------------------------

COptionsPhotoServerWebPage_Thumbnails::COptionsPhotoServerWebPage_Thumbnails(COptionsPhotoServerWebDlg& sheet)
    : CWebAppearancePage(sheet, IDD_WEB_THUMBNAILS)
{
    for (int box : kThumbLabelBoxes)
        if (box)
            Commands().On(box, [this] { UpdateSize(false, true); });
}

void COptionsPhotoServerWebPage_Thumbnails::Fill(const PhotoServerHtmlSettings& record)
{
    v_ = record;
    shownWidth_ = record.thumbWidth;
    shownHeight_ = record.thumbHeight;
}

void COptionsPhotoServerWebPage_Thumbnails::Collect(PhotoServerHtmlSettings& record)
{
    if (created_)
        ControlsToVariables();
    record.thumbCols = v_.thumbCols;
    record.thumbRows = v_.thumbRows;
    record.thumbLabel = v_.thumbLabel & ~(1u << 6);
    record.thumbWidth = shownWidth_;
    record.thumbHeight = shownHeight_;
}

void COptionsPhotoServerWebPage_Thumbnails::Initialise()
{
    Spin(this, IDC_WEB_THUMB_ROWS_SPIN, IDC_WEB_THUMB_ROWS, 1, 100);
    Spin(this, IDC_WEB_THUMB_COLS_SPIN, IDC_WEB_THUMB_COLS, 1, 100);
    VariablesToControls();
    created_ = true;
}

BOOL COptionsPhotoServerWebPage_Thumbnails::OnSetActive()
{
    CWebAppearancePage::OnSetActive();
    UpdateSize(false, true);
    return TRUE;
}

void COptionsPhotoServerWebPage_Thumbnails::Refresh()
{
    VariablesToControls();
}

void COptionsPhotoServerWebPage_Thumbnails::ControlsToVariables()
{
    v_.thumbRows = Number(this, IDC_WEB_THUMB_ROWS);
    v_.thumbCols = Number(this, IDC_WEB_THUMB_COLS);
    v_.thumbLabel = LabelBits(this, kThumbLabelBoxes);
}

void COptionsPhotoServerWebPage_Thumbnails::VariablesToControls()
{
    ShowNumber(this, IDC_WEB_THUMB_ROWS, v_.thumbRows);
    ShowNumber(this, IDC_WEB_THUMB_COLS, v_.thumbCols);
    ShowLabelBits(this, kThumbLabelBoxes, v_.thumbLabel);
}

bool COptionsPhotoServerWebPage_Thumbnails::UpdateSize(bool messages, bool checkRowsAndColumns)
{
    if (!created_)
        return true;
    if (checkRowsAndColumns) {
        ControlsToVariables();
        const bool fits = v_.thumbRows >= 1 && v_.thumbRows <= 29 && v_.thumbCols >= 1 && v_.thumbCols <= 29 &&
                          v_.thumbRows * v_.thumbCols >= 2;
        if (!fits) {
            if (messages)
                ResourceMessageBox(SharingInstance(), IDS_WEB_BAD_ROWS, MB_OK | MB_ICONEXCLAMATION, WindowHandle(this));
            SetDlgItemText(this, IDC_WEB_THUMB_SIZE_TEXT, SharingString(IDS_WEB_BAD_THUMB_SIZE));
            return false;
        }
    }
    PhotoServerHtmlSettings settings;
    if (!sheet_.GetWebSettings(&settings))
        return true;
    if (!IsThumbnailSizeValid(static_cast<std::int32_t>(settings.thumbWidth),
                              static_cast<std::int32_t>(settings.thumbHeight))) {
        if (messages)
            ResourceMessageBox(SharingInstance(), IDS_WEB_DOES_NOT_FIT, MB_OK | MB_ICONEXCLAMATION, WindowHandle(this));
        SetDlgItemText(this, IDC_WEB_THUMB_SIZE_TEXT, SharingString(IDS_WEB_BAD_THUMB_SIZE));
        return false;
    }
    SetDlgItemText(this, IDC_WEB_THUMB_SIZE_TEXT,
                   Formatted(IDS_WEB_THUMB_SIZE, settings.thumbWidth, settings.thumbHeight).c_str());
    shownWidth_ = settings.thumbWidth;
    shownHeight_ = settings.thumbHeight;
    return true;
}

bool COptionsPhotoServerWebPage_Thumbnails::Validate()
{
    if (!UpdateSize(true, true))
        return false;
    ControlsToVariables();
    return UpdateSize(true, true);
}

void COptionsPhotoServerWebPage_Thumbnails::OnControlNotify(int id, WORD code)
{
    if ((id == IDC_WEB_THUMB_ROWS || id == IDC_WEB_THUMB_COLS) && code == EN_CHANGE)
        UpdateSize(false, true);
}

// ---- The sheet ---------------------------------------------------------------------------------

COptionsPhotoServerWebDlg::COptionsPhotoServerWebDlg(const PhotoServerHtmlSettings& html,
                                                     DataManager::CDataManagerContext* context, UINT captionId,
                                                     QWidget* parent)
    : PropertySheet(SharingString(captionId), parent),
      context_(context),
      reference_(html),
      working_(html),
      homepage_(new COptionsPhotoServerWebPage_Homepage(*this)),
      pages_(new COptionsPhotoServerWebPage_Pages(*this)),
      images_(new COptionsPhotoServerWebPage_Images(*this)),
      thumbnails_(new COptionsPhotoServerWebPage_Thumbnails(*this))
{
    FillPages();
    AddPage(homepage_);
    AddPage(pages_);
    AddPage(images_);
    AddPage(thumbnails_);
    ShowHelpButton();
    if (QPushButton* apply = Button(ID_APPLY_NOW))
        apply->hide();
}

int& COptionsPhotoServerWebDlg::RememberedPage()
{
    static int page = 0;
    return page;
}

void COptionsPhotoServerWebDlg::FillPages()
{
    homepage_->Fill(working_);
    pages_->Fill(working_);
    images_->Fill(working_);
    thumbnails_->Fill(working_);
}

BOOL COptionsPhotoServerWebDlg::OnInitDialog()
{
    SetActivePage(std::clamp(RememberedPage(), 0, PageCount() - 1));
    PropertySheet::OnInitDialog();
    QPushButton* ok = Button(IDOK);
    preview_ = new QPushButton(SharingString(IDS_WEB_PREVIEW), this);
    if (ok) {
        preview_->setMinimumWidth(ok->width());
        preview_->setFont(ok->font());
        // At the left end of the sheet's button row, it moves with the row when the sheet takes
        // its size (a place worked out from the height now would leave it cut or adrift).
        for (auto* row : findChildren<QBoxLayout*>())
            if (row->indexOf(ok) >= 0) {
                row->insertWidget(0, preview_);
                break;
            }
    }
    preview_->show();
    QObject::connect(preview_, &QPushButton::clicked, this, [this] { Preview(); });
    return TRUE;
}

void COptionsPhotoServerWebDlg::Collect()
{
    homepage_->Collect(working_);
    images_->Collect(working_);
    thumbnails_->Collect(working_);
    pages_->Collect(working_);
    working_ = ComputeWebLayout(working_);
}

bool COptionsPhotoServerWebDlg::GetWebSettings(PhotoServerHtmlSettings* out)
{
    if (!out)
        return false;
    Collect();
    *out = working_;
    return true;
}

bool COptionsPhotoServerWebDlg::ValidateCreatedPages()
{
    if (homepage_->Created() && !homepage_->Validate())
        return false;
    if (images_->Created() && !images_->Validate())
        return false;
    if (pages_->Created() && !pages_->Validate())
        return false;
    if (thumbnails_->Created() && !thumbnails_->Validate())
        return false;
    return true;
}

void COptionsPhotoServerWebDlg::ResetSizes()
{
    PhotoServerHtmlSettings reset;
    reset.RestoreDefaults();
    working_.thumbLabel = reset.thumbLabel;
    working_.thumbRows = reset.thumbRows;
    working_.thumbCols = reset.thumbCols;
    working_.thumbWidth = reset.thumbWidth;
    working_.thumbHeight = reset.thumbHeight;
    working_.thumbQuality = reset.thumbQuality;
    working_.imageLabel = reset.imageLabel;
    working_.imageWidth = reset.imageWidth;
    working_.imageHeight = reset.imageHeight;
    working_.imageQuality = reset.imageQuality;
    working_.imageMaxWidth = reset.imageMaxWidth;
    working_.imageMaxHeight = reset.imageMaxHeight;
    working_.pageWidth = 800;
    working_.pageHeight = 600;
    working_.treeWidth = 270;
    working_.autoHeight = true;
    FillPages();
    for (CWebAppearancePage* page : {static_cast<CWebAppearancePage*>(images_), static_cast<CWebAppearancePage*>(pages_),
                                     static_cast<CWebAppearancePage*>(thumbnails_)})
        if (page->Created())
            page->Refresh();
}

void COptionsPhotoServerWebDlg::OnOK()
{
    RememberedPage() = ActiveIndex();
    if (!ValidateCreatedPages())
        return;
    Collect();
    if (IsThumbnailSizeValid(static_cast<std::int32_t>(working_.thumbWidth),
                             static_cast<std::int32_t>(working_.thumbHeight))) {
        EndDialog(IDOK);
        return;
    }
    if (ResourceMessageBox(SharingInstance(), IDS_WEB_RESET_QUESTION, MB_YESNOCANCEL | MB_ICONQUESTION,
                           WindowHandle(this)) == IDYES)
        ResetSizes();
}

void COptionsPhotoServerWebDlg::OnCancel()
{
    if (previewed_)
        SavePhotoServerHtmlSettings(reference_);
    RememberedPage() = ActiveIndex();
    EndDialog(IDCANCEL);
}

void COptionsPhotoServerWebDlg::Preview()
{
    if (!PhotoServer::EnsureRunning(this))
        return;
    if (!ValidateCreatedPages())
        return;
    Collect();
    SavePhotoServerHtmlSettings(working_);
    previewed_ = true;
    PhotoServer::OpenSharePage(context_, 0);
}
