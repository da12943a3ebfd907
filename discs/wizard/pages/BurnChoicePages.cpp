// The pages that choose what goes on the disc: welcome (the source), the disc options with
// their features and advanced tabs, and the slide show's picture size.

#include "discs/wizard/pages/BurnPages.h"

#include "core/FolderPrompts.h"
#include "discs/wizard/BurnWizardResources.h"
#include "discs/wizard/BurnWizardSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

QString Str(UINT id)
{
    return QString::fromUtf8(BurnWizardString(id));
}

template <class T> T* Control(int id, T* control)
{
    SetDlgCtrlID(control, id);
    return control;
}

QLabel* Label(int id, const QString& text = {})
{
    auto* label = Control(id, new QLabel(text));
    label->setWordWrap(true);
    return label;
}

// The exterior pages' title: the system's font, bold, 12 points.
QFont TitleFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSize(12);
    return font;
}

// The fixed sizes of the slide-show combo, in its order; the custom entry follows.
struct SlideSize {
    UINT text;
    int width;
    int height;
};
constexpr SlideSize kSlideSizes[] = {
    {IDS_BURN_SIZE_640, 640, 480},   {IDS_BURN_SIZE_800, 800, 600},   {IDS_BURN_SIZE_1024, 1024, 768},
    {IDS_BURN_SIZE_1280, 1280, 960}, {IDS_BURN_SIZE_1600, 1600, 1200},
};

} // namespace

QFont BurnTitleFont()
{
    return TitleFont();
}

// ---- Welcome

CBurnWelcomePage::CBurnWelcomePage()
{
    auto* layout = new QVBoxLayout(this);
    title = Label(3037, QString::fromUtf8("歡迎使用建立光碟精靈"));
    welcome = Label(4037);
    chooseLabel = Label(4038, QString::fromUtf8("請選擇要放到光碟上的物件："));
    categoryRadio = Control(3379, new QRadioButton(QString::fromUtf8("指定到燒錄光碟類別目錄的物件(&C)")));
    fileListRadio = Control(3380, new QRadioButton(QString::fromUtf8("檔案清單中被選取的物件(&F)")));
    basketRadio = Control(3382, new QRadioButton(QString::fromUtf8("選圖櫃中的物件(&K)")));
    closing = Label(3373);
    for (QWidget* w : std::initializer_list<QWidget*>{title, welcome, chooseLabel, categoryRadio, fileListRadio,
                                                      basketRadio, closing})
        layout->addWidget(w);
    layout->addStretch(1);
    for (QRadioButton* radio : {categoryRadio, fileListRadio, basketRadio}) {
        radio->setEnabled(false);
        QObject::connect(radio, &QRadioButton::clicked, this, [this] { StoreChoice(); });
    }
}

void CBurnWelcomePage::OnInitDialog()
{
    initialised_ = true;
    title->setFont(TitleFont());
    CBurnWizardSheet* sheet = Wizard();
    if (!sheet)
        return;
    CBurnerWrapper::DeviceList writers;
    const bool haveWriters = sheet->Burner().EnumerateDevices(writers, false) && !writers.empty();
    bool offered = false;
    if (haveWriters && sheet->AttachToBrowser()) {
        if (sheet->IsAlbumDisc()) {
            welcome->setText(Str(IDS_BURN_WELCOME_ALBUM));
            chooseLabel->setEnabled(false);
            offered = true;
        } else {
            welcome->setText(Str(IDS_BURN_WELCOME_TEXT));
            const bool l = sheet->HasFileListSelection();
            const bool b = sheet->HasBasketItems();
            const bool c = !sheet->IsBurnCategoryEmpty();
            fileListRadio->setEnabled(l);
            basketRadio->setEnabled(b);
            categoryRadio->setEnabled(c);
            offered = c || l || b;
            if (offered) {
                const SourceChoice choice =
                    PreselectSource(c, l, b, sheet->WasFileListFocused() != 0, sheet->WasBasketFocused() != 0);
                categoryRadio->setChecked(choice.category);
                fileListRadio->setChecked(choice.fileList);
                basketRadio->setChecked(choice.basket);
                StoreChoice();
            }
        }
    }
    if (offered) {
        PostButtons(PSWIZB_NEXT);
        closing->setText(Str(IDS_BURN_CLICK_NEXT));
        return;
    }
    sheet->CancelToClose();
    PostButtons(PSWIZB_FINISH);
    closing->setText(Str(haveWriters ? IDS_BURN_NOTHING_TO_BURN : IDS_BURN_NO_WRITER));
}

BOOL CBurnWelcomePage::OnSetActive()
{
    if (!initialised_ && Wizard() && Wizard()->IsReady())
        OnInitDialog();
    return TRUE;
}

void CBurnWelcomePage::StoreChoice()
{
    if (CBurnWizardSheet* sheet = Wizard()) {
        BurnChoices& choices = sheet->Choices();
        choices.fromBurnCategory = categoryRadio->isChecked();
        choices.fromFileList = fileListRadio->isChecked();
        choices.fromBasket = basketRadio->isChecked();
    }
}

LRESULT CBurnWelcomePage::OnWizardNext()
{
    StoreChoice();
    return 0;
}

// ---- Disc options: the features tab

CBurnSelTypePage::CBurnSelTypePage() : CBurnPage("功能")
{
    auto* layout = new QVBoxLayout(this);
    standard = Control(3469, new QRadioButton(QString::fromUtf8("建立標準光碟，來源檔案保持原來的格式(&S)")));
    catalogue = Control(3306, new QCheckBox(QString::fromUtf8("加入來源檔案的所有資料庫資訊(&D)")));
    slideshow = Control(3331, new QCheckBox(QString::fromUtf8("加入自動啟動的 HTML 投影片(&H)")));
    ambryx = Control(3508, new QCheckBox(QString::fromUtf8("將完成的光碟新增為相片光碟(&A)")));
    deleteSources = Control(3507, new QCheckBox(QString::fromUtf8("然後刪除來源檔案(&R)")));
    highMat = Control(3485, new QRadioButton(QString::fromUtf8("建立 HighMAT 格式的光碟(&M)")));
    mpv = Control(3462, new QRadioButton(QString::fromUtf8("建立 MPV 格式的光碟(&V)")));
    layout->addWidget(standard);
    for (QWidget* w : std::initializer_list<QWidget*>{catalogue, slideshow, ambryx}) {
        auto* row = new QHBoxLayout;
        row->addSpacing(24);
        row->addWidget(w);
        layout->addLayout(row);
    }
    auto* indented = new QHBoxLayout;
    indented->addSpacing(48);
    indented->addWidget(deleteSources);
    layout->addLayout(indented);
    layout->addWidget(highMat);
    layout->addWidget(mpv);
    layout->addStretch(1);
    QObject::connect(standard, &QRadioButton::clicked, this, [this] {
        Store();
        EnableFeatures();
    });
    QObject::connect(ambryx, &QCheckBox::clicked, this, [this] {
        Store();
        deleteSources->setEnabled(ambryx->isChecked());
    });
    for (QRadioButton* other : {highMat, mpv})
        QObject::connect(other, &QRadioButton::clicked, this, [this] {
            Store();
            DisableFeatures();
        });
    for (QCheckBox* box : {catalogue, slideshow, deleteSources})
        QObject::connect(box, &QCheckBox::clicked, this, [this] { Store(); });
}

void CBurnSelTypePage::Show(bool albumDisc)
{
    const BurnChoices& c = wizard->Choices();
    standard->setChecked(c.standardDisc);
    catalogue->setChecked(c.addCatalogue);
    slideshow->setChecked(c.addSlideshow);
    ambryx->setChecked(c.addAsAmbryx);
    deleteSources->setChecked(c.deleteSources);
    highMat->setChecked(c.highMat);
    mpv->setChecked(c.mpv);
    if (albumDisc) {
        for (QWidget* w : std::initializer_list<QWidget*>{standard, catalogue, slideshow, ambryx, deleteSources,
                                                          highMat, mpv})
            w->setEnabled(false);
        return;
    }
    if (c.standardDisc)
        EnableFeatures();
    else
        DisableFeatures();
}

void CBurnSelTypePage::EnableFeatures()
{
    catalogue->setEnabled(true);
    slideshow->setEnabled(true);
    ambryx->setEnabled(true);
    deleteSources->setEnabled(ambryx->isChecked());
}

void CBurnSelTypePage::DisableFeatures()
{
    for (QCheckBox* box : {catalogue, slideshow, ambryx, deleteSources})
        box->setEnabled(false);
}

void CBurnSelTypePage::Store()
{
    BurnChoices& c = wizard->Choices();
    c.standardDisc = standard->isChecked();
    c.addCatalogue = catalogue->isChecked();
    c.addSlideshow = slideshow->isChecked();
    c.addAsAmbryx = ambryx->isChecked();
    c.deleteSources = deleteSources->isChecked();
    c.highMat = highMat->isChecked();
    c.mpv = mpv->isChecked();
}

// ---- Disc options: the advanced tab

CBurnSelAdvancedPage::CBurnSelAdvancedPage() : CBurnPage("進階選項")
{
    auto* layout = new QVBoxLayout(this);
    keepStructure = Control(3035, new QCheckBox(QString::fromUtf8("基於現有的資料夾或類別目錄結構建立光碟的目錄樹(&K)")));
    auto* group = new QGroupBox(QString::fromUtf8("暫存資料夾"));
    auto* row = new QHBoxLayout(group);
    workFolder = Control(3720, new QLineEdit);
    browse = Control(3716, new QPushButton(QString::fromUtf8("瀏覽(&W)...")));
    row->addWidget(workFolder, 1);
    row->addWidget(browse);
    layout->addWidget(keepStructure);
    layout->addWidget(group);
    layout->addStretch(1);
    QObject::connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CBurnSelAdvancedPage::Show(bool albumDisc)
{
    keepStructure->setChecked(wizard->Choices().keepStructure);
    workFolder->setText(QString::fromStdString(wizard->Choices().tempFolder));
    keepStructure->setEnabled(!albumDisc);
}

void CBurnSelAdvancedPage::Store()
{
    wizard->Choices().keepStructure = keepStructure->isChecked();
    wizard->Choices().tempFolder = workFolder->text().toStdString();
}

// The picker starts at the work folder shown (or the nearest folder of it that exists).
void CBurnSelAdvancedPage::OnBrowse()
{
    char path[4096] = {};
    const std::string shown = workFolder->text().toStdString();
    std::strncpy(path, shown.c_str(), sizeof path - 1);
    if (BrowseForFolderPath(WindowHandle(this), path, BurnWizardString(IDS_BURN_CHOOSE_WORK_FOLDER), true))
        workFolder->setText(QString::fromUtf8(path));
}

// ---- Disc options: the page holding both tabs

CBurnSelTabPage::CBurnSelTabPage()
{
    SetHeader(BurnWizardString(IDS_BURN_OPTIONS_TITLE), BurnWizardString(IDS_BURN_OPTIONS_SUBTITLE));
}

void CBurnSelTabPage::Initialise()
{
    initialised_ = true;
    CBurnWizardSheet* sheet = Wizard();
    sheet->LoadDiscOptions();
    features = new CBurnSelTypePage;
    advanced = new CBurnSelAdvancedPage;
    features->wizard = advanced->wizard = sheet;
    tabs = new PropertySheet("", this);
    tabs->AddPage(features);
    tabs->AddPage(advanced);
    // The tabs' own titles.
    tabs->setWindowTitle({});
    tabs->CreateChild(this, rect().adjusted(2, 2, -2, -2));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(tabs);
    features->Show(sheet->IsAlbumDisc());
    advanced->Show(sheet->IsAlbumDisc());
    sheet->Choices().optionsShown = 1;
}

BOOL CBurnSelTabPage::OnSetActive()
{
    if (!initialised_)
        Initialise();
    PostButtons(PSWIZB_BACK | PSWIZB_NEXT);
    tabs->SetActivePage(Wizard()->IsAlbumDisc() ? 1 : 0);
    return TRUE;
}

void CBurnSelTabPage::Store()
{
    if (!initialised_)
        return;
    features->Store();
    advanced->Store();
}

LRESULT CBurnSelTabPage::OnWizardBack()
{
    Store();
    PostButtons(PSWIZB_NEXT);
    return 0;
}

LRESULT CBurnSelTabPage::OnWizardNext()
{
    Store();
    CBurnWizardSheet* sheet = Wizard();
    if (!sheet->IsAlbumDisc() && sheet->Choices().WantsHtmlSlideshow())
        return kSlideshowPageIndex;
    return kMediaPageIndex;
}

bool CBurnSelTabPage::OnQueryCancel()
{
    Store();
    Wizard()->StartCleanupThread();
    return true;
}

// ---- Slide-show size

CBurnSlideshowPage::CBurnSlideshowPage()
{
    SetHeader(BurnWizardString(IDS_BURN_SLIDESHOW_TITLE), BurnWizardString(IDS_BURN_SLIDESHOW_SUBTITLE));
    auto* layout = new QVBoxLayout(this);
    resize = Control(3499, new QCheckBox(QString::fromUtf8("將圖像縮小到下列最大尺寸(&R)：")));
    sizes = Control(3430, new QComboBox);
    width = Control(3443, new QLineEdit);
    height = Control(3448, new QLineEdit);
    for (QLineEdit* edit : {width, height}) {
        edit->setMaxLength(4);
        edit->setValidator(new QIntValidator(0, 9999, edit));
    }
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8("寬度：")));
    row->addWidget(width);
    row->addWidget(new QLabel(QString::fromUtf8("高度：")));
    row->addWidget(height);
    layout->addWidget(resize);
    layout->addWidget(sizes);
    layout->addLayout(row);
    layout->addStretch(1);
    for (const SlideSize& size : kSlideSizes)
        sizes->addItem(Str(size.text), QSize(size.width, size.height));
    sizes->addItem(Str(IDS_BURN_SIZE_CUSTOM));
    QObject::connect(resize, &QCheckBox::clicked, this, [this] { UpdateEnabled(); });
    QObject::connect(sizes, &QComboBox::activated, this, [this] { UpdateEnabled(); });
}

void CBurnSlideshowPage::Initialise()
{
    initialised_ = true;
    CBurnWizardSheet* sheet = Wizard();
    sheet->LoadSlideshowOptions();
    const BurnChoices& c = sheet->Choices();
    resize->setChecked(c.reduceSize);
    sizes->setCurrentIndex(c.sizeIndex >= 0 && c.sizeIndex < sizes->count() ? c.sizeIndex : 0);
    width->setText(QString::number(c.width));
    height->setText(QString::number(c.height));
    width->selectAll();
    resize->setEnabled(true);
    UpdateEnabled();
    sheet->Choices().slideshowShown = 1;
}

BOOL CBurnSlideshowPage::OnSetActive()
{
    if (!initialised_)
        Initialise();
    PostButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

void CBurnSlideshowPage::UpdateEnabled()
{
    sizes->setEnabled(resize->isChecked());
    const bool custom = resize->isChecked() && IsCustomSelected();
    width->setEnabled(custom);
    height->setEnabled(custom);
}

bool CBurnSlideshowPage::IsCustomSelected() const
{
    const int custom = sizes->findText(Str(IDS_BURN_SIZE_CUSTOM), Qt::MatchExactly);
    return custom != -1 && sizes->currentIndex() == custom;
}

bool CBurnSlideshowPage::GetSize(int* w, int* h) const
{
    if (sizes->currentIndex() < 0)
        return false;
    if (IsCustomSelected()) {
        *w = width->text().toInt();
        *h = height->text().toInt();
        return true;
    }
    const QVariant pair = sizes->currentData();
    if (!pair.canConvert<QSize>())
        return false;
    *w = pair.toSize().width();
    *h = pair.toSize().height();
    return true;
}

void CBurnSlideshowPage::Store()
{
    if (!initialised_)
        return;
    BurnChoices& c = Wizard()->Choices();
    c.reduceSize = resize->isChecked();
    c.sizeIndex = sizes->currentIndex();
    // The build reads the chosen largest size; the stored custom values follow the edits.
    int w = 0;
    int h = 0;
    if (GetSize(&w, &h)) {
        c.width = w;
        c.height = h;
    }
}

LRESULT CBurnSlideshowPage::OnWizardNext()
{
    Store();
    return 0;
}

LRESULT CBurnSlideshowPage::OnWizardBack()
{
    Store();
    return 0;
}
