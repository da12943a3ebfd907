#include "photoeditor/tools/ToolOptionsBar.h"

#include "imaging/Dib.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/tools/ColorPanel.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

enum : int { kBurnPage = 14, kDodgePage = 15, kEyedropperPage = 16, kPlainPage = 17 };
enum : UINT { IDS_PE_TOOL_OPTIONS_TITLE = 670 };

UINT PageCommand(int page)
{
    static const UINT kCommands[] = {1070, 1017, 1033, 1013, 1056, 0,    1054, 1040, 0,
                                     1016, 1090, 1111, 1148, 1151, 1150, 1071, 0,    0};
    return page >= 0 && page < 18 ? kCommands[page] : 0;
}

bool HasColourPanel(int page)
{
    return page != 4 && page != 9 && page != 10 && page != 11;
}

} // namespace

// One value edited three ways: an edit, a spin's place and a slider, kept within the range.
struct CToolDlg::Value {
    int edit;
    int slider;
    int ToolSettings::*field;
    int low;
    int high;
    bool brushWidth;
    const char* label;
};

void CopyPageSettings(const ToolSettings& from, ToolSettings& to)
{
    const int blendMode = to.BlendMode;
    const int fillThreshold = to.FloodFillThreshold;
    to = from;
    to.BlendMode = blendMode;
    to.FloodFillThreshold = fillThreshold;
}

// ---- Pages ---------------------------------------------------------------------------------------

CToolDlg::CToolDlg(int page, ToolSettings* settings, const ToolPageHooks& hooks, QWidget* parent)
    : QWidget(parent), page_(page), settings_(settings), hooks_(hooks)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    const Value width{2127, 2293, &ToolSettings::LineWidth, 1, 100, false, "寬度:"};
    Value brush = width;
    brush.brushWidth = true;
    switch (page) {
    case 0:
        AddValue(brush);
        AddCheck(kAdditive, &ToolSettings::AdditiveBlending, "累加混合", false);
        break;
    case 1:
        AddValue(width);
        AddValue({2129, 2295, &ToolSettings::RoundedCorners, 0, 50, false, "圓角:"});
        AddCheck(kFilled, &ToolSettings::Filled, "填滿", true);
        break;
    case 2:
    case 13:
        AddValue(width);
        AddCheck(kFilled, &ToolSettings::Filled, "填滿", true);
        break;
    case 3:
        AddValue({2035, 2293, &ToolSettings::AirbrushWidth, 1, 100, true, "寬度:"});
        AddValue({2033, 2190, &ToolSettings::AirbrushFreq, 1, 100, false, "密度:"});
        break;
    case 4:
        AddValue({2217, 2310, &ToolSettings::MagicWandThreshold, 1, 255, false, "臨界值:"});
        AddCombo(2137, &ToolSettings::MagicWandType, {"魔術棒", "藍幕"}, "模式:");
        AddDone();
        break;
    case 6:
        AddValue(width);
        AddCombo(2493, &ToolSettings::LineEndStyle, {"無", "起點", "終點", "兩端"}, "箭頭:");
        AddCombo(2110, &ToolSettings::EndCapStyle, {"圓形", "方形", "平頭"}, "端點:");
        break;
    case 7:
        AddValue({2217, 2310, &ToolSettings::FloodFillThreshold, 1, 255, false, "臨界值:"});
        break;
    case 9:
    case 10:
        AddValue({2140, 2293, &ToolSettings::BSNibWidth, 1, 100, true, "寬度:"});
        AddValue({2191, 2306, &ToolSettings::BSStrength, 1, 100, false, "強度:"});
        AddCheck(kAdditive, &ToolSettings::AdditiveBlending, "累加混合", false);
        AddDone();
        break;
    case 11: {
        AddValue(brush);
        AddValue({2258, 2308, &ToolSettings::FeatherRadius, 0, 100, false, "羽化:"});
        AddCombo(CColorOptionsDlg::kBlendCombo, &ToolSettings::BlendMode, {}, "混合模式:");
        auto* status = new QLabel(this);
        SetDlgCtrlID(status, kCloneStatus);
        layout->addWidget(status, layout->rowCount(), 0, 1, 3);
        AddDone();
        break;
    }
    case 12:
        AddValue(width);
        AddValue({2130, 2296, &ToolSettings::ControlPoints, 1, 2, false, "控制點:"});
        break;
    case kBurnPage:
    case kDodgePage:
        AddValue(brush);
        break;
    default:
        break;
    }
    if (HasColourPanel(page)) {
        auto* placeholder = new QWidget(this);
        SetDlgCtrlID(placeholder, kColourPlaceholder);
        auto* holder = new QVBoxLayout(placeholder);
        holder->setContentsMargins(0, 0, 0, 0);
        panel_ = new CColorOptionsDlg(placeholder);
        holder->addWidget(panel_);
        layout->addWidget(placeholder, layout->rowCount(), 0, 1, 3);
        panel_->SetSettings(settings_);
        panel_->onToolDisplayChanged = [this] {
            if (hooks_.toolDisplayChanged)
                hooks_.toolDisplayChanged();
        };
        panel_->onEditPalette = [this] {
            if (hooks_.editPalette)
                hooks_.editPalette();
        };
        if (page == kBurnPage || page == kDodgePage)
            panel_->HideBlendMode();
    }
    layout->setRowStretch(layout->rowCount(), 1);
    UpdateControls();
    created_ = true;
}

void CToolDlg::AddValue(const Value& value)
{
    auto* layout = static_cast<QGridLayout*>(this->layout());
    const int row = layout->rowCount();
    auto* edit = new QLineEdit(this);
    SetDlgCtrlID(edit, value.edit);
    auto* slider = new QSlider(Qt::Horizontal, this);
    SetDlgCtrlID(slider, value.slider);
    slider->setRange(value.low, value.high);
    layout->addWidget(new QLabel(QString::fromUtf8(value.label), this), row, 0);
    layout->addWidget(slider, row, 1);
    layout->addWidget(edit, row, 2);
    values_.push_back(value);
    connect(edit, &QLineEdit::textChanged, this, [this, value](const QString& text) { ValueTyped(value, text); });
    // What the record holds is shown once the user leaves the edit.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, value] {
        if (settings_)
            edit->setText(QString::number(settings_->*value.field));
    });
    connect(slider, &QSlider::valueChanged, this, [this, edit](int position) {
        if (created_)
            edit->setText(QString::number(position));
    });
}

void CToolDlg::ValueTyped(const Value& value, const QString& text)
{
    if (!created_ || !settings_)
        return;
    // A value outside the range is held to it as it is typed, so that no tool ever sees it.
    const int typed = static_cast<int>(
        std::clamp(std::atol(text.toUtf8().constData()), static_cast<long>(value.low), static_cast<long>(value.high)));
    settings_->*value.field = typed;
    if (auto* slider = static_cast<QSlider*>(GetDlgItem(this, value.slider))) {
        const QSignalBlocker quiet(slider);
        slider->setValue(typed);
    }
    if (value.brushWidth && hooks_.brushWidthChanged)
        hooks_.brushWidthChanged();
}

void CToolDlg::AddCheck(int id, int ToolSettings::*field, const char* text, bool tristate)
{
    auto* layout = static_cast<QGridLayout*>(this->layout());
    auto* check = new QCheckBox(QString::fromUtf8(text), this);
    SetDlgCtrlID(check, id);
    check->setTristate(tristate);
    layout->addWidget(check, layout->rowCount(), 0, 1, 3);
    connect(check, &QCheckBox::clicked, this, [this, check, field] {
        if (settings_)
            settings_->*field =
                static_cast<int>(check->checkState()) == Qt::PartiallyChecked ? 2 : (check->isChecked() ? 1 : 0);
    });
}

void CToolDlg::AddCombo(int id, int ToolSettings::*field, std::initializer_list<const char*> items, const char* label)
{
    auto* layout = static_cast<QGridLayout*>(this->layout());
    const int row = layout->rowCount();
    auto* combo = new QComboBox(this);
    SetDlgCtrlID(combo, id);
    const bool blend = field == &ToolSettings::BlendMode;
    const bool endCaps = field == &ToolSettings::EndCapStyle;
    if (blend) {
        for (int i = 0; i < 14; ++i)
            combo->addItem(QString::fromUtf8(BlendModeName(i)));
    }
    for (const char* item : items)
        combo->addItem(QString::fromUtf8(item));
    auto* caption = new QLabel(QString::fromUtf8(label), this);
    if (endCaps)
        SetDlgCtrlID(caption, 2184);
    layout->addWidget(caption, row, 0);
    layout->addWidget(combo, row, 1, 1, 2);
    connect(combo, &QComboBox::activated, this, [this, field, blend, endCaps](int index) {
        if (!settings_)
            return;
        if (blend)
            settings_->*field = BlendModeFromListIndex(index);
        else if (endCaps)
            settings_->*field = index * 256;
        else
            settings_->*field = index;
        if (field == &ToolSettings::LineEndStyle)
            ApplyLineEndRule();
        if (blend && hooks_.toolDisplayChanged)
            hooks_.toolDisplayChanged();
    });
}

void CToolDlg::AddDone()
{
    auto* layout = static_cast<QGridLayout*>(this->layout());
    auto* done = new QPushButton(QString::fromUtf8("完成"), this);
    SetDlgCtrlID(done, kDone);
    layout->addWidget(done, layout->rowCount(), 0, 1, 3);
    connect(done, &QPushButton::clicked, this, [this] {
        if (hooks_.done)
            hooks_.done();
    });
}

void CToolDlg::ApplyLineEndRule()
{
    auto* caps = static_cast<QComboBox*>(GetDlgItem(this, 2110));
    if (!caps || !settings_)
        return;
    // Arrows are drawn with round ends only.
    if (settings_->LineEndStyle != 0) {
        settings_->EndCapStyle = 0;
        caps->setCurrentIndex(0);
    }
    caps->setEnabled(settings_->LineEndStyle == 0);
}

void CToolDlg::UpdateControls()
{
    if (!settings_)
        return;
    const bool was = created_;
    created_ = false;
    for (const Value& value : values_) {
        const int v = settings_->*value.field;
        if (auto* edit = static_cast<QLineEdit*>(GetDlgItem(this, value.edit)))
            edit->setText(QString::number(v));
        if (auto* slider = static_cast<QSlider*>(GetDlgItem(this, value.slider)))
            slider->setValue(v);
    }
    if (auto* additive = static_cast<QCheckBox*>(GetDlgItem(this, kAdditive))) {
        additive->setChecked(settings_->AdditiveBlending != 0);
        if (page_ == 0 || page_ == kBurnPage || page_ == kDodgePage)
            additive->setEnabled(picture_ && picture_->GetPixelFormat() == PF_RGB24);
    }
    if (auto* filled = static_cast<QCheckBox*>(GetDlgItem(this, kFilled)))
        filled->setCheckState(settings_->Filled == 2 ? Qt::PartiallyChecked
                                                     : (settings_->Filled ? Qt::Checked : Qt::Unchecked));
    if (auto* combo = static_cast<QComboBox*>(GetDlgItem(this, 2137)))
        combo->setCurrentIndex(std::clamp(settings_->MagicWandType, 0, 1));
    if (auto* combo = static_cast<QComboBox*>(GetDlgItem(this, 2493)))
        combo->setCurrentIndex(std::clamp(settings_->LineEndStyle, 0, 3));
    if (auto* combo = static_cast<QComboBox*>(GetDlgItem(this, 2110)))
        combo->setCurrentIndex(std::clamp(settings_->EndCapStyle / 256, 0, 2));
    if (page_ == 11) {
        const int index = ListIndexFromBlendMode(settings_->BlendMode);
        if (auto* combo = static_cast<QComboBox*>(GetDlgItem(this, CColorOptionsDlg::kBlendCombo)); combo && index >= 0)
            combo->setCurrentIndex(index);
    }
    ApplyLineEndRule();
    if (panel_)
        panel_->UpdateControls();
    created_ = was;
}

void CToolDlg::SetImage(const Dib* picture)
{
    picture_ = picture;
    if (panel_)
        panel_->SetImage(picture);
}

std::string CToolDlg::GetToolName() const
{
    const UINT command = PageCommand(page_);
    if (!command)
        return {};
    const std::string text = LoadTextWithTitle(EditorFrameResources(), command, 1024);
    std::size_t start = 0;
    for (int field = 0; field < 3; ++field) {
        start = text.find('\n', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    return text.substr(start, text.find('\n', start) - start);
}

void CToolDlg::SetCloneStatus(const std::string& text, bool hasSource)
{
    auto* status = static_cast<QLabel*>(GetDlgItem(this, kCloneStatus));
    if (!status)
        return;
    status->setText(QString::fromStdString(text));
    status->setStyleSheet(hasSource ? QStringLiteral("color: #FF0000") : QStringLiteral("color: #0000FF"));
}

// ---- Bar -----------------------------------------------------------------------------------------

CToolOptionsBar::CToolOptionsBar(const ToolPageHooks& hooks, QWidget* parent) : QWidget(parent), hooks_(hooks)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    captionBase_ = LoadTextWithTitle(EditorFrameResources(), IDS_PE_TOOL_OPTIONS_TITLE, 1024);
    caption_ = captionBase_;
    setWindowTitle(QString::fromStdString(caption_));
}

CToolOptionsBar::~CToolOptionsBar() = default;

void CToolOptionsBar::SetSettings(ToolSettings* settings)
{
    settings_ = settings;
}

void CToolOptionsBar::ShowPage(int index)
{
    if (index == index_)
        return;
    SharedToolSettings& shared = ProcessToolSettings();
    if (index_ >= 0 && index_ < kToolSettingsRecords && settings_)
        CopyPageSettings(*settings_, shared.table[static_cast<std::size_t>(index_)]);
    delete page_;
    page_ = nullptr;
    ToolSettings& record = shared.table[static_cast<std::size_t>(std::clamp(index, 0, kToolSettingsRecords - 1))];
    record.ForegroundColor = static_cast<int>(foreground_);
    record.BackgroundColor = static_cast<int>(background_);
    // Burn and dodge start at half strength every time their page comes up.
    if (index == kBurnPage || index == kDodgePage) {
        record.ForegroundColor = index == kBurnPage ? 0x000000 : 0xFFFFFF;
        record.BackgroundColor = index == kBurnPage ? 0xFFFFFF : 0x000000;
        record.Opacity = 50;
    }
    if (settings_)
        CopyPageSettings(record, *settings_);
    index_ = index;
    page_ = new CToolDlg(index, settings_, hooks_, this);
    layout()->addWidget(page_);
    if (CColorOptionsDlg* panel = page_->ColourPanel()) {
        if (index != kPlainPage)
            panel->HideFeather();
        if (index == kEyedropperPage) {
            panel->HideBlendMode();
            panel->HideOpacity();
        }
        const bool fixed = index == kBurnPage || index == kDodgePage;
        panel->SetPrimaryColor(fixed ? static_cast<COLORREF>(record.ForegroundColor) : foreground_);
        panel->SetSecondaryColor(fixed ? static_cast<COLORREF>(record.BackgroundColor) : background_);
        panel->onColourPicked = [this](bool foreground, COLORREF colour) {
            if (foreground)
                SetForegroundColor(colour);
            else
                SetBackgroundColor(colour);
        };
    }
    page_->SetImage(picture_);
    page_->UpdateControls();
    page_->show();
    const std::string name = page_->GetToolName();
    caption_ = name.empty() ? captionBase_ : captionBase_ + " - " + name;
    setWindowTitle(QString::fromStdString(caption_));
}

void CToolOptionsBar::SetImage(const Dib* picture)
{
    picture_ = picture;
    if (page_)
        page_->SetImage(picture);
    const bool blend = picture && hooks_.canBlend && hooks_.canBlend(picture->GetPixelFormat());
    EnableBlendControls(blend);
}

COLORREF CToolOptionsBar::GetForegroundColor() const
{
    if (!page_)
        return 0xFFFFFF;
    if (index_ == kBurnPage)
        return 0x000000;
    if (index_ == kDodgePage)
        return 0xFFFFFF;
    return foreground_;
}

COLORREF CToolOptionsBar::GetBackgroundColor() const
{
    if (!page_)
        return 0x000000;
    if (index_ == kBurnPage)
        return 0xFFFFFF;
    if (index_ == kDodgePage)
        return 0x000000;
    return background_;
}

void CToolOptionsBar::SetForegroundColor(COLORREF colour)
{
    foreground_ = colour;
    if (page_ && page_->ColourPanel() && index_ != kBurnPage && index_ != kDodgePage)
        page_->ColourPanel()->SetPrimaryColor(colour);
}

void CToolOptionsBar::SetBackgroundColor(COLORREF colour)
{
    background_ = colour;
    if (page_ && page_->ColourPanel() && index_ != kBurnPage && index_ != kDodgePage)
        page_->ColourPanel()->SetSecondaryColor(colour);
}

void CToolOptionsBar::EnableBlendControls(bool on)
{
    if (page_ && page_->ColourPanel())
        page_->ColourPanel()->EnableBlendControls(on);
}

void CToolOptionsBar::EnableFeatherControls(bool on)
{
    if (page_ && page_->ColourPanel())
        page_->ColourPanel()->EnableFeatherControls(on);
}
