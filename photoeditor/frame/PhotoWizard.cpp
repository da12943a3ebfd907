#include "photoeditor/frame/PhotoWizard.h"

#include "comparator/addfile/AddFileView.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/GradientBar.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

enum : UINT {
    IDS_PE_WIZ_DESC_SINGLE_SAVE = 538,
    IDS_PE_WIZ_DESC_BATCH_SAVE = 529,
    IDS_PE_WIZ_BACK = 530,
    IDS_PE_WIZ_NEXT = 532,
    IDS_PE_WIZ_SAVE_AS = 533,
    IDS_PE_WIZ_WELCOME = 543,
    IDS_PE_WIZ_SKIP = 544,
    IDS_PE_WIZ_WELCOME_BATCH = 545,
    IDS_PE_WIZ_STEP_OF = 567,
    IDS_PE_WIZ_SINGLE = 570,
    IDS_PE_WIZ_TEXT_START = 574,
    IDS_PE_WIZ_TEXT_END = 576,
    IDS_PE_WIZ_FINISH = 841,
    IDS_PE_WIZ_CAPTION = 842,
};

constexpr int kReadyTimerMs = 50;

// The descriptions are rich-text fragments framed by a header and a closing string.
const StringResource kWizardStrings[] = {
    {529, "<b>儲存圖片</b><br>按「儲存」將每一張已標記的圖片連同修正一起儲存。"},
    {IDS_PE_WIZ_BACK, "< 上一步"},
    {IDS_PE_WIZ_NEXT, "下一步 >"},
    {IDS_PE_WIZ_SAVE_AS, "另存新檔"},
    {534, "<b>旋轉</b><br>將圖片轉正。按「下一步」套用,按「略過」則保持原狀。"},
    {535, "<b>色偏</b><br>按一下應該是灰色的部分以消除色偏。"},
    {536, "<b>曝光</b><br>讓圖片變亮或變暗。"},
    {537, "<b>裁切</b><br>拖曳選取圖片中要保留的部分。"},
    {538, "<b>儲存圖片</b><br>按「另存新檔」儲存修正後的圖片。"},
    {IDS_PE_WIZ_WELCOME, "歡迎使用相片修正精靈。精靈會一步一步引導您完成圖片的常用修正。"},
    {IDS_PE_WIZ_SKIP, "略過"},
    {IDS_PE_WIZ_WELCOME_BATCH,
     "歡迎使用相片修正精靈。圖像瀏覽器中有已標記的圖片:精靈可以將相同的修正套用到所有這些圖片,或只修正這張圖片。"},
    {IDS_PE_WIZ_STEP_OF, "步驟 %d / %d:"},
    {568, "色偏"},
    {IDS_PE_WIZ_SINGLE, "這張圖片"},
    {IDS_PE_WIZ_TEXT_START, "<html><body style=\"font-size: 9pt\">"},
    {675, "消除紅眼"},
    {IDS_PE_WIZ_TEXT_END, "</body></html>"},
    {682, "裁切"},
    {706, "旋轉"},
    {IDS_PE_WIZ_FINISH, "完成"},
    {IDS_PE_WIZ_CAPTION, "相片修正精靈"},
    {843, "<b>清晰度</b><br>讓圖片更清晰。"},
    {844, "<b>紅眼</b><br>按一下每一個紅眼以消除紅色。"},
    {852, "自動曝光"},
};

constexpr DWORD kWizardChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};

const DialogItemResource kWelcomeItems[] = {
    {"Static", "", IDC_PE_WIZ_WELCOME_PICTURE, 7, 7, 60, 120, WS_VISIBLE},
    {"RichEdit20A", "", IDC_PE_WIZ_WELCOME_TEXT, 72, 7, 200, 100, kWizardChild | ES_MULTILINE | ES_READONLY},
    {"Button", "多張圖片", IDC_PE_WIZ_BATCH, 72, 112, 64, 14, DWORD{WS_TABSTOP}},
    {"Button", "開始", IDC_PE_WIZ_SINGLE, 140, 112, 64, 14, kWizardChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 208, 112, 64, 14, kWizardChild},
};
const DialogResource kWelcome = {"歡迎使用相片修正精靈",  0, 0, 280, 134, 0, nullptr, 0, kWelcomeItems,
                                 std::size(kWelcomeItems)};

HINSTANCE WizardResources()
{
    static HINSTANCE instance = [] {
        HINSTANCE module = EditorFrameResources();
        RegisterStringTable("QORPhotoEditor3", kWizardStrings);
        RegisterDialog(module, IDD_PE_PHOTO_WIZARD_WELCOME, kWelcome);
        return module;
    }();
    return instance;
}
[[maybe_unused]] const bool kWizardTemplatesListed = ListDialogTemplates([] { WizardResources(); });

std::string WizardText(UINT id)
{
    const char* text = FindResourceString(WizardResources(), id);
    return text ? text : "";
}

QString Framed(UINT id)
{
    return QString::fromStdString(WizardText(IDS_PE_WIZ_TEXT_START) + WizardText(id) + WizardText(IDS_PE_WIZ_TEXT_END));
}

} // namespace

std::vector<PhotoWizardStep> PhotoWizardSteps(int mode)
{
    std::vector<PhotoWizardStep> steps;
    if (mode == 0) {
        steps.push_back({"ROTATE", 0, 706, 1080, 534});
        steps.push_back({"CROP", 0, 682, 1028, 537});
    }
    steps.push_back({"SHARPNESS", 0, 709, 1089, 843});
    steps.push_back({"EXPOSURE", 0, 852, 1053, 536});
    steps.push_back({"COLOR", 2, 568, 1024, 535});
    if (mode == 0)
        steps.push_back({"REDEYE", 0, 675, 1057, 844});
    steps.push_back({"", -1, IDS_PE_WIZ_SAVE_AS, 1081,
                     mode == 0 ? UINT{IDS_PE_WIZ_DESC_SINGLE_SAVE} : UINT{IDS_PE_WIZ_DESC_BATCH_SAVE}});
    return steps;
}

QRect KeepInsideBorder(const QRect& window, const QRect& border)
{
    QRect placed = window;
    if (placed.left() < border.left())
        placed.moveLeft(border.left());
    else if (placed.right() > border.right())
        placed.moveLeft(placed.left() - (placed.right() - border.right()));
    if (placed.top() < border.top())
        placed.moveTop(border.top());
    else if (placed.bottom() > border.bottom())
        placed.moveTop(placed.top() - (placed.bottom() - border.bottom()));
    return placed;
}

// ---- Welcome dialog ------------------------------------------------------------------------

CPreFotoWizDlg::CPreFotoWizDlg(QWidget* parent) : DialogBase(parent)
{
    LoadTemplate(WizardResources(), IDD_PE_PHOTO_WIZARD_WELCOME);
}

void CPreFotoWizDlg::CheckTagged(const CAddFileView* pane)
{
    if (!pane)
        return;
    const int count = pane->GetItemCount();
    for (int i = 0; i < count && !batchOffered_; ++i)
        batchOffered_ = pane->IsTagged(i);
}

BOOL CPreFotoWizDlg::OnInitDialog()
{
    if (auto* text = qobject_cast<QTextEdit*>(Item(IDC_PE_WIZ_WELCOME_TEXT)))
        text->setHtml(Framed(batchOffered_ ? IDS_PE_WIZ_WELCOME_BATCH : IDS_PE_WIZ_WELCOME));
    if (batchOffered_) {
        SetDlgItemText(this, IDC_PE_WIZ_SINGLE, WizardText(IDS_PE_WIZ_SINGLE).c_str());
        if (QWidget* batch = Item(IDC_PE_WIZ_BATCH))
            batch->show();
    }
    return TRUE;
}

bool CPreFotoWizDlg::OnCommand(UINT id)
{
    if (id == IDC_PE_WIZ_SINGLE) {
        EndDialog(0);
        return true;
    }
    if (id == IDC_PE_WIZ_BATCH) {
        EndDialog(IDOK);
        return true;
    }
    return DialogBase::OnCommand(id);
}

// ---- The wizard bar ------------------------------------------------------------------------

CFotoWizDlg::CFotoWizDlg(QWidget* frame, IPhotoWizardEditing& editing) : frame_(frame), editing_(editing)
{
    WizardResources();
}

CFotoWizDlg::~CFotoWizDlg()
{
    if (title_)
        editing_.SetWizardFlags(0, 1);
}

QPushButton* CFotoWizDlg::Button(int id) const
{
    switch (id) {
    case IDC_PE_WIZ_BACK:
        return back_;
    case IDC_PE_WIZ_NEXT:
        return next_;
    case IDC_PE_WIZ_SKIP:
        return skip_;
    case IDCANCEL:
        return cancel_;
    default:
        return nullptr;
    }
}

bool CFotoWizDlg::Create()
{
    setWindowTitle(QString::fromStdString(WizardText(IDS_PE_WIZ_CAPTION)));
    auto* layout = new QVBoxLayout(this);
    title_ = new CGradientBar(this);
    SetDlgCtrlID(title_, IDC_PE_WIZ_TITLE);
    title_->SetNotify(WM_PE_WIZ_TITLE_CLICKED, 0, 0);
    layout->addWidget(title_);
    description_ = new QTextEdit(this);
    description_->setReadOnly(true);
    SetDlgCtrlID(description_, IDC_PE_WIZ_DESCRIPTION);
    layout->addWidget(description_);
    auto* buttons = new QHBoxLayout;
    auto make = [this, buttons](int id, const std::string& text, void (CFotoWizDlg::*handler)()) {
        auto* button = new QPushButton(QString::fromStdString(text), this);
        SetDlgCtrlID(button, id);
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        buttons->addWidget(button);
        return button;
    };
    back_ = make(IDC_PE_WIZ_BACK, WizardText(IDS_PE_WIZ_BACK), &CFotoWizDlg::OnBack);
    next_ = make(IDC_PE_WIZ_NEXT, WizardText(IDS_PE_WIZ_NEXT), &CFotoWizDlg::OnNext);
    skip_ = make(IDC_PE_WIZ_SKIP, WizardText(IDS_PE_WIZ_SKIP), &CFotoWizDlg::OnSkip);
    cancel_ = make(IDCANCEL, "取消", &CFotoWizDlg::OnCancel);
    layout->addLayout(buttons);
    readyTimer_ = new QTimer(this);
    readyTimer_->setInterval(kReadyTimerMs);
    connect(readyTimer_, &QTimer::timeout, this, [this] { CheckPageReady(); });

    placeTimer_ = new QTimer(this);
    placeTimer_->setInterval(kReadyTimerMs);
    connect(placeTimer_, &QTimer::timeout, this, [this] { KeepFloatingInside(); });
    placeTimer_->start();

    editing_.SetWizardFlags(1, 0);
    steps_ = PhotoWizardSteps(mode_);
    applied_.assign(steps_.size(), 0);
    step_ = 0;
    ShowStep();
    return true;
}

void CFotoWizDlg::ShowStep()
{
    const PhotoWizardStep& step = steps_[static_cast<std::size_t>(step_)];
    description_->setHtml(Framed(step.description));
    if (step.kind == -1) {
        editing_.ShowTaskPanel(false);
    } else {
        editing_.OpenFilterByName(step.page, step.kind);
        editing_.ShowTaskPanel(true);
        next_->show();
    }
    back_->setEnabled(step_ > 0);
    const bool last = step_ == StepCount() - 1;
    if (last) {
        next_->setText(QString::fromStdString(WizardText(IDS_PE_WIZ_SAVE_AS)));
        next_->show();
        next_->setEnabled(true);
        skip_->setText(QString::fromStdString(WizardText(IDS_PE_WIZ_FINISH)));
        readyTimer_->stop();
    } else {
        next_->setText(QString::fromStdString(WizardText(IDS_PE_WIZ_NEXT)));
        next_->setEnabled(false);
        readyTimer_->start();
        skip_->setText(QString::fromStdString(WizardText(IDS_PE_WIZ_SKIP)));
    }
    char number[64];
    std::snprintf(number, sizeof number, WizardText(IDS_PE_WIZ_STEP_OF).c_str(), step_ + 1, StepCount());
    title_->SetText(QString::fromStdString(number + WizardText(step.title)));
    title_->SetCommandPicture(step.command);
    // Without an icon of the command's own, the picture its menu item and button show.
    if (!title_->HasPicture())
        if (auto* commands = dynamic_cast<CommandFrame*>(frame_))
            if (QAction* action = commands->FindAction(step.command); action && !action->icon().isNull())
                title_->SetPicture(action->icon().pixmap(24, 24).toImage());
}

void CFotoWizDlg::CheckPageReady()
{
    if (editing_.IsCurrentPageReady()) {
        next_->setEnabled(true);
        readyTimer_->stop();
    }
}

void CFotoWizDlg::OnNext()
{
    if (ended_)
        return;
    const PhotoWizardStep& step = steps_[static_cast<std::size_t>(step_)];
    if (step.kind != -1) {
        if (!editing_.IsCurrentPageReady())
            return;
        // Only a recorded step is counted: Back and Cancel undo what the wizard applied and
        // never an edit the user made before it.
        if (editing_.ApplyCurrentFilter())
            ++applied_[static_cast<std::size_t>(step_)];
        OnSkip();
        return;
    }
    if (mode_ == 0) {
        if (frame_)
            SendMessage(WindowHandle(frame_), WM_COMMAND, 1082, 0);
    } else {
        editing_.SaveTaggedPictures();
    }
}

void CFotoWizDlg::OnSkip()
{
    if (ended_)
        return;
    editing_.ShowTaskPanel(false);
    editing_.CloseCurrentFilter();
    ++step_;
    if (step_ >= StepCount()) {
        End();
        return;
    }
    ShowStep();
}

void CFotoWizDlg::Undo(int step)
{
    int& count = applied_[static_cast<std::size_t>(step)];
    for (; count > 0; --count)
        if (frame_)
            SendMessage(WindowHandle(frame_), WM_COMMAND, 1098, 0);
}

void CFotoWizDlg::OnBack()
{
    if (ended_ || step_ == 0)
        return;
    // The batch mode has changed nothing in the window: its corrections go to the tagged
    // pictures only when they are saved.
    if (mode_ == 0)
        Undo(step_);
    editing_.CloseCurrentFilter();
    --step_;
    if (mode_ == 0)
        Undo(step_);
    ShowStep();
}

void CFotoWizDlg::OnCancel()
{
    if (ended_)
        return;
    editing_.CloseCurrentFilter();
    for (int step = step_ - 1; step >= 0; --step)
        Undo(step);
    End();
}

void CFotoWizDlg::End()
{
    ended_ = true;
    readyTimer_->stop();
    if (frame_)
        PostMessage(WindowHandle(frame_), WM_PE_WIZARD_ENDED, 0, 0);
}

void CFotoWizDlg::KeepFloatingInside()
{
    QWidget* floating = window();
    if (floating == this || floating == frame_ || !floating->isWindow() || !floating->screen())
        return;
    const QRect frame = floating->frameGeometry();
    const QRect placed = KeepInsideBorder(frame, floating->screen()->availableGeometry());
    if (placed != frame)
        floating->move(placed.topLeft());
}

LRESULT CFotoWizDlg::WindowProc(Message& message)
{
    if (message.message == WM_PE_WIZ_TITLE_CLICKED)
        ToggleDescription();
    return 0;
}

void CFotoWizDlg::ToggleDescription()
{
    description_->setVisible(!description_->isVisible());
    description_->setEnabled(description_->isVisible());
    adjustSize();
}
