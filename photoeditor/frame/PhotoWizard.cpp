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
    {529, "<b>Save the pictures</b><br>Press Save to save every tagged picture with the corrections."},
    {IDS_PE_WIZ_BACK, "< Back"},
    {IDS_PE_WIZ_NEXT, "Next >"},
    {IDS_PE_WIZ_SAVE_AS, "Save As"},
    {534, "<b>Rotate</b><br>Turn the picture upright. Press Next to apply, Skip to leave it."},
    {535, "<b>Colour cast</b><br>Click something that should be grey to remove the cast."},
    {536, "<b>Exposure</b><br>Brighten or darken the picture."},
    {537, "<b>Crop</b><br>Drag over the part of the picture to keep."},
    {538, "<b>Save the picture</b><br>Press Save As to save the corrected picture."},
    {IDS_PE_WIZ_WELCOME, "Welcome to the photo correction wizard. It takes you through the usual corrections of a "
                         "picture, one step at a time."},
    {IDS_PE_WIZ_SKIP, "Skip"},
    {IDS_PE_WIZ_WELCOME_BATCH, "Welcome to the photo correction wizard. Pictures are tagged in the image browser: the "
                               "wizard can apply the same corrections to all of them, or correct this picture only."},
    {IDS_PE_WIZ_STEP_OF, "Step %d of %d: "},
    {568, "Colour Cast"},
    {IDS_PE_WIZ_SINGLE, "This picture"},
    {IDS_PE_WIZ_TEXT_START, "<html><body style=\"font-size: 9pt\">"},
    {675, "Remove Red Eye"},
    {IDS_PE_WIZ_TEXT_END, "</body></html>"},
    {682, "Crop"},
    {706, "Rotate"},
    {IDS_PE_WIZ_FINISH, "Finish"},
    {IDS_PE_WIZ_CAPTION, "Photo Correction Wizard"},
    {843, "<b>Sharpness</b><br>Make the picture crisper."},
    {844, "<b>Red eye</b><br>Click each red eye to remove the red."},
    {852, "Auto Exposure"},
};

constexpr DWORD kWizardChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};

const DialogItemResource kWelcomeItems[] = {
    {"Static", "", IDC_PE_WIZ_WELCOME_PICTURE, 7, 7, 60, 120, WS_VISIBLE},
    {"RichEdit20A", "", IDC_PE_WIZ_WELCOME_TEXT, 72, 7, 200, 100, kWizardChild | ES_MULTILINE | ES_READONLY},
    {"Button", "Multiple pictures", IDC_PE_WIZ_BATCH, 72, 112, 64, 14, DWORD{WS_TABSTOP}},
    {"Button", "Enter", IDC_PE_WIZ_SINGLE, 140, 112, 64, 14, kWizardChild | BS_DEFPUSHBUTTON},
    {"Button", "Cancel", IDCANCEL, 208, 112, 64, 14, kWizardChild},
};
const DialogResource kWelcome = {
    "Welcome to the Photo Correction Wizard", 0, 0, 280, 134, 0, nullptr, 0, kWelcomeItems, std::size(kWelcomeItems)};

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
    cancel_ = make(IDCANCEL, "Cancel", &CFotoWizDlg::OnCancel);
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
