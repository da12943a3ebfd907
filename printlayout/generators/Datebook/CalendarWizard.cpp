#include "printlayout/generators/Datebook/CalendarWizard.h"

#include "printlayout/engine/Page.h"
#include "printlayout/engine/Persist.h"
#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/generators/Datebook/CalendarPreview.h"
#include "printlayout/generators/Datebook/ModFontDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The layouts in the list's order with their style numbers.
const struct {
    const char* name;
    int style;
} kLayouts[] = {
    {"經典", 0},
    {"經典加圖片", 1},
    {"經典加圖片和文字", 2},
    {"經典配背景圖片", 3},
    {"三個月", 4},
    {"三個月加圖片", 5},
    {"三個月加圖片和文字", 6},
    {"四個月", 7},
    {"四個月加圖片", 8},
    {"四個月加圖片和文字", 9},
    {"六個月", 10},
    {"六個月加圖片", 11},
    {"六個月加圖片和文字", 12},
    {"十二個月", 13},
    {"十二個月加圖片", 14},
    {"十二個月加圖片和文字", 15},
};

// A spin whose typed number outside the range becomes the nearest end, while its arrows wrap.
class RangeSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& text, int&) const override
    {
        if (text.isEmpty())
            return QValidator::Intermediate;
        bool number = false;
        text.toInt(&number);
        return number ? QValidator::Acceptable : QValidator::Invalid;
    }
    int valueFromText(const QString& text) const override { return std::clamp(text.toInt(), minimum(), maximum()); }
};

QGroupBox* Group(QVBoxLayout* controls, const char* title, QWidget* page)
{
    auto* box = new QGroupBox(QString::fromUtf8(title), page);
    new QVBoxLayout(box);
    controls->addWidget(box);
    return box;
}

// The colour chooser's sixteen custom colours, shared with the template designer.
const char kDesignerKey[] = "Software\\Qor Systems\\Tessaline\\31\\Template Designer";

void LoadCustomColors()
{
    const CPersist key(kDesignerKey);
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        const auto c = static_cast<std::uint32_t>(key.GetInt(("CustomColor" + std::to_string(i)).c_str(), 0));
        QColorDialog::setCustomColor(i, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
}

void SaveCustomColors()
{
    const CPersist key(kDesignerKey);
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        const QColor c = QColorDialog::customColor(i);
        key.SetInt(("CustomColor" + std::to_string(i)).c_str(), c.red() | c.green() << 8 | c.blue() << 16);
    }
}

CalendarSettings* SettingsOf(PropertySheet* sheet)
{
    return static_cast<CCalendarWizard*>(sheet)->GetSettings();
}

CalendarPreviewWnd* PreviewOf(PropertySheet* sheet)
{
    return static_cast<CCalendarWizard*>(sheet)->GetCalendarPreview();
}

} // namespace

std::vector<QString> MonthListEntries(unsigned style)
{
    const bool names = style == 0 || (style & 0x02000000u);
    const QLocale locale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    std::vector<QString> entries;
    for (int m = 1; m <= 12; ++m)
        entries.push_back(names ? locale.standaloneMonthName(m, QLocale::LongFormat) : QString::number(m));
    return entries;
}

// ---- The sheet -----------------------------------------------------------------------------

CCalendarWizard::CCalendarWizard(CalendarSettings* settings, CLayoutDoc* document)
    : CWizardTemplate("月曆精靈", document, &settings->pageStyle, &settings->portrait), settings_(settings),
      calendarPreview_(new CalendarPreviewWnd(settings))
{
    SetPreview(calendarPreview_);
    AddPage(new CCWPageOne);
    AddPage(new CCWPageTwo);
    AddPage(new CCWPageThree);
    resize(760, 520);
}

CPage* CCalendarWizard::CreatePendingPage()
{
    // A document of pages decides the paper and orientation, whatever was saved.
    DocumentPaper(GetDocument(), settings_->pageStyle, settings_->portrait);
    CPage* page = calendarPreview_->CreatePage();
    if (!page)
        return nullptr;
    calendarPreview_->resize(420, 420);
    calendarPreview_->BuildPage();
    calendarPreview_->FitToWindow();
    return page;
}

// ---- Page one ------------------------------------------------------------------------------

CCWPageOne::CCWPageOne() : CWizardPage("紙張與版面", PSWIZB_NEXT)
{
    SetHeader("紙張與版面", "選擇紙張大小、方向和月曆的版面。");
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
    QGroupBox* layout = Group(Controls(), "版面", this);
    layouts_ = new QListWidget(layout);
    SetDlgCtrlID(layouts_, IDC_LAYOUT);
    layout->layout()->addWidget(layouts_);
    for (const auto& entry : kLayouts) {
        auto* item = new QListWidgetItem(QString::fromUtf8(entry.name), layouts_);
        item->setData(Qt::UserRole, entry.style);
    }
    QObject::connect(paper_, &QComboBox::activated, this, [this](int index) {
        SettingsOf(Sheet())->pageStyle = index;
        PreviewOf(Sheet())->ApplyPageStyle();
    });
    QObject::connect(portrait_, &QRadioButton::clicked, this, [this] { SetPortrait(1); });
    QObject::connect(landscape_, &QRadioButton::clicked, this, [this] { SetPortrait(0); });
    QObject::connect(layouts_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filled_ || row < 0)
            return;
        SettingsOf(Sheet())->calStyle = layouts_->item(row)->data(Qt::UserRole).toInt();
        PreviewOf(Sheet())->BuildPage();
        PreviewOf(Sheet())->FitToWindow();
    });
}

void CCWPageOne::Fill()
{
    CalendarSettings* settings = SettingsOf(Sheet());
    for (const std::string& name : PaperStyleNames())
        paper_->addItem(QString::fromStdString(name));
    paper_->setCurrentIndex(settings->pageStyle);
    for (int row = 0; row < layouts_->count(); ++row)
        if (layouts_->item(row)->data(Qt::UserRole).toInt() == settings->calStyle)
            layouts_->setCurrentRow(row);
    (settings->portrait ? portrait_ : landscape_)->setChecked(true);
    filled_ = true;
}

BOOL CCWPageOne::OnSetActive()
{
    if (!filled_)
        Fill();
    return CWizardPage::OnSetActive();
}

void CCWPageOne::SetPortrait(int portrait)
{
    CalendarSettings* settings = SettingsOf(Sheet());
    if (settings->portrait == portrait)
        return;
    settings->portrait = portrait;
    PreviewOf(Sheet())->SwapOrientation();
}

// ---- Page two ------------------------------------------------------------------------------

CCWPageTwo::CCWPageTwo() : CWizardPage("期間", PSWIZB_BACK | PSWIZB_NEXT)
{
    SetHeader("期間", "選擇第一個月、年份、月數和每週的第一天。");
    QGroupBox* period = Group(Controls(), "期間", this);
    auto add = [period](const char* label, QWidget* control, int id) {
        SetDlgCtrlID(control, id);
        period->layout()->addWidget(new QLabel(QString::fromUtf8(label), period));
        period->layout()->addWidget(control);
    };
    month_ = new QComboBox(period);
    year_ = new RangeSpin(period);
    months_ = new RangeSpin(period);
    firstDay_ = new QComboBox(period);
    add("月份:", month_, IDC_MONTH);
    add("年份:", year_, IDC_YEAR);
    add("月數:", months_, IDC_MONTHS);
    add("每週的第一天:", firstDay_, IDC_FIRST_DAY);
    year_->setRange(kFirstYear, kLastYear);
    year_->setWrapping(true);
    months_->setRange(1, CalendarSettings::kMaxMonths);
    months_->setWrapping(true);
    QObject::connect(month_, &QComboBox::activated, this, [this](int index) {
        SettingsOf(Sheet())->startMonth = index + 1;
        PreviewOf(Sheet())->RenumberMonths();
    });
    QObject::connect(year_, &QSpinBox::valueChanged, this, [this](int year) {
        if (!filled_)
            return;
        SettingsOf(Sheet())->startYear = year;
        PreviewOf(Sheet())->RenumberMonths();
    });
    QObject::connect(months_, &QSpinBox::valueChanged, this, [this](int months) {
        if (filled_)
            SettingsOf(Sheet())->numMonths = months;
    });
    QObject::connect(firstDay_, &QComboBox::activated, this, [this](int index) {
        CalendarSettings* settings = SettingsOf(Sheet());
        settings->firstDayOfWeek = index + 1;
        CPage* page = PreviewOf(Sheet())->GetPage();
        for (int i = 0; page && i < page->GetNumTools(); ++i)
            page->GetToolAt(i)->SetData("FirstDay", &settings->firstDayOfWeek);
        PreviewOf(Sheet())->viewport()->update();
    });
}

void CCWPageTwo::Fill()
{
    CalendarSettings* settings = SettingsOf(Sheet());
    const CPersist key(CalendarKey());
    for (const QString& entry : MonthListEntries(static_cast<unsigned>(key.GetInt("Calendar Style", 0))))
        month_->addItem(entry);
    const QLocale locale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    for (int day = 0; day < 7; ++day)
        firstDay_->addItem(locale.standaloneDayName(day == 0 ? 7 : day, QLocale::LongFormat));
    firstDay_->setCurrentIndex(settings->firstDayOfWeek - 1);
    month_->setCurrentIndex(settings->startMonth - 1);
    year_->setValue(settings->startYear);
    months_->setValue(settings->numMonths);
    filled_ = true;
}

BOOL CCWPageTwo::OnSetActive()
{
    if (!filled_)
        Fill();
    return CWizardPage::OnSetActive();
}

// ---- Page three ----------------------------------------------------------------------------

CCWPageThree::CCWPageThree() : CWizardPage("特殊日子", PSWIZB_BACK | PSWIZB_FINISH)
{
    SetHeader("特殊日子", "選擇以特殊顏色顯示的星期。");
    QGroupBox* days = Group(Controls(), "特殊日子", this);
    const QLocale locale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    for (int day = 0; day < 7; ++day) {
        days_[day] = new QCheckBox(locale.standaloneDayName(day == 0 ? 7 : day, QLocale::LongFormat), days);
        SetDlgCtrlID(days_[day], IDC_SUNDAY + day);
        days->layout()->addWidget(days_[day]);
        QObject::connect(days_[day], &QCheckBox::clicked, this, [this, day](bool on) {
            CalendarSettings* settings = SettingsOf(Sheet());
            settings->specialDays = on ? settings->specialDays | (1 << day) : settings->specialDays & ~(1 << day);
            GiveAllTools("SpecDay", &settings->specialDays);
        });
    }
    AddButton(static_cast<QBoxLayout*>(days->layout()), IDC_COLOR, QStringLiteral("顏色..."));
    QGroupBox* fonts = Group(Controls(), "字型", this);
    auto* fontButtons = static_cast<QBoxLayout*>(fonts->layout());
    AddButton(fontButtons, IDC_BANNER_FONT, QStringLiteral("月份標題..."));
    AddButton(fontButtons, IDC_WEEKDAY_FONT, QStringLiteral("星期..."));
    AddButton(fontButtons, IDC_DATE_FONT, QStringLiteral("日期..."));
}

BOOL CCWPageThree::OnSetActive()
{
    if (!filled_) {
        const int mask = SettingsOf(Sheet())->specialDays;
        for (int day = 0; day < 7; ++day)
            days_[day]->setChecked(mask & (1 << day));
        filled_ = true;
    }
    return CWizardPage::OnSetActive();
}

bool CCWPageThree::OnCommand(UINT id)
{
    switch (id) {
    case IDC_BANNER_FONT:
        CalendarFontChoice("BannerTextObject");
        return true;
    case IDC_WEEKDAY_FONT:
        CalendarFontChoice("WeekDayTextObject");
        return true;
    case IDC_DATE_FONT:
        CalendarFontChoice("DateTextObject");
        return true;
    default:
        break;
    }
    if (id != IDC_COLOR)
        return CWizardPage::OnCommand(id);
    CalendarSettings* settings = SettingsOf(Sheet());
    const std::uint32_t c = settings->specialDayColor;
    LoadCustomColors();
    const QColor chosen = QColorDialog::getColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), this);
    if (chosen.isValid()) {
        SaveCustomColors();
        settings->specialDayColor = static_cast<std::uint32_t>(chosen.red()) |
                                    static_cast<std::uint32_t>(chosen.green()) << 8 |
                                    static_cast<std::uint32_t>(chosen.blue()) << 16;
        GiveAllTools("SpecDayColor", &settings->specialDayColor);
    }
    return true;
}

void CCWPageThree::GiveAllTools(const char* name, void* value)
{
    CPage* page = PreviewOf(Sheet())->GetPage();
    for (int i = 0; page && i < page->GetNumTools(); ++i)
        page->GetToolAt(i)->SetData(name, value);
    PreviewOf(Sheet())->viewport()->update();
}

namespace {

// The calendar text of that name; null for a tool that is no calendar (other tools may hold
// named data of any size under the same name).
CTextObject* CalendarText(CTool* tool, const char* name)
{
    int size = 0;
    void* data = tool->GetData(name, &size);
    return data && size == static_cast<int>(sizeof(CTextObject)) ? static_cast<CTextObject*>(data) : nullptr;
}

} // namespace

void CCWPageThree::CalendarFontChoice(const char* name)
{
    CPage* page = PreviewOf(Sheet())->GetPage();
    int first = 0;
    CTextObject* record = nullptr;
    for (; page && first < page->GetNumTools(); ++first)
        if ((record = CalendarText(page->GetToolAt(first), name)))
            break;
    if (!record || !CalendarFontDialog(*record, applyFontToAll_, this))
        return;
    CTool* chosen = page->GetToolAt(first);
    if (applyFontToAll_) {
        int all = 1;
        chosen->SetData("ApplyFontToAll", &all);
    }
    // Every calendar after the first takes the same look.
    for (int i = first + 1; i < page->GetNumTools(); ++i)
        if (CalendarText(page->GetToolAt(i), name))
            page->GetToolAt(i)->SetData(name, record);
    PreviewOf(Sheet())->viewport()->update();
}
