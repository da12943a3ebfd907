#include "printlayout/generators/ProofSheet/ContactSheetWizard.h"

#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"
#include "printlayout/generators/common/GeneratorHost.h"
#include "printlayout/generators/common/GeneratorTextEntry.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Lengths below this in real units are no change: a shown value rounded to two decimals
// must not rebuild the preview.
constexpr double kLengthTolerance = 0.009;

const char* const kTextNames[3] = {"Header Content", "Footer Content", "Image Text Content"};

QGroupBox* Group(QVBoxLayout* controls, const char* title, QWidget* page)
{
    auto* box = new QGroupBox(QString::fromUtf8(title), page);
    new QVBoxLayout(box);
    controls->addWidget(box);
    return box;
}

QDoubleSpinBox* LengthEdit(QWidget* parent, int id)
{
    auto* edit = new QDoubleSpinBox(parent);
    SetDlgCtrlID(edit, id);
    edit->setDecimals(2);
    edit->setKeyboardTracking(false);
    parent->layout()->addWidget(edit);
    return edit;
}

CTextObject* TextOf(CTool* tool)
{
    return tool ? static_cast<CTextObject*>(tool->GetData("TextObject")) : nullptr;
}

} // namespace

double ShownToReal(double shown, int unit)
{
    return shown * GetUnitConversion(unit);
}

double RealToShown(double real, int unit)
{
    return real / GetUnitConversion(unit);
}

// ---- The sheet -----------------------------------------------------------------------------

CCSWizard::CCSWizard(ContactSheetSettings* settings, std::vector<CImageSignature>* images, CLayoutDoc* document,
                     GeneratorHost* host)
    : CWizardTemplate("縮圖目錄精靈", document, &settings->pageStyle, &settings->portrait), settings_(settings),
      images_(images), host_(host), preview_(new ContactSheetPreviewWnd(settings, images))
{
    SetPreview(preview_);
    CToolManager* tools = GetGlobalToolManager();
    templates_.header = tools->New("Text");
    templates_.footer = tools->New("Text");
    templates_.caption = tools->New("Text");
    templates_.imageStyle = tools->New("Image");
    CTool* texts[3] = {templates_.header, templates_.footer, templates_.caption};
    for (int i = 0; i < 3; ++i)
        if (CTextObject* text = TextOf(texts[i]))
            text->SetText(ContactSheetSettings::LoadText(kTextNames[i]));
    if (templates_.imageStyle)
        GiveFrameStyle(*templates_.imageStyle, *settings_);
    preview_->SetTemplates(templates_);
    AddPage(new CCSPageZero);
    AddPage(new CCSPageOne);
    AddPage(new CCSPageTwo);
    resize(780, 540);
}

CCSWizard::~CCSWizard()
{
    CToolManager* tools = GetGlobalToolManager();
    if (templates_.imageStyle) {
        TakeFrameStyle(*templates_.imageStyle, *settings_);
        tools->Delete(templates_.imageStyle);
    }
    for (CTool* tool : {templates_.header, templates_.footer, templates_.caption})
        if (tool)
            tools->Delete(tool);
}

CPage* CCSWizard::CreatePendingPage()
{
    for (CImageSignature& image : *images_)
        image.SetShrink(1);
    DocumentPaper(GetDocument(), settings_->pageStyle, settings_->portrait);
    CPage* page = preview_->CreatePage();
    if (!page)
        return nullptr;
    // The stored gaps and bands are brought within this paper.
    const CPageDim& size = page->GetPageDim();
    settings_->Clamp(size.GetRealWidth(), size.GetRealHeight());
    if (settings_->usePrinterMargins)
        ApplyPrinterMargins();
    preview_->resize(420, 420);
    preview_->Paginate();
    return page;
}

void CCSWizard::ApplyPrinterMargins()
{
    CPage* page = preview_->GetPage();
    if (!page || !host_)
        return;
    host_->Command(GC_APPLY_PRINTER_MARGINS, page);
    settings_->margins = page->GetMargins();
}

void CCSWizard::SaveTexts() const
{
    const CTool* texts[3] = {templates_.header, templates_.footer, templates_.caption};
    for (int i = 0; i < 3; ++i)
        if (CTextObject* text = TextOf(const_cast<CTool*>(texts[i])))
            ContactSheetSettings::SaveText(kTextNames[i], text->GetText());
}

// ---- The common page -----------------------------------------------------------------------

CCSWPageTemplate::CCSWPageTemplate(const char* title, DWORD buttons) : CWizardPage(title, buttons)
{
    auto* row = new QHBoxLayout;
    previous_ = AddButton(row, IDC_PREVIOUS, QStringLiteral("<"));
    pageLabel_ = new QLabel(this);
    SetDlgCtrlID(pageLabel_, IDC_PAGE_LABEL);
    row->addWidget(pageLabel_);
    next_ = AddButton(row, IDC_NEXT, QStringLiteral(">"));
    row->addStretch();
    PreviewColumn()->addLayout(row);
}

int CCSWPageTemplate::DisplayUnit() const
{
    return Settings()->metric ? 2 : 1;
}

BOOL CCSWPageTemplate::OnSetActive()
{
    const BOOL active = CWizardPage::OnSetActive();
    UpdatePageLabel();
    return active;
}

void CCSWPageTemplate::UpdatePageLabel()
{
    const ContactSheetPager& pager = SheetPreview()->GetPager();
    pageLabel_->setText(QStringLiteral("第 %1 頁，共 %2 頁").arg(pager.GetCurrentPage()).arg(pager.GetPageCount()));
    previous_->setEnabled(pager.GetCurrentPage() > 1);
    next_->setEnabled(pager.GetCurrentPage() < pager.GetPageCount());
}

bool CCSWPageTemplate::OnCommand(UINT id)
{
    if (id == IDC_PREVIOUS)
        SheetPreview()->PreviousPage();
    else if (id == IDC_NEXT)
        SheetPreview()->NextPage();
    else
        return CWizardPage::OnCommand(id);
    UpdatePageLabel();
    return true;
}

// ---- Page zero: paper, orientation, pictures -------------------------------------------------

CCSPageZero::CCSPageZero() : CCSWPageTemplate("紙張與相片", PSWIZB_NEXT)
{
    SetHeader("紙張與相片", "選擇紙張大小和方向，或加入更多相片。");
    QGroupBox* paper = Group(Controls(), "紙張", this);
    paper_ = new QComboBox(paper);
    SetDlgCtrlID(paper_, IDC_PAPER);
    paper->layout()->addWidget(paper_);
    portrait_ = new QRadioButton(QStringLiteral("直向"), paper);
    landscape_ = new QRadioButton(QStringLiteral("橫向"), paper);
    SetDlgCtrlID(portrait_, IDC_PORTRAIT);
    SetDlgCtrlID(landscape_, IDC_LANDSCAPE);
    paper->layout()->addWidget(portrait_);
    paper->layout()->addWidget(landscape_);
    QGroupBox* pictures = Group(Controls(), "相片", this);
    AddButton(static_cast<QBoxLayout*>(pictures->layout()), IDC_ADD_PICTURES, QStringLiteral("加入相片..."));
    Controls()->addStretch();
    QObject::connect(paper_, &QComboBox::activated, this, [this](int index) {
        SheetWizard()->ApplyPrinterMargins();
        Settings()->pageStyle = index;
        SheetPreview()->ApplyPageStyle();
        UpdatePageLabel();
    });
    QObject::connect(portrait_, &QRadioButton::clicked, this, [this] { SetPortrait(1); });
    QObject::connect(landscape_, &QRadioButton::clicked, this, [this] { SetPortrait(0); });
}

BOOL CCSPageZero::OnSetActive()
{
    if (!filled_) {
        for (const std::string& name : PaperStyleNames())
            paper_->addItem(QString::fromStdString(name));
        paper_->setCurrentIndex(Settings()->pageStyle);
        (Settings()->portrait ? portrait_ : landscape_)->setChecked(true);
        filled_ = true;
    }
    return CCSWPageTemplate::OnSetActive();
}

void CCSPageZero::SetPortrait(int portrait)
{
    if (Settings()->portrait != portrait) {
        Settings()->portrait = portrait;
        SheetPreview()->SwapOrientation();
    }
    if (Settings()->usePrinterMargins) {
        SheetWizard()->ApplyPrinterMargins();
        SheetPreview()->Relayout();
    }
}

bool CCSPageZero::OnCommand(UINT id)
{
    if (id != IDC_ADD_PICTURES)
        return CCSWPageTemplate::OnCommand(id);
    SheetWizard()->GetHost()->Command(GC_ADD_IMAGES, SheetWizard()->GetImages());
    for (CImageSignature& image : *SheetWizard()->GetImages())
        image.SetShrink(1);
    SheetPreview()->Paginate();
    UpdatePageLabel();
    return true;
}

// ---- Page one: grid, gaps, margins, unit ---------------------------------------------------

CCSPageOne::CCSPageOne() : CCSWPageTemplate("格線與間距", PSWIZB_BACK | PSWIZB_NEXT)
{
    SetHeader("格線與間距", "選擇每頁的列數和欄數、縮圖之間的間距和單位。");
    QGroupBox* grid = Group(Controls(), "格線", this);
    auto slider = [grid](int id, QLabel*& label) {
        auto* s = new QSlider(Qt::Horizontal, grid);
        SetDlgCtrlID(s, id);
        s->setRange(1, ContactSheetSettings::kMaxGrid);
        label = new QLabel(grid);
        grid->layout()->addWidget(s);
        grid->layout()->addWidget(label);
        return s;
    };
    rows_ = slider(IDC_ROWS, rowsLabel_);
    columns_ = slider(IDC_COLUMNS, columnsLabel_);
    QGroupBox* space = Group(Controls(), "間距", this);
    vertical_ = LengthEdit(space, IDC_VERTICAL);
    horizontal_ = LengthEdit(space, IDC_HORIZONTAL);
    printerMargins_ = new QCheckBox(QStringLiteral("使用印表機邊界"), space);
    SetDlgCtrlID(printerMargins_, IDC_PRINTER_MARGINS);
    space->layout()->addWidget(printerMargins_);
    const int marginIds[4] = {IDC_TOP, IDC_BOTTOM, IDC_LEFT, IDC_RIGHT};
    for (int side = 0; side < 4; ++side) {
        margins_[side] = LengthEdit(space, marginIds[side]);
        QObject::connect(margins_[side], &QDoubleSpinBox::valueChanged, this, [this, side] { TakeMargin(side); });
    }
    unit_ = new QComboBox(space);
    SetDlgCtrlID(unit_, IDC_UNIT);
    unit_->addItems({QStringLiteral("英吋"), QStringLiteral("公釐")});
    space->layout()->addWidget(unit_);
    Controls()->addStretch();
    QObject::connect(rows_, &QSlider::valueChanged, this, [this] { GridChanged(); });
    QObject::connect(columns_, &QSlider::valueChanged, this, [this] { GridChanged(); });
    QObject::connect(vertical_, &QDoubleSpinBox::valueChanged, this,
                     [this] { TakeLength(vertical_, Settings()->verticalSpace); });
    QObject::connect(horizontal_, &QDoubleSpinBox::valueChanged, this,
                     [this] { TakeLength(horizontal_, Settings()->horizontalSpace); });
    QObject::connect(printerMargins_, &QCheckBox::clicked, this, [this](bool on) {
        Settings()->usePrinterMargins = on ? 1 : 0;
        if (on) {
            SheetWizard()->ApplyPrinterMargins();
            SheetPreview()->Relayout();
        }
        ShowMargins();
    });
    QObject::connect(unit_, &QComboBox::activated, this, [this](int index) { UnitChanged(index); });
}

void CCSPageOne::Fill()
{
    ContactSheetSettings* s = Settings();
    rows_->setValue(s->rows);
    columns_->setValue(s->columns);
    const int unit = DisplayUnit();
    const double limit = RealToShown(LayoutArea(*s, SheetPreview()->GetPage()->GetPageDim().GetRealWidth(),
                                                SheetPreview()->GetPage()->GetPageDim().GetRealHeight())
                                             .width /
                                         s->columns,
                                     unit);
    for (QDoubleSpinBox* edit : {vertical_, horizontal_})
        edit->setRange(0, std::max(0.0, limit));
    vertical_->setValue(RealToShown(s->verticalSpace, unit));
    horizontal_->setValue(RealToShown(s->horizontalSpace, unit));
    printerMargins_->setChecked(s->usePrinterMargins);
    ShowMargins();
    unit_->setCurrentIndex(unit - 1);
    rowsLabel_->setText(QString::number(s->rows));
    columnsLabel_->setText(QString::number(s->columns));
}

BOOL CCSPageOne::OnSetActive()
{
    if (!filled_) {
        Fill();
        filled_ = true;
    }
    return CCSWPageTemplate::OnSetActive();
}

void CCSPageOne::ShowMargins()
{
    const bool wasFilled = filled_;
    filled_ = false;
    const ContactSheetSettings* s = Settings();
    const CPageDim& size = SheetPreview()->GetPage()->GetPageDim();
    const int unit = DisplayUnit();
    const double real[4] = {s->margins.GetRealTop(), s->margins.GetRealBottom(), s->margins.GetRealLeft(),
                            s->margins.GetRealRight()};
    for (int side = 0; side < 4; ++side) {
        const double half = (side < 2 ? size.GetRealHeight() : size.GetRealWidth()) / 2;
        margins_[side]->setRange(0, RealToShown(half, unit));
        margins_[side]->setValue(RealToShown(real[side], unit));
        // The printer decides the margins while its box is checked.
        margins_[side]->setEnabled(!s->usePrinterMargins);
    }
    filled_ = wasFilled;
}

void CCSPageOne::TakeMargin(int side)
{
    if (!filled_)
        return;
    CMarginDim& m = Settings()->margins;
    const double stored[4] = {m.GetRealTop(), m.GetRealBottom(), m.GetRealLeft(), m.GetRealRight()};
    const double real = ShownToReal(margins_[side]->value(), DisplayUnit());
    if (std::fabs(real - stored[side]) < kLengthTolerance)
        return;
    switch (side) {
    case 0:
        m.SetRealTop(real);
        break;
    case 1:
        m.SetRealBottom(real);
        break;
    case 2:
        m.SetRealLeft(real);
        break;
    default:
        m.SetRealRight(real);
        break;
    }
    SheetPreview()->GetPage()->SetMargins(m);
    SheetPreview()->Relayout();
}

void CCSPageOne::GridChanged()
{
    if (!filled_)
        return;
    ContactSheetSettings* s = Settings();
    s->rows = rows_->value();
    s->columns = columns_->value();
    s->RecomputePerPage();
    rowsLabel_->setText(QString::number(s->rows));
    columnsLabel_->setText(QString::number(s->columns));
    SheetPreview()->Paginate();
    UpdatePageLabel();
}

void CCSPageOne::TakeLength(QDoubleSpinBox* edit, double& stored)
{
    if (!filled_)
        return;
    const double real = ShownToReal(edit->value(), DisplayUnit());
    if (std::fabs(real - stored) < kLengthTolerance)
        return;
    stored = real;
    SheetPreview()->Relayout();
}

void CCSPageOne::UnitChanged(int index)
{
    const int before = DisplayUnit();
    const int metric = index == 1 ? 1 : 0;
    if (metric == Settings()->metric)
        return;
    Settings()->metric = metric;
    const int after = DisplayUnit();
    Settings()->margins.SetUnitType(after);
    // The lengths are shown again in the new unit; the stored real lengths stay as they are.
    filled_ = false;
    for (QDoubleSpinBox* edit : {vertical_, horizontal_}) {
        const double shown = edit->value() * GetUnitConversion(before) / GetUnitConversion(after);
        edit->setMaximum(edit->maximum() * GetUnitConversion(before) / GetUnitConversion(after));
        edit->setValue(shown);
    }
    filled_ = true;
    ShowMargins();
}

// ---- Page two: bands and texts -------------------------------------------------------------

CCSPageTwo::CCSPageTwo() : CCSWPageTemplate("頁首、頁尾與標題", PSWIZB_BACK | PSWIZB_FINISH)
{
    SetHeader("頁首、頁尾與標題", "加入頁首、頁尾和每張相片下的標題。");
    const struct {
        const char* name;
        int box, text, height;
        int ContactSheetSettings::*flag;
        double ContactSheetSettings::*size;
    } bands[3] = {
        {"頁首", IDC_HEADER, IDC_HEADER_TEXT, IDC_HEADER_HEIGHT, &ContactSheetSettings::header,
         &ContactSheetSettings::headerHeight},
        {"頁尾", IDC_FOOTER, IDC_FOOTER_TEXT, IDC_FOOTER_HEIGHT, &ContactSheetSettings::footer,
         &ContactSheetSettings::footerHeight},
        {"標題", IDC_CAPTION, IDC_CAPTION_TEXT, IDC_CAPTION_HEIGHT, &ContactSheetSettings::caption,
         &ContactSheetSettings::captionHeight},
    };
    for (int i = 0; i < 3; ++i) {
        QGroupBox* group = Group(Controls(), bands[i].name, this);
        auto* box = new QCheckBox(QString::fromUtf8(bands[i].name), group);
        SetDlgCtrlID(box, bands[i].box);
        group->layout()->addWidget(box);
        AddButton(static_cast<QBoxLayout*>(group->layout()), bands[i].text, QStringLiteral("文字..."));
        bands_[i] = {box, LengthEdit(group, bands[i].height), bands[i].flag, bands[i].size};
        QObject::connect(box, &QCheckBox::clicked, this, [this, i](bool on) {
            Settings()->*bands_[i].flag = on ? 1 : 0;
            SheetPreview()->Relayout();
        });
        QObject::connect(bands_[i].height, &QDoubleSpinBox::valueChanged, this, [this, i] {
            if (!filled_)
                return;
            const double real = ShownToReal(bands_[i].height->value(), DisplayUnit());
            double& stored = Settings()->*bands_[i].size;
            if (std::fabs(real - stored) < kLengthTolerance)
                return;
            stored = real;
            SheetPreview()->Relayout();
        });
    }
    AddButton(Controls(), IDC_FRAME_STYLE, QStringLiteral("畫框樣式..."));
    Controls()->addStretch();
}

BOOL CCSPageTwo::OnSetActive()
{
    ContactSheetSettings* s = Settings();
    filled_ = false;
    const CPageDim& size = SheetPreview()->GetPage()->GetPageDim();
    const double areaHeight = LayoutArea(*s, size.GetRealWidth(), size.GetRealHeight()).height;
    const int unit = DisplayUnit();
    for (int i = 0; i < 3; ++i) {
        const double limit = i == 2 ? areaHeight / 3 / s->rows : areaHeight / 3;
        bands_[i].height->setRange(0, RealToShown(std::max(0.0, limit), unit));
        bands_[i].height->setValue(RealToShown(s->*bands_[i].size, unit));
        bands_[i].box->setChecked(s->*bands_[i].flag);
    }
    filled_ = true;
    return CCSWPageTemplate::OnSetActive();
}

bool CCSPageTwo::OnCommand(UINT id)
{
    if (id == IDC_FRAME_STYLE) {
        EditFrameStyle();
        return true;
    }
    const int texts[3] = {IDC_HEADER_TEXT, IDC_FOOTER_TEXT, IDC_CAPTION_TEXT};
    for (int i = 0; i < 3; ++i) {
        if (static_cast<int>(id) == texts[i]) {
            EditText(i);
            return true;
        }
    }
    return CCSWPageTemplate::OnCommand(id);
}

void CCSPageTwo::EditText(int band)
{
    if (!(Settings()->*bands_[band].flag)) {
        bands_[band].box->setChecked(true);
        Settings()->*bands_[band].flag = 1;
        SheetPreview()->Relayout();
    }
    const ContactSheetTemplates& t = SheetWizard()->GetTemplates();
    CTool* tool = band == 0 ? t.header : band == 1 ? t.footer : t.caption;
    if (tool)
        GeneratorTextEntry(tool, band == 2 ? 1 : 0, this);
    SheetPreview()->Relayout();
}

void CCSPageTwo::EditFrameStyle()
{
    // The style is edited on a thumbnail of the preview by the picture tool's own dialog; the
    // style template takes it from there, and every thumbnail from the template.
    CTool* imageStyle = SheetWizard()->GetTemplates().imageStyle;
    CPage* page = SheetPreview()->GetPage();
    CTool* thumbnail = nullptr;
    for (int i = 0; page && !thumbnail && i < page->GetNumTools(); ++i)
        if (CTool* tool = page->GetToolAt(i); tool && tool->GetData("Image"))
            thumbnail = tool;
    if (!imageStyle || !thumbnail)
        return;
    int show = 1;
    thumbnail->DoCommand(0, &show);
    imageStyle->SetData("Image_Apply_Style", thumbnail);
    TakeFrameStyle(*imageStyle, *Settings());
    SheetPreview()->Relayout();
}

BOOL CCSPageTwo::OnWizardFinish()
{
    SheetWizard()->SaveTexts();
    return CCSWPageTemplate::OnWizardFinish();
}

