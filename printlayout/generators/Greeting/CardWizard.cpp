#include "printlayout/generators/Greeting/CardWizard.h"

#include "printlayout/engine/Page.h"
#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/generators/common/GeneratorTextEntry.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The style list's names, in the order of kCardStyles.
const char* const kStyleNames[] = {
    "單頁卡片，直式摺疊",   "雙頁卡片，直式",       "雙頁卡片，附內頁圖片", "雙頁卡片，附背景",
    "雙頁卡片，附活動資訊", "雙頁卡片，附內頁文字", "單頁卡片，橫式摺疊",   "單頁卡片，附背景",
    "單頁卡片，附內頁圖片", "單頁卡片，附活動資訊", "單頁卡片，附內頁文字",
};
static_assert(std::size(kStyleNames) == std::size(kCardStyles));

QGroupBox* Group(QVBoxLayout* controls, const char* title, QWidget* page)
{
    auto* box = new QGroupBox(QString::fromUtf8(title), page);
    new QVBoxLayout(box);
    controls->addWidget(box);
    return box;
}

} // namespace

CTool* FindToolByName(CPage* page, const std::string& name)
{
    for (int i = 0; page && i < page->GetNumTools(); ++i)
        if (page->GetToolAt(i)->GetDisplayName() == name)
            return page->GetToolAt(i);
    return nullptr;
}

// ---- The sheet -----------------------------------------------------------------------------

CCardWizard::CCardWizard(CardSettings* settings, CLayoutDoc* document)
    : CWizardTemplate("賀卡精靈", document, &settings->pageStyle, &settings->portrait), settings_(settings),
      cardPreview_(new CardPreviewWnd(settings))
{
    SetPreview(cardPreview_);
    AddPage(new CCardPageOne);
    AddPage(new CCardPageTwo);
    resize(760, 520);
}

bool CCardWizard::CreatePendingPages()
{
    // A landscape document turns the card before its first build.
    DocumentPaper(GetDocument(), settings_->pageStyle, settings_->portrait);
    if (!cardPreview_->CreatePages())
        return false;
    cardPreview_->resize(420, 420);
    cardPreview_->BuildPage();
    cardPreview_->FitToWindow();
    return true;
}

// ---- The common page -----------------------------------------------------------------------

CCardPageTemplate::CCardPageTemplate(const char* title, DWORD buttons) : CWizardPage(title, buttons)
{
    auto* row = new QHBoxLayout;
    previous_ = AddButton(row, IDC_PREVIOUS, QStringLiteral("<-"));
    pageLabel_ = new QLabel(this);
    SetDlgCtrlID(pageLabel_, IDC_PAGE_LABEL);
    row->addWidget(pageLabel_);
    next_ = AddButton(row, IDC_NEXT, QStringLiteral("->"));
    row->addStretch();
    PreviewColumn()->addLayout(row);
}

BOOL CCardPageTemplate::OnSetActive()
{
    const BOOL active = CWizardPage::OnSetActive();
    CardPreview()->SetPageListener([this] { UpdatePageCounter(); });
    UpdatePageCounter();
    return active;
}

void CCardPageTemplate::UpdatePageCounter()
{
    const int shown = CardPreview()->GetShownPage(), count = CardPreview()->GetNumSheets();
    pageLabel_->setText(QStringLiteral("頁 %1 之 %2").arg(shown).arg(count));
    previous_->setEnabled(shown > 1);
    next_->setEnabled(shown < count);
}

bool CCardPageTemplate::OnCommand(UINT id)
{
    if (id == IDC_PREVIOUS)
        CardPreview()->ShowPreviousPage();
    else if (id == IDC_NEXT)
        CardPreview()->ShowNextPage();
    else
        return CWizardPage::OnCommand(id);
    return true;
}

// ---- Page one: paper, orientation, style ---------------------------------------------------

CCardPageOne::CCardPageOne() : CCardPageTemplate("選擇一個類型", PSWIZB_NEXT)
{
    SetHeader("選擇一個類型", "設定頁面大小和方向並選擇卡片類型。");
    QGroupBox* paper = Group(Controls(), "紙張", this);
    paper_ = new QComboBox(paper);
    SetDlgCtrlID(paper_, IDC_PAPER);
    paper->layout()->addWidget(paper_);
    portrait_ = new QRadioButton(QStringLiteral("直排"), paper);
    landscape_ = new QRadioButton(QStringLiteral("橫排"), paper);
    SetDlgCtrlID(portrait_, IDC_PORTRAIT);
    SetDlgCtrlID(landscape_, IDC_LANDSCAPE);
    paper->layout()->addWidget(portrait_);
    paper->layout()->addWidget(landscape_);
    QGroupBox* style = Group(Controls(), "卡片類型", this);
    styles_ = new QListWidget(style);
    SetDlgCtrlID(styles_, IDC_STYLE);
    style->layout()->addWidget(styles_);
    for (std::size_t i = 0; i < std::size(kCardStyles); ++i) {
        auto* item = new QListWidgetItem(QString::fromUtf8(kStyleNames[i]), styles_);
        item->setData(Qt::UserRole, kCardStyles[i]);
    }
    QObject::connect(paper_, &QComboBox::activated, this, [this](int index) {
        CardWizard()->GetSettings()->pageStyle = index;
        CardPreview()->ApplyPageStyle();
        UpdatePageCounter();
    });
    QObject::connect(portrait_, &QRadioButton::clicked, this, [this] { SetPortrait(1); });
    QObject::connect(landscape_, &QRadioButton::clicked, this, [this] { SetPortrait(0); });
    QObject::connect(styles_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filled_ && row >= 0)
            SelectCardStyle(styles_->item(row)->data(Qt::UserRole).toInt());
    });
}

BOOL CCardPageOne::OnSetActive()
{
    if (!filled_) {
        const CardSettings* settings = CardWizard()->GetSettings();
        for (const std::string& name : PaperStyleNames())
            paper_->addItem(QString::fromStdString(name));
        paper_->setCurrentIndex(settings->pageStyle);
        (settings->portrait ? portrait_ : landscape_)->setChecked(true);
        for (int row = 0; row < styles_->count(); ++row)
            if (styles_->item(row)->data(Qt::UserRole).toInt() == settings->cardStyle)
                styles_->setCurrentRow(row);
        filled_ = true;
    }
    return CCardPageTemplate::OnSetActive();
}

void CCardPageOne::SetPortrait(int portrait)
{
    CardSettings* settings = CardWizard()->GetSettings();
    if (settings->portrait == portrait)
        return;
    settings->portrait = portrait;
    CardPreview()->SwapOrientation();
    UpdatePageCounter();
}

void CCardPageOne::SelectCardStyle(int style)
{
    CardWizard()->GetSettings()->cardStyle = style;
    CardPreview()->ShowFirstPage();
    CardPreview()->BuildPage();
    CardPreview()->FitToWindow();
    UpdatePageCounter();
}

// ---- Page two: frames and texts ------------------------------------------------------------

CCardPageTwo::CCardPageTwo() : CCardPageTemplate("添加文字", PSWIZB_BACK | PSWIZB_FINISH)
{
    SetHeader("添加文字", "為圖像設定畫框，指定顯示在卡片上的文字。無論在建立和之前還是之後，您都可以隨時調整之。");
    QGroupBox* frames = Group(Controls(), "圖像", this);
    frames_ = new QListWidget(frames);
    SetDlgCtrlID(frames_, IDC_FRAMES);
    frames->layout()->addWidget(frames_);
    auto* frameButtons = new QHBoxLayout;
    addFrame_ = AddButton(frameButtons, IDC_ADD_FRAME, QStringLiteral("添加邊框..."));
    removeFrame_ = AddButton(frameButtons, IDC_REMOVE_FRAME, QStringLiteral("移除邊框"));
    static_cast<QBoxLayout*>(frames->layout())->addLayout(frameButtons);
    QGroupBox* texts = Group(Controls(), "文字", this);
    texts_ = new QListWidget(texts);
    SetDlgCtrlID(texts_, IDC_TEXTS);
    texts->layout()->addWidget(texts_);
    editText_ = AddButton(static_cast<QBoxLayout*>(texts->layout()), IDC_EDIT_TEXT, QStringLiteral("編輯文字..."));
    QObject::connect(frames_, &QListWidget::currentRowChanged, this, [this] { FrameSelected(); });
    QObject::connect(frames_, &QListWidget::itemDoubleClicked, this, [this] { FrameCommand(1); });
    QObject::connect(texts_, &QListWidget::itemDoubleClicked, this, [this] { EditText(); });
}

BOOL CCardPageTwo::OnSetActive()
{
    const BOOL active = CCardPageTemplate::OnSetActive();
    frames_->clear();
    texts_->clear();
    for (const std::string& name : CardPreview()->GetPictureNames())
        frames_->addItem(QString::fromStdString(name));
    for (const std::string& name : CardPreview()->GetTextNames())
        texts_->addItem(QString::fromStdString(name));
    const bool anyFrame = frames_->count() > 0;
    addFrame_->setEnabled(anyFrame);
    removeFrame_->setEnabled(false);
    if (anyFrame)
        frames_->setCurrentRow(0);
    editText_->setEnabled(texts_->count() > 0);
    if (texts_->count() > 0)
        texts_->setCurrentRow(0);
    return active;
}

bool CCardPageTwo::OnCommand(UINT id)
{
    switch (id) {
    case IDC_ADD_FRAME:
        FrameCommand(1);
        return true;
    case IDC_REMOVE_FRAME:
        FrameCommand(6);
        return true;
    case IDC_EDIT_TEXT:
        EditText();
        return true;
    default:
        return CCardPageTemplate::OnCommand(id);
    }
}

void CCardPageTwo::FrameSelected()
{
    if (!frames_->currentItem())
        return;
    const std::string name = frames_->currentItem()->text().toStdString();
    CTool* tool = FindToolByName(CardPreview()->GetPage1(), name);
    if (!tool)
        tool = FindToolByName(CardPreview()->GetPage2(), name);
    int hasFrame = 0;
    if (tool)
        tool->DoCommand(8, &hasFrame);
    removeFrame_->setEnabled(hasFrame != 0);
}

void CCardPageTwo::FrameCommand(int code)
{
    if (!frames_->currentItem())
        return;
    const std::string name = frames_->currentItem()->text().toStdString();
    if (CTool* first = FindToolByName(CardPreview()->GetPage1(), name))
        first->DoCommand(code, code == 1 ? static_cast<void*>(this) : nullptr);
    if (CTool* second = FindToolByName(CardPreview()->GetPage2(), name))
        second->DoCommand(code, nullptr);
    FrameSelected();
    CardPreview()->viewport()->update();
}

void CCardPageTwo::EditText()
{
    if (!texts_->currentItem())
        return;
    const std::string name = texts_->currentItem()->text().toStdString();
    for (CPage* page : {CardPreview()->GetPage1(), CardPreview()->GetPage2()}) {
        CTool* tool = FindToolByName(page, name);
        if (!tool)
            continue;
        GeneratorTextEntry(tool, 0, this);
        // An emptied text shows the tool's name again, so the place stays visible.
        if (auto* text = static_cast<CTextObject*>(tool->GetData("TextObject")))
            tool->SetShowDisplayName(text->GetText().empty() ? 1 : 0);
    }
    CardPreview()->viewport()->update();
}
