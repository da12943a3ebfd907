// The slide-show dialog's basic, advanced and text pages.

#include "slideshow/SlideShowDlg.h"

#include "controls/Buttons.h"
#include "core/OptionsViewer.h"
#include "core/ProgramHelp.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/base/Random.h"
#include "plugins/host/Image.h"
#include "slideshow/SlideShow.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <tuple>
#include <utility>

namespace {

// The delay's range in seconds.
constexpr int kMaxDelay = 2000000;
// The preview: its delay, steps and the margin inside its group.
constexpr DWORD kPreviewDelayMs = 2000;
constexpr int kPreviewSteps = 10;
constexpr int kPreviewMargin = 20;
constexpr int kTransitionColumnWidth = 170;

constexpr ControlHelpTopic kBasicTopics[] = {
    {IDC_SS_TRANSITIONS, 6101}, {IDC_SS_PREVIEW_SHOW, 6102}, {IDC_SS_BACKGROUND, 6103}, {IDC_SS_DELAY, 6104}};
constexpr ControlHelpTopic kBasicSaverTopics[] = {
    {IDC_SS_TRANSITIONS, 7101}, {IDC_SS_PREVIEW_SHOW, 7102}, {IDC_SS_BACKGROUND, 7103}, {IDC_SS_DELAY, 7104}};
constexpr ControlHelpTopic kAdvancedTopics[] = {
    {IDC_SS_QUALITY, 6201},       {IDC_SS_PLAY_AUDIO, 6202}, {IDC_SS_AUTO_HIDE, 6203}, {IDC_SS_STRETCH_IMAGES, 6204},
    {IDC_SS_STRETCH_VIDEO, 6205}, {IDC_SS_REPEAT, 6206},     {IDC_SS_FORWARD, 6207},   {IDC_SS_REVERSE, 6207},
    {IDC_SS_RANDOM, 6207}};
constexpr ControlHelpTopic kAdvancedSaverTopics[] = {
    {IDC_SS_QUALITY, 7111}, {IDC_SS_PLAY_AUDIO, 7112}, {IDC_SS_STRETCH_IMAGES, 7113}, {IDC_SS_REPEAT, 7114},
    {IDC_SS_FORWARD, 7115}, {IDC_SS_REVERSE, 7115},    {IDC_SS_RANDOM, 7115}};

struct SideControls {
    int show, align, useBackground, colour, text, font, tag;
};
constexpr SideControls kHeader = {IDC_SS_SHOW_HEADER, IDC_SS_HEADER_ALIGN, IDC_SS_HEADER_USE_BG, IDC_SS_HEADER_BG,
                                  IDC_SS_HEADER_TEXT, IDC_SS_HEADER_FONT,   IDC_SS_HEADER_TAG};
constexpr SideControls kFooter = {IDC_SS_SHOW_FOOTER, IDC_SS_FOOTER_ALIGN, IDC_SS_FOOTER_USE_BG, IDC_SS_FOOTER_BG,
                                  IDC_SS_FOOTER_TEXT, IDC_SS_FOOTER_FONT,   IDC_SS_FOOTER_TAG};

constexpr ControlHelpTopic kTextTopics[] = {
    {IDC_SS_SHOW_HEADER, 6301}, {IDC_SS_SHOW_FOOTER, 6302}, {IDC_SS_HEADER_ALIGN, 6303}, {IDC_SS_FOOTER_ALIGN, 6303},
    {IDC_SS_HEADER_BG, 6304},   {IDC_SS_FOOTER_BG, 6304},   {IDC_SS_HEADER_TEXT, 6305},  {IDC_SS_FOOTER_TEXT, 6305},
    {IDC_SS_HEADER_FONT, 6306}, {IDC_SS_FOOTER_FONT, 6306}, {IDC_SS_HEADER_TAG, 6307},   {IDC_SS_FOOTER_TAG, 6307}};
// The screen saver's topics are the same controls' in 7121-7127.
constexpr int kTextSaverTopicShift = 7121 - 6301;

int Checked(QWidget* controls, int id)
{
    return IsDlgButtonChecked(controls, id) == BST_CHECKED ? 1 : 0;
}

CColorBtn* MakeColourButton(QWidget* controls, int id)
{
    auto* button = new CColorBtn;
    if (!button->SubclassDlgItem(id, controls)) {
        delete button;
        return nullptr;
    }
    return button;
}

} // namespace

// ---- Basic ------------------------------------------------------------------------------------

// A sample picture of the preview, decoded from the program's bytes as "image.jpg".
class CSlideShowBasicPage::SamplePicture : public CImageSrc {
public:
    SamplePicture(PlugInManager& manager, UINT id) : bytes_(SampleSlidePicture(id))
    {
        if (!bytes_.empty())
            image_ = Image::ImageFromMemory(manager, "image.jpg", bytes_.data(), bytes_.size());
    }
    Image* GetImage() override { return image_.get(); }

private:
    std::vector<unsigned char> bytes_;
    std::unique_ptr<Image> image_;
};

CSlideShowBasicPage::CSlideShowBasicPage(PlugInManager& manager)
    : SlideShowPage(IDD_SLIDESHOW_BASIC), manager_(manager)
{
    colourButton_ = MakeColourButton(Controls(), IDC_SS_BACKGROUND);
    if (colourButton_)
        QObject::connect(colourButton_, &QPushButton::clicked, colourButton_,
                         [this] { OnControl(IDC_SS_BACKGROUND, BN_CLICKED); });
    // The spin's arrows step the delay; up adds a second.
    auto* spin = new QScrollBar(Qt::Vertical);
    spin->setRange(0, kMaxDelay);
    spin->setInvertedAppearance(true);
    spin->setInvertedControls(false);
    if (ReplaceDlgItem(Controls(), IDC_SS_DELAY_SPIN, spin)) {
        QObject::connect(spin, &QScrollBar::valueChanged, spin, [this](int value) {
            if (GetDlgItemText(Controls(), IDC_SS_DELAY) != std::to_string(value))
                SetDlgItemText(Controls(), IDC_SS_DELAY, std::to_string(value).c_str());
        });
    } else {
        delete spin;
    }
}

CSlideShowBasicPage::~CSlideShowBasicPage()
{
    preview_.reset();
}

void CSlideShowBasicPage::LoadOptions(const CSlideShowOptions& options)
{
    std::vector<UINT> stored;
    options.GetTransitions(&stored);
    transitions_.assign(stored.begin(), stored.end());
    background_ = options.bgColor;
    delay_ = std::clamp(options.delay, 0, kMaxDelay);
    autoAdvance_ = options.autoAdvance;
}

void CSlideShowBasicPage::SaveOptions(CSlideShowOptions* options)
{
    options->SetTransitions(std::vector<UINT>(transitions_.begin(), transitions_.end()));
    options->bgColor = background_;
    options->delay = delay_;
    options->autoAdvance = autoAdvance_;
}

QTreeWidget* CSlideShowBasicPage::TransitionList() const
{
    return qobject_cast<QTreeWidget*>(Item(IDC_SS_TRANSITIONS));
}

void CSlideShowBasicPage::OnInitPage()
{
    initialising_ = true;
    if (screenSaver_) {
        autoAdvance_ = 1;
        if (QWidget* box = Item(IDC_SS_AUTO_ADVANCE))
            box->hide();
        if (QWidget* label = Item(IDC_SS_DELAY_LABEL))
            label->show();
    }
    CreatePreview();
    if (QTreeWidget* list = TransitionList()) {
        list->setColumnCount(1);
        list->setHeaderHidden(true);
        list->setRootIsDecorated(false);
        list->setColumnWidth(0, kTransitionColumnWidth);
        std::vector<std::string> names;
        CSlideShow().GetTransitionNames(&names);
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            auto* item = new QTreeWidgetItem(list, QStringList(QString::fromUtf8(names[i].c_str())));
            item->setData(0, Qt::UserRole, i);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            const bool on = std::find(transitions_.begin(), transitions_.end(), i) != transitions_.end();
            item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        }
        QObject::connect(list, &QTreeWidget::itemChanged, list, [this](QTreeWidgetItem*, int) {
            if (!initialising_)
                OnTransitionsChanged();
        });
    }
    DoDataExchange(false);
    EnableDelay();
    UpdateTransitionButtons();
    initialising_ = false;
}

void CSlideShowBasicPage::CreatePreview()
{
    QWidget* group = Item(IDC_SS_PREVIEW);
    for (std::size_t i = 0; i < samples_.size(); ++i)
        samples_[i] = std::make_unique<SamplePicture>(manager_, IDR_SAMPLE_PICTURE_1 + static_cast<UINT>(i));
    preview_ = std::make_unique<CSlideShow>();
    preview_->SetTransitionSteps(kPreviewSteps);
    preview_->SetDelay(kPreviewDelayMs);
    preview_->SetShowPlayBar(0);
    previewSlides_.clear();
    for (auto& sample : samples_) {
        auto slide = std::make_unique<CSlideItem>(sample.get());
        slide->SetBackgroundColour(background_);
        previewSlides_.push_back(slide.get());
        preview_->AddSlide(std::move(slide));
    }
    UpdatePreviewTransitions();
    if (!group) {
        preview_.reset();
        return;
    }
    const QRect area = group->geometry().adjusted(kPreviewMargin, kPreviewMargin, -kPreviewMargin, -kPreviewMargin);
    const RECT rect{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    // A preview that cannot be made leaves the area empty.
    if (!preview_->CreatePreview(Controls(), rect, IDC_SS_PREVIEW_SHOW, true)) {
        preview_.reset();
        previewSlides_.clear();
        return;
    }
    preview_->GetWindow()->show();
}

void CSlideShowBasicPage::UpdatePreviewTransitions()
{
    if (previewSlides_.size() != 2)
        return;
    if (transitions_.empty()) {
        for (CSlideItem* slide : previewSlides_)
            slide->SetTransition(-1);
        return;
    }
    if (transitions_.size() == 1) {
        previewSlides_[0]->SetTransitions(transitions_, 0);
        previewSlides_[1]->SetTransitions(transitions_, 1);
        return;
    }
    CrtRandom random(SlideShowSeed());
    const int count = static_cast<int>(transitions_.size());
    for (CSlideItem* slide : previewSlides_)
        slide->SetTransitions(transitions_, random.rand() % count);
}

void CSlideShowBasicPage::OnTransitionsChanged()
{
    transitions_.clear();
    if (QTreeWidget* list = TransitionList())
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
                transitions_.push_back(list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    UpdatePreviewTransitions();
    UpdateTransitionButtons();
}

void CSlideShowBasicPage::UpdateTransitionButtons()
{
    QTreeWidget* list = TransitionList();
    const int total = list ? list->topLevelItemCount() : 0;
    EnableDlgItem(Controls(), IDC_SS_CLEAR_ALL, !transitions_.empty());
    EnableDlgItem(Controls(), IDC_SS_SELECT_ALL, static_cast<int>(transitions_.size()) < total);
}

void CSlideShowBasicPage::EnableDelay()
{
    const bool on = screenSaver_ || Checked(Controls(), IDC_SS_AUTO_ADVANCE);
    EnableDlgItem(Controls(), IDC_SS_DELAY, on);
    EnableDlgItem(Controls(), IDC_SS_DELAY_SPIN, on);
}

void CSlideShowBasicPage::ClampDelay()
{
    const std::string text = GetDlgItemText(Controls(), IDC_SS_DELAY);
    if (text.empty())
        return;
    const long long value = std::atoll(text.c_str());
    const long long clamped = std::clamp<long long>(value, 0, kMaxDelay);
    if (clamped != value || text.size() > 7)
        SetDlgItemText(Controls(), IDC_SS_DELAY, std::to_string(clamped).c_str());
    if (auto* spin = qobject_cast<QScrollBar*>(Item(IDC_SS_DELAY_SPIN))) {
        const QSignalBlocker quiet(spin);
        spin->setValue(static_cast<int>(clamped));
    }
}

void CSlideShowBasicPage::OnControl(int id, WORD code)
{
    switch (id) {
    case IDC_SS_SELECT_ALL:
    case IDC_SS_CLEAR_ALL:
        if (QTreeWidget* list = TransitionList()) {
            initialising_ = true;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                list->topLevelItem(i)->setCheckState(0, id == IDC_SS_SELECT_ALL ? Qt::Checked : Qt::Unchecked);
            initialising_ = false;
            OnTransitionsChanged();
        }
        break;
    case IDC_SS_BACKGROUND:
        if (colourButton_) {
            background_ = colourButton_->GetColor();
            for (CSlideItem* slide : previewSlides_)
                slide->SetBackgroundColour(background_);
        }
        break;
    case IDC_SS_AUTO_ADVANCE:
        EnableDelay();
        break;
    case IDC_SS_DELAY:
        if (code == EN_CHANGE)
            ClampDelay();
        break;
    default:
        break;
    }
}

void CSlideShowBasicPage::DoDataExchange(bool save)
{
    if (save) {
        if (colourButton_)
            background_ = colourButton_->GetColor();
        autoAdvance_ = screenSaver_ ? 1 : Checked(Controls(), IDC_SS_AUTO_ADVANCE);
        const std::string text = GetDlgItemText(Controls(), IDC_SS_DELAY);
        if (!text.empty())
            delay_ = static_cast<int>(std::clamp<long long>(std::atoll(text.c_str()), 0, kMaxDelay));
        return;
    }
    if (colourButton_)
        colourButton_->SetColor(background_);
    CheckButton(Controls(), IDC_SS_AUTO_ADVANCE, autoAdvance_);
    SetDlgItemText(Controls(), IDC_SS_DELAY, std::to_string(delay_).c_str());
}

bool CSlideShowBasicPage::IsDelayMissing() const
{
    const QWidget* edit = Item(IDC_SS_DELAY);
    return edit && edit->isEnabled() && GetDlgItemText(Controls(), IDC_SS_DELAY).empty();
}

void CSlideShowBasicPage::FocusDelay()
{
    if (auto* edit = qobject_cast<QLineEdit*>(Item(IDC_SS_DELAY))) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

COLORREF CSlideShowBasicPage::GetBackgroundColour()
{
    UpdateData(true);
    return background_;
}

int CSlideShowBasicPage::GetAutoAdvance()
{
    UpdateData(true);
    return autoAdvance_;
}

int CSlideShowBasicPage::GetDelay()
{
    UpdateData(true);
    return delay_;
}

std::vector<int> CSlideShowBasicPage::GetTransitions()
{
    UpdateData(true);
    return transitions_;
}

BOOL CSlideShowBasicPage::OnSetActive()
{
    SlideShowPage::OnSetActive();
    if (preview_)
        preview_->Play(1);
    return TRUE;
}

BOOL CSlideShowBasicPage::OnKillActive()
{
    if (preview_)
        preview_->Stop(1);
    return TRUE;
}

int CSlideShowBasicPage::HelpTopic(const QWidget* control) const
{
    return screenSaver_ ? FindControlHelpTopic(control, kBasicSaverTopics) : FindControlHelpTopic(control, kBasicTopics);
}

// ---- Advanced ---------------------------------------------------------------------------------

CSlideShowAdvancedPage::CSlideShowAdvancedPage()
    : SlideShowPage(IDD_SLIDESHOW_ADVANCED)
{
}

void CSlideShowAdvancedPage::LoadOptions(const CSlideShowOptions& options)
{
    quality_ = options.cacheSize;
    playAudio_ = options.playExif;
    stretchImages_ = options.stretchImages;
    stretchVideo_ = options.stretchVideo;
    autoHide_ = options.autoHide;
    sequence_ = options.direction;
    repeat_ = options.repeat;
}

void CSlideShowAdvancedPage::SaveOptions(CSlideShowOptions* options)
{
    options->cacheSize = quality_;
    options->playExif = playAudio_;
    options->stretchImages = stretchImages_;
    options->stretchVideo = stretchVideo_;
    options->SetAutoHide(autoHide_);
    options->direction = sequence_;
    options->repeat = repeat_;
}

void CSlideShowAdvancedPage::OnInitPage()
{
    if (auto* slider = qobject_cast<QSlider*>(Item(IDC_SS_QUALITY)))
        slider->setRange(0, qualityMaximum_);
    if (screenSaver_) {
        repeat_ = 1;
        for (int id : {IDC_SS_REPEAT, IDC_SS_AUTO_HIDE, IDC_SS_STRETCH_VIDEO})
            if (QWidget* box = Item(id))
                box->hide();
    }
    DoDataExchange(false);
}

void CSlideShowAdvancedPage::DoDataExchange(bool save)
{
    QWidget* controls = Controls();
    auto* slider = qobject_cast<QSlider*>(Item(IDC_SS_QUALITY));
    if (save) {
        if (slider)
            quality_ = slider->value();
        playAudio_ = Checked(controls, IDC_SS_PLAY_AUDIO);
        stretchImages_ = Checked(controls, IDC_SS_STRETCH_IMAGES);
        stretchVideo_ = Checked(controls, IDC_SS_STRETCH_VIDEO);
        autoHide_ = Checked(controls, IDC_SS_AUTO_HIDE);
        repeat_ = screenSaver_ ? 1 : Checked(controls, IDC_SS_REPEAT);
        return;
    }
    if (slider)
        slider->setValue(quality_);
    CheckButton(controls, IDC_SS_PLAY_AUDIO, playAudio_);
    CheckButton(controls, IDC_SS_STRETCH_IMAGES, stretchImages_);
    CheckButton(controls, IDC_SS_STRETCH_VIDEO, stretchVideo_);
    CheckButton(controls, IDC_SS_AUTO_HIDE, autoHide_);
    CheckButton(controls, IDC_SS_REPEAT, repeat_);
    CheckButton(controls, IDC_SS_FORWARD, sequence_ == 0);
    CheckButton(controls, IDC_SS_REVERSE, sequence_ == 1);
    CheckButton(controls, IDC_SS_RANDOM, sequence_ != 0 && sequence_ != 1);
}

void CSlideShowAdvancedPage::OnControl(int id, WORD code)
{
    if (id == IDC_SS_FORWARD)
        sequence_ = 0;
    else if (id == IDC_SS_REVERSE)
        sequence_ = 1;
    else if (id == IDC_SS_RANDOM)
        sequence_ = 2;
}

int CSlideShowAdvancedPage::GetQuality()
{
    UpdateData(true);
    return quality_;
}
int CSlideShowAdvancedPage::GetStretchImages()
{
    UpdateData(true);
    return stretchImages_;
}
int CSlideShowAdvancedPage::GetStretchVideo()
{
    UpdateData(true);
    return stretchVideo_;
}
int CSlideShowAdvancedPage::GetAutoHide()
{
    UpdateData(true);
    return autoHide_;
}
int CSlideShowAdvancedPage::GetSequence()
{
    UpdateData(true);
    return sequence_;
}
int CSlideShowAdvancedPage::GetRepeat()
{
    UpdateData(true);
    return repeat_;
}
int CSlideShowAdvancedPage::GetPlayAudio()
{
    UpdateData(true);
    return playAudio_;
}

int CSlideShowAdvancedPage::HelpTopic(const QWidget* control) const
{
    return screenSaver_ ? FindControlHelpTopic(control, kAdvancedSaverTopics)
                        : FindControlHelpTopic(control, kAdvancedTopics);
}

// ---- Text -------------------------------------------------------------------------------------

CSlideShowTextPage::CSlideShowTextPage()
    : SlideShowPage(IDD_SLIDESHOW_TEXT)
{
    headerColour_ = MakeColourButton(Controls(), IDC_SS_HEADER_BG);
    footerColour_ = MakeColourButton(Controls(), IDC_SS_FOOTER_BG);
    for (auto [button, control] : {std::pair{headerColour_, int(IDC_SS_HEADER_BG)}, {footerColour_, int(IDC_SS_FOOTER_BG)}})
        if (button)
            QObject::connect(button, &QPushButton::clicked, button, [this, id = control] { OnControl(id, BN_CLICKED); });
    GetDefaultGuiFont(&header_.font);
    GetDefaultGuiFont(&footer_.font);
}

void CSlideShowTextPage::LoadOptions(const CSlideShowOptions& options)
{
    header_ = {options.useHeader, options.headerAlign, options.useHeaderBG, options.headerBGColor,
               options.headerFontColor, options.headerFont, options.headerText};
    footer_ = {options.useFooter, options.footerAlign, options.useFooterBG, options.footerBGColor,
               options.footerFontColor, options.footerFont, options.footerText};
}

void CSlideShowTextPage::SaveOptions(CSlideShowOptions* options)
{
    options->useHeader = header_.show;
    options->headerAlign = header_.alignment;
    options->useHeaderBG = header_.useBackground;
    options->headerBGColor = header_.background;
    options->headerFontColor = header_.textColour;
    options->SetHeaderFont(header_.font);
    options->SetHeaderText(header_.text.c_str());
    options->useFooter = footer_.show;
    options->footerAlign = footer_.alignment;
    options->useFooterBG = footer_.useBackground;
    options->SetFooterBGColor(footer_.background);
    options->SetFooterFontColor(footer_.textColour);
    options->footerFont = footer_.font;
    options->SetFooterText(footer_.text.c_str());
}

void CSlideShowTextPage::OnInitPage()
{
    for (int id : {IDC_SS_HEADER_ALIGN, IDC_SS_FOOTER_ALIGN})
        if (auto* combo = qobject_cast<QComboBox*>(Item(id)))
            combo->addItems({QStringLiteral("靠左"), QStringLiteral("置中"), QStringLiteral("靠右")});
    DoDataExchange(false);
    ApplySideStates();
}

void CSlideShowTextPage::ApplySideStates()
{
    OnShowHeader(Controls());
    OnShowFooter(Controls());
}

namespace {

// A side's controls follow its show box; its colour button also wants the background box.
void ApplySideState(QWidget* controls, const SideControls& side)
{
    const bool shown = Checked(controls, side.show) != 0;
    for (int id : {side.align, side.font, side.text, side.tag, side.useBackground})
        EnableDlgItem(controls, id, shown);
    EnableDlgItem(controls, side.colour, shown && Checked(controls, side.useBackground));
}

} // namespace

void CSlideShowTextPage::OnShowHeader(QWidget* controls)
{
    ApplySideState(controls, kHeader);
}

void CSlideShowTextPage::OnShowFooter(QWidget* controls)
{
    ApplySideState(controls, kFooter);
}

void CSlideShowTextPage::OnUseHeaderBackground(QWidget* controls)
{
    EnableDlgItem(controls, kHeader.colour, Checked(controls, kHeader.show) && Checked(controls, kHeader.useBackground));
}

void CSlideShowTextPage::OnUseFooterBackground(QWidget* controls)
{
    EnableDlgItem(controls, kFooter.colour, Checked(controls, kFooter.show) && Checked(controls, kFooter.useBackground));
}

void CSlideShowTextPage::DoDataExchange(bool save)
{
    QWidget* controls = Controls();
    for (auto [side, values, colour] : {std::tuple{kHeader, &header_, headerColour_},
                                        std::tuple{kFooter, &footer_, footerColour_}}) {
        auto* align = qobject_cast<QComboBox*>(Item(side.align));
        if (save) {
            values->show = Checked(controls, side.show);
            values->useBackground = Checked(controls, side.useBackground);
            if (align)
                values->alignment = std::max(0, align->currentIndex());
            values->text = GetDlgItemText(controls, side.text);
            if (colour)
                values->background = colour->GetColor();
            continue;
        }
        CheckButton(controls, side.show, values->show);
        CheckButton(controls, side.useBackground, values->useBackground);
        if (align)
            align->setCurrentIndex(std::clamp(values->alignment, 0, 2));
        SetDlgItemText(controls, side.text, values->text.c_str());
        if (colour)
            colour->SetColor(values->background);
    }
}

void CSlideShowTextPage::OnControl(int id, WORD code)
{
    switch (id) {
    case IDC_SS_SHOW_HEADER:
    case IDC_SS_SHOW_FOOTER:
    case IDC_SS_HEADER_USE_BG:
    case IDC_SS_FOOTER_USE_BG:
        ApplySideStates();
        break;
    case IDC_SS_HEADER_BG:
        if (headerColour_)
            header_.background = headerColour_->GetColor();
        break;
    case IDC_SS_FOOTER_BG:
        if (footerColour_)
            footer_.background = footerColour_->GetColor();
        break;
    case IDC_SS_HEADER_FONT:
        ChooseFont(&header_.font, &header_.textColour);
        break;
    case IDC_SS_FOOTER_FONT:
        ChooseFont(&footer_.font, &footer_.textColour);
        break;
    case IDC_SS_HEADER_TAG:
        InsertTags(IDC_SS_HEADER_TEXT);
        break;
    case IDC_SS_FOOTER_TAG:
        InsertTags(IDC_SS_FOOTER_TEXT);
        break;
    default:
        break;
    }
}

bool CSlideShowTextPage::ChooseFont(LOGFONT* font, COLORREF* colour)
{
    return ChooseFontAndColour(this, font, colour);
}

bool CSlideShowTextPage::ChooseFontAndColour(QWidget* parent, LOGFONT* font, COLORREF* colour)
{
    bool chosen = false;
    const QFont picked = QFontDialog::getFont(&chosen, FontFromLogFont(*font), parent);
    if (!chosen)
        return false;
    LogFontFromFont(picked, font);
    // The desktop's font dialog has no colour of its own: the text colour is asked right
    // after it, and cancelling that keeps the colour the side had.
    const QColor textColour = QColorDialog::getColor(ToQColor(*colour), parent);
    if (textColour.isValid())
        *colour = ToColorRef(textColour);
    return true;
}

bool CSlideShowTextPage::PickPropertyTags(std::string* tags)
{
    return tagPicker_ && tagPicker_(context_, this, tags);
}

void CSlideShowTextPage::InsertTags(int editId)
{
    std::string tags;
    if (!PickPropertyTags(&tags) || tags.empty())
        return;
    if (auto* edit = qobject_cast<QPlainTextEdit*>(Item(editId))) {
        edit->insertPlainText(QString::fromUtf8(tags.c_str()));
        edit->setFocus(Qt::OtherFocusReason);
    }
}

CaptionSide CSlideShowTextPage::GetHeader()
{
    UpdateData(true);
    CaptionSide side = header_;
    if (!side.show)
        side.text.clear();
    return side;
}

CaptionSide CSlideShowTextPage::GetFooter()
{
    UpdateData(true);
    CaptionSide side = footer_;
    if (!side.show)
        side.text.clear();
    return side;
}

int CSlideShowTextPage::HelpTopic(const QWidget* control) const
{
    const int topic = FindControlHelpTopic(control, kTextTopics);
    return topic && screenSaver_ ? topic + kTextSaverTopicShift : topic;
}
