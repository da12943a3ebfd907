#include "photoeditor/frame/ImageDialogs.h"

#include "controls/Buttons.h"
#include "core/ProgramHelp.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "platform/ui/Dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

NewImageRunner& NewRunner()
{
    static NewImageRunner runner;
    return runner;
}

GotoPageRunner& GotoRunner()
{
    static GotoPageRunner runner;
    return runner;
}

QDialogButtonBox* AddButtons(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

QSpinBox* SpinBox(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    return box;
}

constexpr int kNewHelpTopic = 300;
constexpr int kNewHelpButton = 9;

} // namespace

CNewDlg::CNewDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("NewImageDialog");
    setWindowTitle("新增圖像");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The spin boxes hold typed sizes to the range the pictures may have.
    width_ = SpinBox(this, "Width", kMinSide, kMaxSide);
    height_ = SpinBox(this, "Height", kMinSide, kMaxSide);
    depth_ = new QComboBox(this);
    depth_->setObjectName("ColourDepth");
    for (const char* item : {"24 bpp (全彩)", "16 bpp (高彩)", "8 bpp (256 色)", "4 bpp (16 色)", "1 bpp (雙色)"})
        depth_->addItem(item);
    colour_ = new CColorBtn(this);
    colour_->setObjectName("CanvasColour");
    form->addRow("寬度(&W):", width_);
    form->addRow("高度(&H):", height_);
    form->addRow("色深(&D):", depth_);
    form->addRow("畫布色彩(&C):", colour_);
    QDialogButtonBox* buttons = AddButtons(this, layout);
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    SetDlgCtrlID(help, kNewHelpButton);
    connect(help, &QPushButton::clicked, this, [] { OpenProgramHelp(kNewHelpTopic); });
}

WORD CNewDlg::GetBitsPerPixel(int depthIndex)
{
    static constexpr WORD kBits[] = {24, 16, 8, 4, 1};
    return depthIndex >= 0 && depthIndex < 5 ? kBits[depthIndex] : 24;
}

int CNewDlg::DoModal()
{
    width_->setValue(static_cast<int>(m_width));
    height_->setValue(static_cast<int>(m_height));
    depth_->setCurrentIndex(m_depth >= 0 && m_depth < depth_->count() ? m_depth : 0);
    colour_->SetColor(m_colour);
    if (exec() != QDialog::Accepted)
        return IDCANCEL;
    m_width = static_cast<unsigned>(width_->value());
    m_height = static_cast<unsigned>(height_->value());
    m_depth = depth_->currentIndex();
    m_colour = colour_->GetColor();
    return IDOK;
}

GotoPageDlg::GotoPageDlg(QWidget* parent, int count) : QDialog(parent), m_count(count)
{
    setObjectName("GotoPageDialog");
    setWindowTitle("移至頁面");
    auto* layout = new QVBoxLayout(this);
    QString text = QString::fromStdString(LoadTextWithTitle(EditorFrameResources(), IDS_PE_PAGE_COUNT_TEXT, 256));
    text.replace("%d", QString::number(count));
    auto* label = new QLabel(text, this);
    label->setObjectName("PageCountText");
    layout->addWidget(label);
    page_ = SpinBox(this, "PageNumber", 1, count > 0 ? count : 1);
    layout->addWidget(page_);
    AddButtons(this, layout);
}

int GotoPageDlg::DoModal()
{
    page_->setValue(m_page);
    if (exec() != QDialog::Accepted)
        return IDCANCEL;
    m_page = page_->value();
    return IDOK;
}

void SetNewImageRunner(NewImageRunner runner)
{
    NewRunner() = std::move(runner);
}

bool RunNewImageDialog(QWidget* owner, NewImageChoice& choice)
{
    if (NewRunner())
        return NewRunner()(owner, choice);
    CNewDlg dialog(owner);
    dialog.m_width = choice.width;
    dialog.m_height = choice.height;
    dialog.m_depth = choice.depthIndex;
    dialog.m_colour = choice.colour;
    if (dialog.DoModal() != IDOK)
        return false;
    choice.width = dialog.m_width;
    choice.height = dialog.m_height;
    choice.depthIndex = dialog.m_depth;
    choice.colour = dialog.m_colour;
    return true;
}

void SetGotoPageRunner(GotoPageRunner runner)
{
    GotoRunner() = std::move(runner);
}

int RunGotoPageDialog(QWidget* owner, int current, int count)
{
    if (GotoRunner())
        return GotoRunner()(owner, current, count);
    GotoPageDlg dialog(owner, count);
    dialog.m_page = current;
    return dialog.DoModal() == IDOK ? dialog.m_page : 0;
}

// ---- Canvas size -----------------------------------------------------------------------------

namespace {

constexpr int kCanvasHelpTopic = 1000;
constexpr int kCanvasHelpButton = 2529;

} // namespace

CCanvasSizeDlg::CCanvasSizeDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("CanvasSizeDialog");
    setWindowTitle("畫布大小");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    width_ = new QLabel(this);
    width_->setObjectName("CurrentWidth");
    SetDlgCtrlID(width_, 2150);
    height_ = new QLabel(this);
    height_->setObjectName("CurrentHeight");
    SetDlgCtrlID(height_, 2149);
    newWidth_ = SpinBox(this, "NewWidth", kMinSide, kMaxSide);
    SetDlgCtrlID(newWidth_, 2108);
    newHeight_ = SpinBox(this, "NewHeight", kMinSide, kMaxSide);
    SetDlgCtrlID(newHeight_, 2092);
    colour_ = new CColorBtn(this);
    colour_->setObjectName("CanvasColour");
    SetDlgCtrlID(colour_, 2070);
    form->addRow("目前寬度:", width_);
    form->addRow("目前高度:", height_);
    form->addRow("新寬度(&W):", newWidth_);
    form->addRow("新高度(&H):", newHeight_);
    form->addRow("畫布色彩(&C):", colour_);

    // Nine buttons, one pressed: where the picture sits in the new canvas.
    auto* grid = new QGridLayout;
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int index = 0; index < 9; ++index) {
        auto* button = new QPushButton(this);
        button->setCheckable(true);
        button->setFixedSize(24, 24);
        button->setObjectName(QString("Anchor%1").arg(index));
        SetDlgCtrlID(button, kAnchorIds[static_cast<std::size_t>(index)]);
        group->addButton(button, index);
        grid->addWidget(button, index % 3, index / 3);
        anchors_[static_cast<std::size_t>(index)] = button;
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int index) { SetAnchor(index); });
    form->addRow("錨點:", grid);
    auto* note = new QLabel("畫布比圖片小時,圖片會被裁切。", this);
    note->setWordWrap(true);
    layout->addWidget(note);

    connect(newWidth_, &QSpinBox::textChanged, this, [this] { UpdateColourButton(); });
    connect(newHeight_, &QSpinBox::textChanged, this, [this] { UpdateColourButton(); });
    QDialogButtonBox* buttons = AddButtons(this, layout);
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    SetDlgCtrlID(help, kCanvasHelpButton);
    connect(help, &QPushButton::clicked, this, [] { OpenProgramHelp(kCanvasHelpTopic); });
}

void CCanvasSizeDlg::SetAnchor(int index)
{
    if (index < 0 || index > 8)
        return;
    m_anchor = index;
    for (int i = 0; i < 9; ++i)
        anchors_[static_cast<std::size_t>(i)]->setChecked(i == index);
}

void CCanvasSizeDlg::UpdateColourButton()
{
    // The colour only fills area that the new canvas adds.
    colour_->setEnabled(newHeight_->value() > m_height || newWidth_->value() > m_width);
}

int CCanvasSizeDlg::DoModal()
{
    width_->setText(QString::number(m_width));
    height_->setText(QString::number(m_height));
    newWidth_->setValue(m_newWidth);
    newHeight_->setValue(m_newHeight);
    colour_->SetColor(m_colour);
    SetAnchor(m_anchor >= 0 && m_anchor <= 8 ? m_anchor : 4);
    UpdateColourButton();
    if (exec() != QDialog::Accepted)
        return IDCANCEL;
    m_newWidth = newWidth_->value();
    m_newHeight = newHeight_->value();
    m_colour = colour_->GetColor();
    return IDOK;
}

bool RunCanvasSizeDialog(QWidget* owner, CanvasSizeRequest& request)
{
    CCanvasSizeDlg dialog(owner);
    dialog.m_width = request.width;
    dialog.m_height = request.height;
    dialog.m_newWidth = std::clamp(request.newWidth, CCanvasSizeDlg::kMinSide, CCanvasSizeDlg::kMaxSide);
    dialog.m_newHeight = std::clamp(request.newHeight, CCanvasSizeDlg::kMinSide, CCanvasSizeDlg::kMaxSide);
    dialog.m_anchor = request.anchor;
    dialog.m_colour = request.colour;
    if (!request.offeredColours.empty()) {
        // A palette picture chooses among its own colours only.
        CColorBtnDlg::ResetPalette();
        const std::size_t count = std::min<std::size_t>(request.offeredColours.size(), CColorBtnDlg::kCells);
        std::copy_n(request.offeredColours.begin(), count, CColorBtnDlg::colors.begin());
        std::fill(CColorBtnDlg::colors.begin() + static_cast<std::ptrdiff_t>(count), CColorBtnDlg::colors.end(),
                  RGB(255, 255, 255));
    }
    dialog.ColourButton()->SetFullOpen(request.otherAllowed ? 1 : 0);
    dialog.ColourButton()->SetOtherAllowed(request.otherAllowed ? 1 : 0);
    if (dialog.DoModal() != IDOK)
        return false;
    request.newWidth = dialog.m_newWidth;
    request.newHeight = dialog.m_newHeight;
    request.anchor = dialog.m_anchor;
    request.colour = dialog.m_colour;
    return true;
}

// ---- Feather and metafiles -------------------------------------------------------------------

CFeatherDlg::CFeatherDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("FeatherDialog");
    setWindowTitle("羽化選取區域");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    value_ = SpinBox(this, "FeatherValue", 0, 100);
    SetDlgCtrlID(value_, 2290);
    form->addRow("羽化寬度(&F):", value_);
    AddButtons(this, layout);
}

int CFeatherDlg::DoModal()
{
    value_->setValue(std::clamp(m_value, 0, 100));
    if (exec() != QDialog::Accepted)
        return IDCANCEL;
    m_value = value_->value();
    return IDOK;
}

namespace {

FeatherRunner& FeatherDialogRunner()
{
    static FeatherRunner runner;
    return runner;
}

} // namespace

void SetFeatherRunner(FeatherRunner runner)
{
    FeatherDialogRunner() = std::move(runner);
}

bool RunFeatherDialog(QWidget* owner, int& width)
{
    if (FeatherDialogRunner())
        return FeatherDialogRunner()(owner, width);
    CFeatherDlg dialog(owner);
    dialog.m_value = width;
    if (dialog.DoModal() != IDOK)
        return false;
    width = dialog.m_value;
    return true;
}

void ShowMetafileNotSupported(QWidget* owner)
{
    ResourceMessageBox(EditorFrameResources(), IDS_PE_NO_METAFILES, MB_OK | MB_ICONINFORMATION, WindowHandle(owner));
}
