#include "printlayout/generators/common/WizardTemplate.h"

#include "printlayout/engine/LayoutDoc.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/controls/PageWarning.h"
#include "printlayout/generators/common/GenerationContext.h"
#include "printlayout/generators/common/PreviewWindow.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

int CopyCStringToBuffer(const std::string& text, char* buffer, int size)
{
    if (!buffer || size < 1)
        return 0;
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    // A cut inside a multi-byte character would leave the caller an invalid text.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

std::vector<std::string> PaperStyleNames()
{
    std::vector<std::string> names;
    CPageManager* manager = GetGlobalPageManager();
    for (int lib = 0; lib < manager->GetNumLibs(); ++lib) {
        for (int style = 0; style < manager->GetPageNumStyles(lib); ++style) {
            char name[256] = {};
            manager->GetPageStyleName(lib, style, name, sizeof name);
            names.emplace_back(name);
        }
    }
    return names;
}

bool DocumentPaper(CLayoutDoc* document, int& pageStyle, int& portrait)
{
    if (!document || document->GetNumPages() < 1)
        return false;
    CPage* first = document->GetTemplateAt(0);
    if (!first)
        return false;
    char name[256] = {};
    first->GetStyleName(name, sizeof name);
    const std::vector<std::string> papers = PaperStyleNames();
    for (std::size_t i = 0; i < papers.size(); ++i) {
        if (name[0] && papers[i].rfind(name, 0) == 0) {
            pageStyle = static_cast<int>(i);
            break;
        }
    }
    if (const int* flag = static_cast<const int*>(first->GetData("Portrait")))
        portrait = *flag ? 1 : 0;
    return true;
}

void UsePageWarningDialog()
{
    GenerationContext::SetPageWarningHook([] {
        CPageWarning warning;
        warning.DoModal();
        return warning.GetChoice();
    });
}

// ---- The sheet -----------------------------------------------------------------------------

CWizardTemplate::CWizardTemplate(const char* caption, CLayoutDoc* document, int* pageStyle, int* portrait)
    : PropertySheet(caption), document_(document), pageStyle_(pageStyle), portrait_(portrait)
{
    SetWizardMode();
    // The header band carries each page's title and subtitle; the generators have no
    // pictures of their own for it.
    SetWizard97(QImage(), QImage());
}

void CWizardTemplate::SetPreview(PreviewWindow* preview)
{
    preview_ = preview;
    if (preview_) {
        preview_->setParent(this);
        preview_->hide();
    }
}

bool CWizardTemplate::RunWizard()
{
    return DoModal() == ID_WIZFINISH;
}

// ---- Its pages -----------------------------------------------------------------------------

CWizardPage::CWizardPage(const char* title, DWORD buttons) : PropertyPage(title), buttons_(buttons)
{
    auto* row = new QHBoxLayout(this);
    controls_ = new QVBoxLayout;
    row->addLayout(controls_, 2);
    auto* right = new QVBoxLayout;
    previewColumn_ = right;
    slot_ = new QVBoxLayout;
    right->addLayout(slot_, 1);
    auto* zoom = new QHBoxLayout;
    zoomIn_ = AddButton(zoom, IDC_ZOOM_IN, QStringLiteral("+"));
    zoomOut_ = AddButton(zoom, IDC_ZOOM_OUT, QStringLiteral("-"));
    zoomLabel_ = new QLabel(this);
    SetDlgCtrlID(zoomLabel_, IDC_ZOOM_LABEL);
    zoom->addWidget(zoomLabel_);
    zoom->addStretch();
    right->addLayout(zoom);
    row->addLayout(right, 3);
}

CWizardTemplate* CWizardPage::Wizard() const
{
    return static_cast<CWizardTemplate*>(Sheet());
}

PreviewWindow* CWizardPage::Preview() const
{
    return Sheet() ? Wizard()->GetPreview() : nullptr;
}

QPushButton* CWizardPage::AddButton(QBoxLayout* layout, int id, const QString& text)
{
    auto* button = new QPushButton(text, this);
    SetDlgCtrlID(button, id);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    layout->addWidget(button);
    return button;
}

BOOL CWizardPage::OnSetActive()
{
    if (Sheet())
        Sheet()->SetWizardButtons(buttons_);
    if (PreviewWindow* preview = Preview()) {
        // The preview keeps the size it was fitted to, as the frame that marks its place.
        preview->setFixedSize(preview->size());
        preview->setParent(this);
        slot_->addWidget(preview);
        preview->show();
        preview->SetZoomListener([this](int zoom, bool canIn, bool canOut) { ShowZoom(zoom, canIn, canOut); });
        ShowZoom(preview->GetZoom(), preview->CanZoomIn(), preview->CanZoomOut());
    }
    return TRUE;
}

void CWizardPage::ShowZoom(int zoom, bool canIn, bool canOut)
{
    zoomLabel_->setText(QStringLiteral("%1 %").arg(zoom));
    zoomIn_->setEnabled(canIn);
    zoomOut_->setEnabled(canOut);
}

bool CWizardPage::OnCommand(UINT id)
{
    PreviewWindow* preview = Preview();
    if (!preview)
        return PropertyPage::OnCommand(id);
    if (id == IDC_ZOOM_IN)
        preview->ZoomIn();
    else if (id == IDC_ZOOM_OUT)
        preview->ZoomOut();
    else
        return PropertyPage::OnCommand(id);
    return true;
}
