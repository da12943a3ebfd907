#include "creators/album/wizard/CorvantineSettings.h"

#include "browser/panes/MetadataTagPicker.h"
#include "controls/Buttons.h"
#include "creators/album/wizard/WizardResources.h"
#include "model/VirtualFolder.h"
#include "slideshow/SlideShowDlg.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

// The controls of one band; the caption has no show box, text or tag button.
struct BandControls {
    int show, align, useBackground, colour, text;
};
constexpr BandControls kHeaderControls = {IDC_SS_SHOW_HEADER, IDC_SS_HEADER_ALIGN, IDC_SS_HEADER_USE_BG,
                                          IDC_SS_HEADER_BG, IDC_SS_HEADER_TEXT};
constexpr BandControls kFooterControls = {IDC_SS_SHOW_FOOTER, IDC_SS_FOOTER_ALIGN, IDC_SS_FOOTER_USE_BG,
                                          IDC_SS_FOOTER_BG, IDC_SS_FOOTER_TEXT};
constexpr BandControls kCaptionControls = {0, IDC_CV_CAPTION_ALIGN, IDC_CV_CAPTION_USE_BG, IDC_CV_CAPTION_BG, 0};

CColorBtn* MakeColourButton(QWidget* page, int id)
{
    auto* button = new CColorBtn;
    if (!button->SubclassDlgItem(id, page)) {
        delete button;
        return nullptr;
    }
    return button;
}

} // namespace

CCorvantineTextTab::CCorvantineTextTab(CCorvantineWizard& wizard) : CCorvantinePage(wizard, IDD_CORVANTINE_TEXT)
{
    headerColour_ = MakeColourButton(this, IDC_SS_HEADER_BG);
    footerColour_ = MakeColourButton(this, IDC_SS_FOOTER_BG);
    captionColour_ = MakeColourButton(this, IDC_CV_CAPTION_BG);
    for (auto [button, id] : {std::pair{headerColour_, int(IDC_SS_HEADER_BG)}, {footerColour_, int(IDC_SS_FOOTER_BG)},
                              {captionColour_, int(IDC_CV_CAPTION_BG)}})
        if (button)
            QObject::connect(button, &QPushButton::clicked, button, [this, id = id] { OnCommand(UINT(id)); });
    for (int id : {int(IDC_SS_HEADER_ALIGN), int(IDC_SS_FOOTER_ALIGN), int(IDC_CV_CAPTION_ALIGN)})
        if (auto* combo = qobject_cast<QComboBox*>(Item(id)))
            combo->addItems({QStringLiteral("靠左"), QStringLiteral("置中"), QStringLiteral("靠右")});
}

void CCorvantineTextTab::LoadFromOptions(const CCorvantineOptions& options)
{
    const CorvantineShowSettings& show = options.GetShowSettings();
    header = show.header;
    footer = show.footer;
    caption = show.caption;
    for (auto [button, band] : {std::pair{headerColour_, &header}, {footerColour_, &footer}, {captionColour_, &caption}})
        if (button)
            button->SetColor(band->backgroundColor);
    if (IsCreated())
        DoDataExchange(false);
}

void CCorvantineTextTab::StoreToOptions(CCorvantineOptions& options)
{
    if (IsCreated())
        DoDataExchange(true);
    CorvantineShowSettings& show = options.GetShowSettings();
    show.header = header;
    show.footer = footer;
    const std::string captionText = show.caption.text; // set per picture, not here
    show.caption = caption;
    show.caption.text = captionText;
}

BOOL CCorvantineTextTab::OnInitDialog()
{
    DoDataExchange(false);
    CSlideShowTextPage::OnShowHeader(this);
    CSlideShowTextPage::OnShowFooter(this);
    CSlideShowTextPage::OnUseHeaderBackground(this);
    CSlideShowTextPage::OnUseFooterBackground(this);
    return TRUE;
}

BOOL CCorvantineTextTab::OnKillActive()
{
    DoDataExchange(true);
    return TRUE;
}

void CCorvantineTextTab::DoDataExchange(bool save)
{
    for (auto [controls, band] : {std::pair{kHeaderControls, &header}, {kFooterControls, &footer},
                                  {kCaptionControls, &caption}}) {
        auto* align = qobject_cast<QComboBox*>(Item(controls.align));
        if (save) {
            if (controls.show)
                band->show = IsDlgButtonChecked(this, controls.show) == BST_CHECKED;
            band->useBackground = IsDlgButtonChecked(this, controls.useBackground) == BST_CHECKED;
            if (align)
                band->align = std::max(0, align->currentIndex());
            if (controls.text)
                band->text = GetDlgItemText(this, controls.text);
            continue;
        }
        if (controls.show)
            CheckDlgButton(this, controls.show, band->show ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(this, controls.useBackground, band->useBackground ? BST_CHECKED : BST_UNCHECKED);
        if (align)
            align->setCurrentIndex(std::clamp(band->align, 0, 2));
        if (controls.text)
            SetDlgItemText(this, controls.text, band->text.c_str());
    }
}

bool CCorvantineTextTab::OnCommand(UINT id)
{
    switch (id) {
    case IDC_SS_SHOW_HEADER:
        DoDataExchange(true);
        CSlideShowTextPage::OnShowHeader(this);
        return true;
    case IDC_SS_SHOW_FOOTER:
        DoDataExchange(true);
        CSlideShowTextPage::OnShowFooter(this);
        return true;
    case IDC_SS_HEADER_USE_BG:
        CSlideShowTextPage::OnUseHeaderBackground(this);
        return true;
    case IDC_SS_FOOTER_USE_BG:
        CSlideShowTextPage::OnUseFooterBackground(this);
        return true;
    case IDC_SS_HEADER_BG:
        if (headerColour_)
            header.backgroundColor = headerColour_->GetColor();
        return true;
    case IDC_SS_FOOTER_BG:
        if (footerColour_)
            footer.backgroundColor = footerColour_->GetColor();
        return true;
    case IDC_CV_CAPTION_BG:
        OnCaptionColor();
        return true;
    case IDC_CV_CAPTION_USE_BG:
        OnCaptionUseBackground();
        return true;
    case IDC_SS_HEADER_FONT:
        OnHeaderFont();
        return true;
    case IDC_SS_FOOTER_FONT:
        OnFooterFont();
        return true;
    case IDC_CV_CAPTION_FONT:
        OnCaptionFont();
        return true;
    case IDC_SS_HEADER_TAG:
        OnInsertHeaderTag();
        return true;
    case IDC_SS_FOOTER_TAG:
        OnInsertFooterTag();
        return true;
    default:
        return CCorvantinePage::OnCommand(id);
    }
}

void CCorvantineTextTab::OnCaptionColor()
{
    if (captionColour_)
        caption.backgroundColor = captionColour_->GetColor();
}

void CCorvantineTextTab::OnCaptionUseBackground()
{
    DoDataExchange(true);
    EnableDlgItem(this, IDC_CV_CAPTION_BG, caption.useBackground != 0);
}

bool CCorvantineTextTab::ChooseFont(LOGFONT* font, COLORREF* colour)
{
    if (fontChooser)
        return fontChooser(font, colour);
    return CSlideShowTextPage::ChooseFontAndColour(this, font, colour);
}

bool CCorvantineTextTab::PickTags(std::string* tags)
{
    if (tagPicker)
        return tagPicker(tags);
    return PickMetadataTags(context_, this, tags);
}

void CCorvantineTextTab::OnInsertHeaderTag()
{
    InsertTags(IDC_SS_HEADER_TEXT);
}

void CCorvantineTextTab::OnInsertFooterTag()
{
    InsertTags(IDC_SS_FOOTER_TEXT);
}

void CCorvantineTextTab::InsertTags(int editId)
{
    std::string tags;
    if (!PickTags(&tags))
        return;
    // Replaces the selection as one step the edit can undo.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(Item(editId))) {
        edit->insertPlainText(QString::fromUtf8(tags.c_str()));
        edit->setFocus(Qt::OtherFocusReason);
    }
}
