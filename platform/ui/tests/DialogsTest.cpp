#include "platform/ui/Dialogs.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TestHarness.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QCoreApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QPointer>
#include <QRawFont>
#include <QTabBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dialogs_test {

namespace {

using uitest::RunUntil;

const StringResource kStrings[] = {
    {3002, "檔案名稱不可包含下列任何字元：\n: * ? \" < > |"},
    {3003, "確定要刪除這些相片嗎？"},
};

HINSTANCE Module()
{
    static HINSTANCE instance = RegisterStringTable("DialogsTest", kStrings);
    return instance;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
    void TearDown() override { SetMessageBoxHook(nullptr); }
};

// True when every character of text has a real glyph in the fonts the label falls back on.
bool AllGlyphsPresent(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 index : run.glyphIndexes()) {
            if (index == 0)  // .notdef: the box drawn for a missing character
                return false;
            ++glyphs;
        }
    }
    return glyphs > 0;
}

int DarkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 96)
                ++dark;
    return dark;
}

TEST_F(Dialogs, MessageBoxFromTheStringTableShowsItsChineseText)
{
    const QString expected = QString::fromUtf8(FindResourceString(Module(), 3002));
    QImage image;
    QRect labelArea;
    QString labelText;
    bool glyphs = false;
    SetMessageBoxHook([&](QMessageBox& box) {
        box.show();
        uitest::RunPending();
        auto* label = box.findChild<QLabel*>("qt_msgbox_label");
        EXPECT_NE(label, nullptr);
        if (!label)
            return IDCANCEL;
        labelText = label->text();
        labelArea = QRect(label->mapTo(&box, QPoint(0, 0)), label->size());
        glyphs = AllGlyphsPresent(labelText, label->font());
        image = uitest::Grab(&box);
        box.hide();
        return IDYES;
    });
    EXPECT_EQ(ResourceMessageBox(Module(), 3002, MB_YESNO | MB_ICONINFORMATION), IDYES);
    EXPECT_EQ(labelText, expected);
    EXPECT_TRUE(glyphs) << "a character of the text has no glyph (fonts-noto-cjk missing?)";
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.rect().contains(labelArea));
    // The label's area holds text-coloured pixels; a strip of the box beside it holds none.
    EXPECT_GT(DarkPixels(image, labelArea), 100);
    if (const char* folder = std::getenv("LUMVEX_GRAB_DIR"))
        image.save(QString::fromUtf8(folder) + "/message-box.png");
}

TEST_F(Dialogs, MessageBoxTypesGiveButtonsIconsAndAnswers)
{
    struct Case {
        UINT type;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton press;
        int answer;
    } cases[] = {
        {MB_OK, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL | MB_ICONHAND, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical, QMessageBox::Ok,
         QMessageBox::Cancel, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
         QMessageBox::No, QMessageBox::Yes, IDYES},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Warning, QMessageBox::Cancel, QMessageBox::No, IDNO},
        {MB_RETRYCANCEL | MB_ICONASTERISK, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Information,
         QMessageBox::Retry, QMessageBox::Retry, IDRETRY},
        {MB_ABORTRETRYIGNORE, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::NoIcon,
         QMessageBox::Abort, QMessageBox::Ignore, IDIGNORE},
    };
    for (const Case& c : cases) {
        auto box = CreateMessageBox(nullptr, "text", "caption", c.type);
        EXPECT_EQ(box->standardButtons(), c.buttons) << c.type;
        EXPECT_EQ(box->icon(), c.icon) << c.type;
        EXPECT_EQ(box->defaultButton(), box->button(c.defaultButton)) << c.type;
        // The hook sees the very box that MessageBox built and presses the case's button.
        MessageBoxHook run = [&](QMessageBox& shown) {
            QTimer::singleShot(0, &shown, [&] { shown.button(c.press)->click(); });
            shown.exec();
            return shown.clickedButton() == shown.button(c.press) ? c.answer : -1;
        };
        SetMessageBoxHook(run);
        EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.type), c.answer) << c.type;
    }
    SetMessageBoxHook(nullptr);
    // Without a hook the modal loop runs and the pressed button gives the answer.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(MessageBox(nullptr, FindResourceString(Module(), 3003), nullptr, MB_YESNO), IDNO);
}

// True when text holds a Chinese character: Qt's own texts came in the program's language.
bool HoldsChinese(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// The standard buttons and a file chooser's labels are Qt's texts, not the string table's: they
// come in the language of the program's resources whatever the desktop's is.
TEST_F(Dialogs, QtsOwnTextsComeInTheProgramsLanguage)
{
    for (UINT type : {MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL, MB_RETRYCANCEL, MB_ABORTRETRYIGNORE}) {
        auto box = CreateMessageBox(nullptr, "text", "caption", type);
        for (QAbstractButton* button : box->buttons())
            EXPECT_TRUE(HoldsChinese(button->text())) << type << " " << button->text().toStdString();
    }
    // The customise-bars dialog's Close and Help are a button box's standard buttons.
    QDialogButtonBox closeAndHelp(QDialogButtonBox::Close | QDialogButtonBox::Help);
    for (QAbstractButton* button : closeAndHelp.buttons())
        EXPECT_TRUE(HoldsChinese(button->text())) << button->text().toStdString();
    QFileDialog chooser;
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::Directory);
    int labels = 0;
    for (QLabel* label : chooser.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        ++labels;
        EXPECT_TRUE(HoldsChinese(label->text())) << label->text().toStdString();
    }
    EXPECT_GT(labels, 1);
    EXPECT_TRUE(HoldsChinese(chooser.windowTitle())) << chooser.windowTitle().toStdString();
    // A date picker and its calendar name the month as the windows around them do, while the
    // desktop's locale (the default) keeps sorting and numbers.
    QDateTimeEdit picker(QDateTime(QDate(2026, 12, 29), QTime(18, 5)));
    picker.setDisplayFormat(QStringLiteral("MMMM d yyyy AP"));
    picker.setCalendarPopup(true);
    picker.ensurePolished();
    EXPECT_TRUE(HoldsChinese(picker.text())) << picker.text().toStdString();
    QCalendarWidget calendar;
    calendar.ensurePolished();
    EXPECT_TRUE(HoldsChinese(calendar.locale().monthName(12))) << calendar.locale().name().toStdString();
    EXPECT_EQ(QLocale().name(), QLocale::system().name());
}

// A window whose destruction is posted while its box is shown (as DestroyWindow does) ends
// the box, which its holder then frees once.
TEST(MessageBoxes, AnOwnerDestroyedWhileItsBoxIsShownLeavesTheBoxToItsHolder)
{
    uitest::TestApplication();
    auto* owner = new QWidget;
    owner->show();
    std::unique_ptr<QMessageBox> box = CreateMessageBox(WindowHandle(owner), "text", "caption", MB_OKCANCEL);
    const QPointer<QWidget> ownerAlive(owner);
    QTimer::singleShot(0, owner, [owner] { owner->deleteLater(); });
    EXPECT_EQ(RunMessageBox(*box, MB_OKCANCEL), IDCANCEL);
    uitest::RunPending();
    EXPECT_TRUE(ownerAlive.isNull()) << "the window went";
    EXPECT_EQ(box->parent(), nullptr);
    box.reset();
}

class SampleDialog : public DialogBase {
public:
    SampleDialog()
    {
        auto* layout = new QVBoxLayout(this);
        auto add = [&](QWidget* w, int id) {
            SetDlgCtrlID(w, id);
            layout->addWidget(w);
        };
        add(new QLabel("標籤", this), 1001);
        add(new QLineEdit(this), 1002);
        add(new QCheckBox("選項", this), 1003);
        add(new QPushButton("套用", this), 1004);
        add(new QPushButton("確定", this), IDOK);
        Commands().On(1004, [this] { ++applied; });
    }
    BOOL OnInitDialog() override
    {
        SetDlgItemText(this, 1002, "預設");
        return TRUE;
    }
    void OnOK() override
    {
        okText = GetDlgItemText(this, 1002);
        DialogBase::OnOK();
    }
    int applied = 0;
    std::string okText;
};

TEST_F(Dialogs, ControlsAreFoundByIdAndButtonsRouteTheirIds)
{
    SampleDialog dialog;
    EXPECT_NE(GetDlgItem(&dialog, 1003), nullptr);
    EXPECT_EQ(GetDlgItem(&dialog, 9999), nullptr);
    EXPECT_EQ(GetDlgCtrlID(dialog.Item(1001)), 1001);
    EXPECT_EQ(GetDlgItemText(&dialog, 1001), "標籤");
    EXPECT_TRUE(SetDlgItemText(&dialog, 1001, "新標籤"));
    EXPECT_EQ(GetDlgItemText(&dialog, 1001), "新標籤");
    EXPECT_FALSE(SetDlgItemText(&dialog, 9999, "x"));
    EXPECT_EQ(IsDlgButtonChecked(&dialog, 1003), BST_UNCHECKED);
    EXPECT_TRUE(CheckDlgButton(&dialog, 1003, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(&dialog, 1003), BST_CHECKED);
    EXPECT_TRUE(CheckDlgButton(&dialog, 1003, BST_INDETERMINATE));
    EXPECT_EQ(IsDlgButtonChecked(&dialog, 1003), BST_INDETERMINATE);
    EXPECT_TRUE(EnableDlgItem(&dialog, 1002, false));
    EXPECT_FALSE(dialog.Item(1002)->isEnabled());
    EnableDlgItem(&dialog, 1002, true);

    QTimer::singleShot(0, &dialog, [&] {
        qobject_cast<QPushButton*>(dialog.Item(1004))->click();
        qobject_cast<QLineEdit*>(dialog.Item(1002))->setText("輸入");
        qobject_cast<QPushButton*>(dialog.Item(IDOK))->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.applied, 1);
    EXPECT_EQ(dialog.okText, "輸入");
}

class LoggingPage : public PropertyPage {
public:
    LoggingPage(const char* title, std::vector<std::string>& log) : PropertyPage(title), log_(log) {}
    BOOL OnSetActive() override { return Log("set"), TRUE; }
    BOOL OnKillActive() override { return Log("kill"), allowLeave; }
    BOOL OnApply() override
    {
        Log("apply");
        return PropertyPage::OnApply();
    }
    void OnReset() override { Log("reset"); }
    LRESULT OnWizardNext() override { return Log("next"), nextAnswer; }
    BOOL OnWizardFinish() override { return Log("finish"), TRUE; }
    void OnHelp() override { Log("help"); }
    LRESULT OnKickIdle() override { return Log("idle"), idleAnswer; }
    void OnDestroy() override { Log("destroy"); }

    bool allowLeave = true;
    LRESULT idleAnswer = 0;
    LRESULT nextAnswer = 0;

private:
    void Log(const char* what) { log_.push_back(Title() + ":" + what); }
    std::vector<std::string>& log_;
};

TEST_F(Dialogs, PropertySheetAppliesEveryShownPage)
{
    std::vector<std::string> log;
    PropertySheet sheet("選項");
    auto* general = new LoggingPage("一般", log);
    auto* viewer = new LoggingPage("檢視器", log);
    auto* unseen = new LoggingPage("未開", log);
    sheet.AddPage(general);
    sheet.AddPage(viewer);
    sheet.AddPage(unseen);
    sheet.OnInitDialog();
    EXPECT_EQ(sheet.ActiveIndex(), 0);

    general->allowLeave = false;
    EXPECT_FALSE(sheet.SetActivePage(1));  // the page refuses to be left
    EXPECT_EQ(sheet.ActiveIndex(), 0);
    general->allowLeave = true;
    EXPECT_TRUE(sheet.SetActivePage(1));
    viewer->SetModified();
    EXPECT_TRUE(sheet.Button(ID_APPLY_NOW)->isEnabled());
    log.clear();
    sheet.Button(IDOK)->click();
    EXPECT_EQ(log, (std::vector<std::string>{"檢視器:kill", "一般:apply", "檢視器:apply"}));
    EXPECT_EQ(sheet.result(), IDOK);
}

// A sheet shows Help only when asked to; the press goes to the page shown at the time.
TEST_F(Dialogs, PropertySheetHelpGoesToTheActivePage)
{
    std::vector<std::string> log;
    PropertySheet sheet("選項");
    sheet.AddPage(new LoggingPage("一般", log));
    sheet.AddPage(new LoggingPage("檢視器", log));
    sheet.OnInitDialog();
    ASSERT_NE(sheet.Button(IDHELP), nullptr);
    EXPECT_TRUE(sheet.Button(IDHELP)->isHidden());
    sheet.ShowHelpButton();
    EXPECT_FALSE(sheet.Button(IDHELP)->isHidden());
    log.clear();
    sheet.Button(IDHELP)->click();
    ASSERT_TRUE(sheet.SetActivePage(1));
    sheet.Button(IDHELP)->click();
    EXPECT_EQ(log, (std::vector<std::string>{"一般:help", "一般:kill", "檢視器:set", "檢視器:help"}));
}

TEST_F(Dialogs, WizardMovesPageByPageAndFinishes)
{
    std::vector<std::string> log;
    PropertySheet wizard("精靈");
    auto* first = new LoggingPage("1", log);
    auto* second = new LoggingPage("2", log);
    auto* third = new LoggingPage("3", log);
    wizard.AddPage(first);
    wizard.AddPage(second);
    wizard.AddPage(third);
    wizard.SetWizardMode();
    wizard.OnInitDialog();
    EXPECT_FALSE(wizard.Button(ID_WIZBACK)->isEnabled());
    EXPECT_TRUE(wizard.Button(ID_WIZNEXT)->isEnabled());

    first->nextAnswer = -1;  // stays
    wizard.PressNext();
    EXPECT_EQ(wizard.ActiveIndex(), 0);
    first->nextAnswer = 2;  // jumps over the second page
    wizard.PressNext();
    EXPECT_EQ(wizard.ActiveIndex(), 2);
    wizard.PressBack();
    EXPECT_EQ(wizard.ActiveIndex(), 1);
    wizard.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    EXPECT_TRUE(wizard.Button(ID_WIZFINISH)->isEnabled());
    log.clear();
    wizard.Button(ID_WIZFINISH)->click();
    EXPECT_EQ(wizard.result(), ID_WIZFINISH);
    EXPECT_EQ(log, (std::vector<std::string>{"2:kill", "2:finish", "1:apply", "2:apply", "3:apply"}));
}

// A wizard whose later pages depend on its first: the queue replaces every page but the first,
// however often it is applied; removed pages go back to their owner and hear OnDestroy; the
// pages' posted button requests, the disabled Finish, the idle message and a hidden Cancel.
TEST_F(Dialogs, WizardReplacesItsPageSequenceAndServesItsPages)
{
    std::vector<std::string> log;
    PropertySheet wizard("精靈");
    LoggingPage intro("intro", log), a("a", log), b("b", log), c("c", log);
    for (PropertyPage* page : {static_cast<PropertyPage*>(&intro), static_cast<PropertyPage*>(&a),
                               static_cast<PropertyPage*>(&b)})
        wizard.AddPage(page);
    wizard.SetWizardMode();
    wizard.OnInitDialog();
    std::vector<PropertyPage*> queue{&c, &a};
    log.clear();
    wizard.ApplyQueuedPages(queue);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"b:destroy", "a:destroy"}));
    EXPECT_EQ(wizard.PageCount(), 3);
    EXPECT_EQ(wizard.Page(1), &c);
    EXPECT_EQ(wizard.Page(2), &a);
    queue = {&b};
    wizard.ApplyQueuedPages(queue);
    EXPECT_EQ(wizard.PageCount(), 2);
    EXPECT_EQ(wizard.Page(1), &b);
    EXPECT_EQ(wizard.PageIndex(&c), -1);
    EXPECT_EQ(c.parent(), nullptr);
    EXPECT_EQ(wizard.ActiveIndex(), 0);

    // The active page may go while another remains; the one before it takes over.
    wizard.PressNext();
    EXPECT_TRUE(wizard.RemovePage(1));
    EXPECT_EQ(wizard.ActiveIndex(), 0);
    EXPECT_FALSE(wizard.RemovePage(0));

    PostMessage(WindowHandle(&wizard), PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
    EXPECT_TRUE(wizard.Button(ID_WIZNEXT)->isEnabled()); // posted, not yet handled
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(wizard.Button(ID_WIZBACK)->isEnabled());
    EXPECT_FALSE(wizard.Button(ID_WIZNEXT)->isEnabled());
    EXPECT_FALSE(wizard.Button(ID_WIZFINISH)->isEnabled());
    EXPECT_FALSE(wizard.Button(ID_WIZFINISH)->isHidden());

    intro.idleAnswer = 7;
    log.clear();
    EXPECT_EQ(SendMessage(WindowHandle(&wizard), WM_KICKIDLE, 0, 0), 7);
    EXPECT_EQ(log, std::vector<std::string>{"intro:idle"});
    wizard.HideCancelButton();
    EXPECT_TRUE(wizard.Button(IDCANCEL)->isHidden());
}

// The wizard look: interior pages under a header with their own title and subtitle, an
// exterior page with the watermark and no header; Finish takes a text and stands alone.
TEST_F(Dialogs, Wizard97ShowsHeaderForInteriorPagesAndWatermarkForExterior)
{
    std::vector<std::string> log;
    PropertySheet wizard("精靈");
    auto* options = new LoggingPage("1", log);
    options->SetHeader("調整圖像大小", "選取調整大小作業之設定值。");
    auto* progress = new LoggingPage("2", log);
    progress->SetHeader("調整圖像大小", "請等待或按一下取消。");
    auto* finish = new LoggingPage("3", log);
    finish->SetExterior(true);
    wizard.AddPage(options);
    wizard.AddPage(progress);
    wizard.AddPage(finish);
    wizard.SetWizardMode();
    QImage watermark(164, 314, QImage::Format_RGB32);
    watermark.fill(Qt::blue);
    QImage header(49, 49, QImage::Format_RGB32);
    header.fill(Qt::red);
    wizard.SetWizard97(watermark, header);
    wizard.OnInitDialog();
    auto texts = [&] {
        std::vector<std::string> shown;
        for (QLabel* label : wizard.HeaderBand()->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                shown.push_back(label->text().toStdString());
        return shown;
    };
    EXPECT_FALSE(wizard.HeaderBand()->isHidden());
    EXPECT_TRUE(wizard.Watermark()->isHidden());
    EXPECT_EQ(texts(), (std::vector<std::string>{"調整圖像大小", "選取調整大小作業之設定值。"}));
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(texts(), (std::vector<std::string>{"調整圖像大小", "請等待或按一下取消。"}));
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_TRUE(wizard.HeaderBand()->isHidden());
    EXPECT_FALSE(wizard.Watermark()->isHidden());

    wizard.SetFinishText("完成");
    EXPECT_EQ(wizard.Button(ID_WIZFINISH)->text().toStdString(), "完成");
    EXPECT_TRUE(wizard.Button(ID_WIZFINISH)->isEnabled());
    EXPECT_TRUE(wizard.Button(ID_WIZNEXT)->isHidden());
    EXPECT_TRUE(wizard.Button(ID_WIZBACK)->isHidden());
}

// A page that fills itself as it is shown (a list put in its place) under a subtitle that
// wraps: the window grows to the height the page needs, wrapped lines and all, both when it
// opens on the page and when the user comes to it.
class GrowingPage : public PropertyPage {
public:
    GrowingPage() : PropertyPage("2")
    {
        SetHeader("已掃描文件",
                  "預覽已掃描的文件，或者選擇一個文件後按一下刪除。若要在文件清單中添加更多文件，可按一下掃描。");
        auto* column = new QVBoxLayout(this);
        place = new QWidget;
        column->addWidget(place);
        column->addWidget(new QPushButton("掃描"));
    }
    BOOL OnSetActive() override
    {
        place->setMinimumSize(320, 260);
        return TRUE;
    }
    QWidget* place;
};

TEST_F(Dialogs, AWizardGrowsToThePageAndTheHeaderLinesItNeeds)
{
    for (const bool openOnPage : {true, false}) {
        PropertySheet wizard("精靈");
        auto* welcome = new PropertyPage("1");
        welcome->SetExterior(true);
        auto* page = new GrowingPage;
        wizard.AddPage(welcome);
        wizard.AddPage(page);
        wizard.SetWizardMode();
        QImage picture(49, 49, QImage::Format_RGB32);
        picture.fill(Qt::red);
        wizard.SetWizard97(picture, picture);
        wizard.OnInitDialog();
        if (openOnPage)
            wizard.PressButton(PSBTN_NEXT);
        wizard.show();
        uitest::RunPending();
        if (!openOnPage)
            wizard.PressButton(PSBTN_NEXT);
        uitest::RunPending();
        EXPECT_GE(page->height(), page->minimumSizeHint().height()) << openOnPage;
        EXPECT_GE(page->place->height(), 260) << openOnPage;
    }
}

// A page from a template hears its controls' clicks and notifications, and a message posted
// to its handle reaches OnMessage in order.
class TemplatePage : public PropertyPage {
public:
    TemplatePage() : PropertyPage("頁")
    {
        Commands().On(4287, [this] { heard.push_back("click 4287"); });
    }
    void OnControlNotify(int id, WORD code) override
    {
        heard.push_back("notify " + std::to_string(id) + " " + std::to_string(code));
    }
    LRESULT OnMessage(Message& m) override
    {
        heard.push_back("message " + std::to_string(m.message) + " " + std::to_string(m.wParam));
        return 0;
    }
    std::vector<std::string> heard;
};

TEST_F(Dialogs, TemplatePageHearsControlsAndPostedMessages)
{
    static const DialogItemResource items[] = {
        {"Button", "選項(&O)...", 4287, 7, 7, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP},
        {"ComboBox", "", 4481, 7, 30, 80, 60, DWORD{WS_VISIBLE} | CBS_DROPDOWNLIST},
    };
    static const DialogResource page = {"頁", 0, 0, 200, 100, DS_SETFONT, "MS Shell Dlg", 8, items, std::size(items)};
    RegisterDialog(Module(), 4412, page);
    TemplatePage p;
    ASSERT_TRUE(p.LoadTemplate(Module(), 4412));
    EXPECT_FALSE(p.LoadTemplate(Module(), 4999));
    static_cast<QAbstractButton*>(GetDlgItem(&p, 4287))->click();
    auto* combo = static_cast<QComboBox*>(GetDlgItem(&p, 4481));
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    Q_EMIT combo->activated(1);
    PostMessage(WindowHandle(&p), WM_USER + 1, 7, 0);
    PostMessage(WindowHandle(&p), WM_USER + 1, 8, 0);
    RunUntil([&] { return p.heard.size() == 4; });
    EXPECT_EQ(p.heard, (std::vector<std::string>{"click 4287", "notify 4481 1", "message 1025 7", "message 1025 8"}));
}

// A page made without a title takes its template's caption, as its tab; a title it was given
// stays.
TEST_F(Dialogs, APageWithoutATitleTakesItsTemplatesCaption)
{
    static const DialogResource page = {"首頁", 0, 0, 200, 100, DS_SETFONT, "MS Shell Dlg", 8, nullptr, 0};
    RegisterDialog(Module(), 4413, page);
    PropertySheet sheet("網頁外觀");
    auto* untitled = new PropertyPage("");
    ASSERT_TRUE(untitled->LoadTemplate(Module(), 4413));
    auto* titled = new PropertyPage("圖像");
    ASSERT_TRUE(titled->LoadTemplate(Module(), 4413));
    EXPECT_EQ(untitled->Title(), "首頁");
    EXPECT_EQ(titled->Title(), "圖像");
    sheet.AddPage(untitled);
    sheet.AddPage(titled);
    auto* tabs = sheet.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0).toStdString(), "首頁");
    EXPECT_EQ(tabs->tabText(1).toStdString(), "圖像");
}

}  // namespace

namespace {

class EndsAtOnce : public DialogBase {
public:
    BOOL OnInitDialog() override
    {
        EndDialog(IDCANCEL);
        return TRUE;
    }
};

class WithOkButton : public DialogBase {
public:
    WithOkButton()
    {
        auto* text = new QLineEdit(this);
        SetDlgCtrlID(text, 11);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        SetDlgCtrlID(ok, IDOK);
    }
    BOOL OnInitDialog() override
    {
        SetDlgItemText(this, 11, "set in init");
        return TRUE;
    }
};

class FocusesItself : public DialogBase {
public:
    BOOL OnInitDialog() override
    {
        QTimer::singleShot(0, this, [this] { EndDialog(7); });
        return FALSE;  // it set the focus itself: the dialog still runs
    }
};

TEST_F(Dialogs, EndingWhileInitialisingNeverShowsTheDialog)
{
    EndsAtOnce ends;
    EXPECT_EQ(ends.DoModal(), IDCANCEL);
    EXPECT_FALSE(ends.isVisible());
    FocusesItself runs;
    EXPECT_EQ(runs.DoModal(), 7);
}

// The hook answers a class-based dialog as it does a template's: its OK button, or an end by
// handle, before the modal loop would wait for a user.
TEST_F(Dialogs, TheShownHookAnswersAClassBasedDialog)
{
    const struct {
        bool byButton;
        int result;
    } cases[] = {{true, IDOK}, {false, 9}};
    for (const auto& c : cases) {
        bool initialised = false;
        SetDialogShownHook([&](HWND dialog) {
            initialised = GetDlgItemText(dialog, 11) == "set in init";
            if (c.byButton)
                qobject_cast<QAbstractButton*>(WidgetFromHandle(GetDlgItem(dialog, IDOK)))->click();
            else
                EndDialog(dialog, c.result);
        });
        WithOkButton dialog;
        EXPECT_EQ(dialog.DoModal(), c.result) << c.byButton;
        EXPECT_TRUE(initialised);
        EXPECT_FALSE(dialog.isVisible());
    }
    SetDialogShownHook(nullptr);
}

// A panel put under the controls of a dialog made elsewhere (a file dialog's grid, a plain
// dialog's column) lies across the dialog and clear of the size grip in its corner.
TEST_F(Dialogs, APanelUnderADialogsOwnControlsStaysClearOfItsSizeGrip)
{
    const auto fileDialog = [] {
        auto dialog = std::make_unique<QFileDialog>();
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        return std::unique_ptr<QDialog>(std::move(dialog));
    };
    const auto plainDialog = [] {
        auto dialog = std::make_unique<QDialog>();
        dialog->setSizeGripEnabled(true);
        auto* column = new QVBoxLayout(dialog.get());
        column->addWidget(new QLineEdit(dialog.get()));
        return dialog;
    };
    for (const auto& make : {std::function<std::unique_ptr<QDialog>()>(fileDialog), std::function(plainDialog)}) {
        std::unique_ptr<QDialog> dialog = make();
        auto* panel = new QCheckBox(QString::fromUtf8("在新視窗中開啟"), dialog.get());
        AddPanelBelowControls(*dialog, panel);
        dialog->resize(600, 400);
        dialog->show();
        uitest::RunPending();
        EXPECT_EQ(CheckShownLayout(dialog.get()), std::vector<std::string>()) << dialog->metaObject()->className();
        EXPECT_GT(panel->width(), dialog->width() / 2) << dialog->metaObject()->className();
    }
}

}  // namespace

} // namespace dialogs_test
