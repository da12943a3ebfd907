#include "photoeditor/frame/ImageDialogs.h"

#include "controls/Buttons.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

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

} // namespace

CNewDlg::CNewDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("NewImageDialog");
    setWindowTitle("New Image");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The spin boxes hold typed sizes to the range the pictures may have.
    width_ = SpinBox(this, "Width", kMinSide, kMaxSide);
    height_ = SpinBox(this, "Height", kMinSide, kMaxSide);
    depth_ = new QComboBox(this);
    depth_->setObjectName("ColourDepth");
    for (const char* item : {"24 bpp (full colour)", "16 bpp (high colour)", "8 bpp (256 colours)",
                             "4 bpp (16 colours)", "1 bpp (2 colours)"})
        depth_->addItem(item);
    colour_ = new CColorBtn(this);
    colour_->setObjectName("CanvasColour");
    form->addRow("&Width:", width_);
    form->addRow("&Height:", height_);
    form->addRow("Colour &depth:", depth_);
    form->addRow("&Canvas colour:", colour_);
    AddButtons(this, layout);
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
    setWindowTitle("Go To");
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
