// The backup wizard's pages and sheet.

#include "maintenance/backup/BackupWizardSheet.h"

#include "core/ProgramHelp.h"
#include "discs/burner/BurnerWrapper.h"
#include "maintenance/backup/WizardProgress.h"
#include "platform/files/Paths.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>

using namespace backup;

namespace {

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kTab = DWORD{WS_VISIBLE} | WS_TABSTOP;
constexpr DWORD kRadio = kTab | BS_AUTORADIOBUTTON;
constexpr DWORD kFirstRadio = kRadio | WS_GROUP;
constexpr DWORD kCheck = kTab | BS_AUTOCHECKBOX;
constexpr DWORD kList = kTab | CBS_DROPDOWNLIST;
constexpr int kHelpTopic = 4300;
constexpr UINT kInitWriteMessage = WM_USER + 101;
constexpr UINT kStartRunMessage = WM_USER + 102;
constexpr UINT kEstimateMessage = WM_USER + 103;

enum : UINT {
    IDD_WELCOME = 6015,
    IDD_UPDATE = 6303,
    IDD_TYPE = 6177,
    IDD_LOCATION = 6179,
    IDD_SUMMARY = 6182,
    IDD_WRITE = 6181,
    IDD_FINISH = 6184,
};

const StringResource kSheetStrings[] = {
    {6202, "更新備份"},
    {6203, "選擇要更新的備份。"},
    {6210, "歡迎使用 Lumvex 備份精靈"},
    {6212, "這個精靈會將您的資料庫、縮圖和檔案備份到資料夾或光碟中。"},
    {6214, "Lumvex 備份精靈"},
    {6216, "新備份"},
    {6218, "選擇備份要包含的內容。"},
    {6221, "選擇要更新的備份位置。"},
    {6222, "選擇備份的位置，然後輸入備份的名稱。"},
    {6227, "被選擇的位置未被找到。請在繼續之前選擇另一個位置。"},
    {6232, "未輸入名稱。請在繼續之前輸入一個名稱。"},
    {6237, "選擇備份的位置"},
    {6241, "備份位置"},
    {6244, "選擇一個位置，並為新備份命名。"},
    {6253, "備份摘要"},
    {6255, "檢查您的選擇，然後按一下下一步。"},
    {6257, "燒錄選項"},
    {6259, "選擇燒錄速度以及是否封軌。"},
    {6261, "備份進度"},
    {6263, "精靈正在備份。"},
    {11422, "已有一個同名的備份檔，請在繼續之前輸入一個新的檔名。"},
    {11423, "這個被選的位置已在清單中。"},
    {11424, "這個被選的位置不可寫入。"},
    {11495, "被選的驅動器空間不足，請選擇其他位置。"},
    {11496, "未選擇檔案類型。"},
    {11497, "請輸入一個有效的資料夾。"},
    {11498, "錯誤: 不能存取資訊。"},
    {11499, "建立備份資料夾錯誤。"},
    {11507, "DVD 光碟只能燒錄一個階段，燒錄後即封軌。"},
};

const DialogItemResource kWelcomeItems[] = {
    {"Static", "", IDC_WELCOME_TITLE, 7, 7, 250, 24, kVisible},
    {"Static", "", IDC_WELCOME_TEXT, 7, 36, 250, 40, kVisible},
    {"Button", "建立新的備份(&C)", IDC_NEW_BACKUP, 7, 84, 200, 10, kFirstRadio},
    {"Button", "更新現有的備份(&U)", IDC_UPDATE_BACKUP, 7, 98, 200, 10, kRadio},
};
const DialogItemResource kUpdateItems[] = {
    {"ComboBox", "", IDC_UPDATE_SETS, 7, 7, 200, 60, kList}, {"Static", "日期:", 0, 7, 28, 70, 9, kVisible},
    {"Static", "位置:", 0, 7, 40, 70, 9, kVisible},          {"Static", "縮圖:", 0, 7, 52, 70, 9, kVisible},
    {"Static", "檔案類型:", 0, 7, 64, 70, 9, kVisible},      {"Static", "", 11032, 80, 28, 220, 9, kVisible},
    {"Static", "", 6158, 80, 40, 220, 9, kVisible},          {"Static", "", 6123, 80, 52, 220, 9, kVisible},
    {"Static", "", 6124, 80, 64, 220, 9, kVisible},          {"Static", "根資料夾:", 6374, 7, 76, 70, 9, kVisible},
    {"Static", "", 6125, 80, 76, 220, 9, kVisible},
};
const DialogItemResource kTypeItems[] = {
    {"Button", "不含縮圖(&T)", IDC_NO_THUMBNAILS, 7, 7, 200, 10, kFirstRadio},
    {"Button", "只含相片光碟的縮圖(&P)", IDC_DISC_THUMBNAILS, 7, 19, 200, 10, kRadio},
    {"Button", "所有縮圖(&A)", IDC_ALL_THUMBNAILS, 7, 31, 200, 10, kRadio},
    {"Button", "備份以下類型的檔案(&F)", IDC_BACKUP_FILES, 7, 47, 200, 10, kCheck | WS_GROUP},
    {"Button", "影像(&I)", IDC_IMAGES, 20, 59, 80, 10, kCheck},
    {"Button", "媒體檔案(&M)", IDC_MEDIA, 105, 59, 80, 10, kCheck},
    {"Button", "封存檔案(&R)", IDC_ARCHIVES, 190, 59, 80, 10, kCheck},
    {"Button", "檔案來源", IDC_SOURCE_GROUP, 15, 72, 290, 66, kVisible | BS_GROUPBOX},
    {"Button", "所有本機磁碟機(&L)", IDC_LOCAL_DRIVES, 22, 84, 200, 10, kFirstRadio},
    {"Button", "本機和網路磁碟機(&W)", IDC_NETWORK_DRIVES, 22, 96, 200, 10, kRadio},
    {"Button", "一個資料夾及其子資料夾(&O)", IDC_ONE_FOLDER, 22, 108, 200, 10, kRadio},
    {"Edit", "", IDC_FOLDER_EDIT, 34, 120, 200, 12, kTab | WS_BORDER},
    {"Button", "瀏覽...", IDC_FOLDER_BROWSE, 240, 119, 55, 14, kTab},
};
const DialogItemResource kLocationItems[] = {
    {"Static", "", IDC_LOCATION_PROMPT, 7, 7, 300, 9, kVisible},
    {"ListBox", "", IDC_DESTINATIONS, 7, 20, 240, 60, kTab | WS_BORDER},
    {"Button", "瀏覽(&R)...", IDC_DESTINATION_BROWSE, 252, 20, 55, 14, kTab},
    {"Static", "名稱:", IDC_SET_NAME_LABEL, 7, 90, 40, 9, kVisible},
    {"Edit", "", IDC_SET_NAME, 50, 88, 197, 12, kTab | WS_BORDER},
};
const DialogItemResource kSummaryItems[] = {
    {"Static", "名稱:", 0, 7, 7, 70, 9, kVisible},          {"Static", "日期:", 0, 7, 19, 70, 9, kVisible},
    {"Static", "目的地:", 0, 7, 31, 70, 9, kVisible},       {"Static", "預估大小:", 0, 7, 43, 70, 9, kVisible},
    {"Static", "縮圖:", 0, 7, 55, 70, 9, kVisible},         {"Static", "檔案類型:", 0, 7, 67, 70, 9, kVisible},
    {"Static", "", 6154, 80, 7, 220, 9, kVisible},          {"Static", "", 6155, 80, 19, 220, 9, kVisible},
    {"Static", "", 6156, 80, 31, 220, 9, kVisible},         {"Static", "", 6158, 80, 43, 220, 9, kVisible},
    {"Static", "", 11004, 80, 55, 220, 9, kVisible},        {"Static", "", 11005, 80, 67, 220, 9, kVisible},
    {"Static", "根資料夾:", 11033, 7, 79, 70, 9, kVisible}, {"Static", "", 6081, 80, 79, 220, 9, kVisible},
};
const DialogItemResource kWriteItems[] = {
    {"Static", "燒錄速度:", 0, 7, 9, 60, 9, kVisible},
    {"ComboBox", "", IDC_WRITE_SPEEDS, 70, 7, 120, 60, kList},
    {"Button", "封軌(&C)", IDC_FINALISE, 7, 28, 200, 10, kCheck},
    {"Static", "", IDC_DVD_NOTE, 7, 44, 290, 20, kVisible},
};
const DialogItemResource kFinishItems[] = {
    {"Static", "", IDC_FINISH_MESSAGE, 7, 7, 250, 40, kVisible},
    {"Static", "", IDC_FINISH_NAME, 7, 52, 250, 12, kVisible},
};

constexpr DialogResource Page(const DialogItemResource* items, std::size_t count)
{
    return DialogResource{"", 0, 0, 317, 143, DS_SETFONT, "MS Shell Dlg", 8, items, count};
}
const DialogResource kWelcomeDialog = Page(kWelcomeItems, std::size(kWelcomeItems));
const DialogResource kUpdateDialog = Page(kUpdateItems, std::size(kUpdateItems));
const DialogResource kTypeDialog = Page(kTypeItems, std::size(kTypeItems));
const DialogResource kLocationDialog = Page(kLocationItems, std::size(kLocationItems));
const DialogResource kSummaryDialog = Page(kSummaryItems, std::size(kSummaryItems));
const DialogResource kWriteDialog = Page(kWriteItems, std::size(kWriteItems));
const DialogResource kFinishDialog = Page(kFinishItems, std::size(kFinishItems));

HINSTANCE SheetModule()
{
    static HINSTANCE module = [] {
        BackupText(0);
        HINSTANCE m = RegisterStringTable("LumvexBackup", kSheetStrings);
        RegisterDialog(m, IDD_WELCOME, kWelcomeDialog);
        RegisterDialog(m, IDD_UPDATE, kUpdateDialog);
        RegisterDialog(m, IDD_TYPE, kTypeDialog);
        RegisterDialog(m, IDD_LOCATION, kLocationDialog);
        RegisterDialog(m, IDD_SUMMARY, kSummaryDialog);
        RegisterDialog(m, IDD_WRITE, kWriteDialog);
        RegisterDialog(m, IDD_FINISH, kFinishDialog);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { SheetModule(); });

std::string Text(UINT id)
{
    SheetModule();
    return BackupText(id);
}

QComboBox* Combo(QWidget* page, int id)
{
    return qobject_cast<QComboBox*>(GetDlgItem(page, id));
}

void ShowItem(QWidget* page, int id, bool shown)
{
    if (QWidget* control = GetDlgItem(page, id))
        control->setVisible(shown);
}

// What every page shares: the engine and how questions are asked.
struct Shared {
    CBackupWizard* wizard;
    std::function<int(UINT, UINT)> ask;
    int Ask(QWidget* page, UINT id, UINT type) const
    {
        return ask ? ask(id, type) : MessageBox(WindowHandle(page), Text(id).c_str(), "Lumvex", type);
    }
};

class BackupPage : public PropertyPage {
public:
    BackupPage(const Shared& shared, UINT dialog, UINT title, UINT subtitle) : PropertyPage(""), shared_(shared)
    {
        LoadTemplate(SheetModule(), dialog);
        if (title)
            SetHeader(Text(title).c_str(), Text(subtitle).c_str());
        else
            SetExterior(true);
    }
    void OnHelp() override { OpenBackupHelp(); }

protected:
    // F1 on a control opens its own topic; on any other, the page's.
    void PopUpHelp(std::vector<ControlHelpTopic> table) { ControlHelp(this, std::move(table), kHelpTopic); }
    void Buttons(DWORD flags)
    {
        if (Sheet())
            Sheet()->SetWizardButtons(flags);
    }
    int Say(UINT id, UINT type = MB_OK) { return shared_.Ask(this, id, type); }
    CBackupWizard& Wizard() { return *shared_.wizard; }
    const Shared& shared_;
};

class WelcomePageWindow : public BackupPage {
public:
    explicit WelcomePageWindow(const Shared& shared) : BackupPage(shared, IDD_WELCOME, 0, 0)
    {
        PopUpHelp({{6362, 4301}, {6363, 4302}});
        SetDlgItemText(this, IDC_WELCOME_TITLE, Text(6210).c_str());
        if (QWidget* title = GetDlgItem(this, IDC_WELCOME_TITLE))
            title->setFont(CreateTitleFont());
        SetDlgItemText(this, IDC_WELCOME_TEXT, Text(6212).c_str());
    }
    BOOL OnSetActive() override
    {
        Buttons(PSWIZB_NEXT);
        WelcomePage page;
        Wizard().InitWelcomePage(page);
        EnableDlgItem(this, IDC_UPDATE_BACKUP, page.updateEnabled);
        CheckButton(this, IDC_UPDATE_BACKUP, page.updateChoice);
        CheckButton(this, IDC_NEW_BACKUP, !page.updateChoice);
        return TRUE;
    }
    LRESULT OnWizardNext() override
    {
        WelcomePage page;
        page.updateEnabled = GetDlgItem(this, IDC_UPDATE_BACKUP)->isEnabled();
        page.updateChoice = page.updateEnabled && ButtonChecked(this, IDC_UPDATE_BACKUP);
        Wizard().ApplyWelcomePage(page);
        return page.updateChoice ? kUpdatePage : kTypePage;
    }
};

class UpdatePageWindow : public BackupPage {
public:
    explicit UpdatePageWindow(const Shared& shared) : BackupPage(shared, IDD_UPDATE, 6202, 6203)
    {
        PopUpHelp({{6156, 4331}});
    }
    BOOL OnSetActive() override
    {
        if (!filled_) {
            filled_ = true;
            Wizard().FillUpdateList(page_);
            if (QComboBox* combo = Combo(this, IDC_UPDATE_SETS)) {
                for (const UpdatePage::Entry& entry : page_.entries)
                    combo->addItem(QString::fromStdString(entry.name), QVariant::fromValue<uint>(entry.data));
                combo->setCurrentIndex(page_.selection);
            }
            ShowDetails();
        }
        Buttons(PSWIZB_BACK | PSWIZB_NEXT);
        return TRUE;
    }
    void OnControlNotify(int id, WORD code) override
    {
        if (id == IDC_UPDATE_SETS && code == CBN_SELCHANGE)
            ShowDetails();
    }
    LRESULT OnWizardNext() override
    {
        Read();
        const int answer = Wizard().PrepareUpdate(page_);
        if (answer >= 0)
            return Wizard().ChooseBurner() ? kLocationPage : kSummaryPage;
        static const std::pair<int, UINT> kRefusals[] = {{-3, 11467}, {-4, 11468}, {-5, 11479}, {-6, 11499}};
        if (answer != -1) {
            UINT id = 11498;
            for (const auto& [code, text] : kRefusals)
                if (code == answer)
                    id = text;
            Say(id);
        }
        return -1;
    }

private:
    void Read()
    {
        QComboBox* combo = Combo(this, IDC_UPDATE_SETS);
        page_.selection = combo ? combo->currentIndex() : -1;
    }
    void ShowDetails()
    {
        Read();
        SetDetails details;
        if (!Wizard().ShowUpdateDetails(page_, details))
            return;
        SetDlgItemText(this, 11032, details.date.c_str());
        SetDlgItemText(this, 6158, details.location.c_str());
        SetDlgItemText(this, 6123, details.thumbnails.c_str());
        SetDlgItemText(this, 6124, details.fileKinds.c_str());
        SetDlgItemText(this, 6125, details.source.c_str());
        ShowItem(this, 6125, details.sourceShown);
        ShowItem(this, 6374, details.sourceShown);
    }
    UpdatePage page_;
    bool filled_ = false;
};

class TypePageWindow : public BackupPage {
public:
    explicit TypePageWindow(const Shared& shared) : BackupPage(shared, IDD_TYPE, 6216, 6218)
    {
        PopUpHelp({{6159, 4311},
                   {6160, 4312},
                   {6161, 4313},
                   {6119, 4314},
                   {6337, 4315},
                   {6338, 4316},
                   {6340, 4317},
                   {6168, 4318},
                   {6372, 4318},
                   {6169, 4318},
                   {6170, 4318},
                   {6167, 4318}});
        TypePage page;
        Wizard().InitTypePage(page);
        static constexpr int kThumbnails[] = {IDC_NO_THUMBNAILS, IDC_DISC_THUMBNAILS, IDC_ALL_THUMBNAILS};
        static constexpr int kScopes[] = {IDC_LOCAL_DRIVES, IDC_NETWORK_DRIVES, IDC_ONE_FOLDER};
        CheckButton(this, kThumbnails[std::clamp(page.thumbnails, 0, 2)], true);
        CheckButton(this, kScopes[std::clamp(page.scope, 0, 2)], true);
        CheckButton(this, IDC_BACKUP_FILES, page.files);
        CheckButton(this, IDC_IMAGES, page.images);
        CheckButton(this, IDC_MEDIA, page.media);
        CheckButton(this, IDC_ARCHIVES, page.archives);
        SetDlgItemText(this, IDC_FOLDER_EDIT, page.rootFolder.c_str());
        Enable();
    }
    BOOL OnSetActive() override
    {
        Buttons(PSWIZB_BACK | PSWIZB_NEXT);
        return TRUE;
    }
    // The update page is passed over; the sheet reads 0 as the neighbouring page, so the jump
    // to the first page is made here.
    LRESULT OnWizardBack() override
    {
        if (Sheet())
            Sheet()->SetActivePage(kWelcomePage);
        return -1;
    }
    bool OnCommand(UINT id) override
    {
        switch (id) {
        case IDC_BACKUP_FILES:
        case IDC_LOCAL_DRIVES:
        case IDC_NETWORK_DRIVES:
        case IDC_ONE_FOLDER:
            Enable();
            return true;
        case IDC_FOLDER_BROWSE: {
            const QString folder = QFileDialog::getExistingDirectory(
                this, QString(), QString::fromStdString(GetDlgItemText(this, IDC_FOLDER_EDIT)),
                QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
            if (!folder.isEmpty())
                SetDlgItemText(this, IDC_FOLDER_EDIT, folder.toStdString().c_str());
            return true;
        }
        default:
            return BackupPage::OnCommand(id);
        }
    }
    LRESULT OnWizardNext() override
    {
        TypePage page;
        page.thumbnails = ButtonChecked(this, IDC_ALL_THUMBNAILS) ? 2 : ButtonChecked(this, IDC_DISC_THUMBNAILS) ? 1 : 0;
        page.files = ButtonChecked(this, IDC_BACKUP_FILES);
        page.images = ButtonChecked(this, IDC_IMAGES);
        page.media = ButtonChecked(this, IDC_MEDIA);
        page.archives = ButtonChecked(this, IDC_ARCHIVES);
        page.scope = ButtonChecked(this, IDC_ONE_FOLDER) ? 2 : ButtonChecked(this, IDC_NETWORK_DRIVES) ? 1 : 0;
        if (page.files) {
            if (!page.images && !page.media && !page.archives) {
                Say(11496);
                return -1;
            }
            if (page.scope == 2) {
                std::string folder = GetDlgItemText(this, IDC_FOLDER_EDIT);
                if (!folder.empty()) {
                    folder = files::AbsolutePath(folder);
                    SetDlgItemText(this, IDC_FOLDER_EDIT, folder.c_str());
                }
                if (folder.empty() || !files::IsFolder(folder)) {
                    Say(11497);
                    if (QWidget* edit = GetDlgItem(this, IDC_FOLDER_EDIT))
                        edit->setFocus();
                    return -1;
                }
                page.rootFolder = folder;
            }
        }
        Wizard().ApplyTypePage(page);
        return kLocationPage;
    }

private:
    void Enable()
    {
        const bool files = ButtonChecked(this, IDC_BACKUP_FILES);
        for (int id : {IDC_IMAGES, IDC_MEDIA, IDC_ARCHIVES, IDC_SOURCE_GROUP, IDC_LOCAL_DRIVES, IDC_NETWORK_DRIVES,
                       IDC_ONE_FOLDER})
            EnableDlgItem(this, id, files);
        const bool folder = files && ButtonChecked(this, IDC_ONE_FOLDER);
        EnableDlgItem(this, IDC_FOLDER_EDIT, folder);
        EnableDlgItem(this, IDC_FOLDER_BROWSE, folder);
    }
};

class LocationPageWindow : public BackupPage {
public:
    explicit LocationPageWindow(const Shared& shared) : BackupPage(shared, IDD_LOCATION, 6241, 6244)
    {
        PopUpHelp({{11007, 4321}, {6175, 4322}});
    }
    BOOL OnSetActive() override
    {
        if (!filled_) {
            filled_ = true;
            Wizard().FillDestinationList(page_);
            Refill();
        }
        Buttons(PSWIZB_BACK | PSWIZB_NEXT);
        Wizard().InitLocationPage(page_);
        SetDlgItemText(this, IDC_LOCATION_PROMPT, Text(page_.mayAskName ? 6222 : 6221).c_str());
        SetDlgItemText(this, IDC_SET_NAME, page_.name.c_str());
        for (int id : {IDC_DESTINATION_BROWSE, IDC_SET_NAME, IDC_SET_NAME_LABEL})
            ShowItem(this, id, page_.mayAskName);
        return TRUE;
    }
    LRESULT OnWizardBack() override { return Wizard().UpdateChosen() ? kUpdatePage : kTypePage; }
    bool OnCommand(UINT id) override
    {
        if (id != IDC_DESTINATION_BROWSE)
            return BackupPage::OnCommand(id);
        Browse();
        return true;
    }
    LRESULT OnWizardNext() override
    {
        QListWidget* list = List();
        page_.selection = list ? list->currentRow() : -1;
        page_.name = GetDlgItemText(this, IDC_SET_NAME);
        const int answer = Wizard().ApplyLocationPage(page_);
        if (answer == 0)
            return kSummaryPage;
        Say(answer == -3 ? 11422 : answer == -1 ? 6232 : 6227);
        return -1;
    }

private:
    QListWidget* List() { return qobject_cast<QListWidget*>(GetDlgItem(this, IDC_DESTINATIONS)); }
    void Refill()
    {
        QListWidget* list = List();
        if (!list)
            return;
        list->clear();
        for (const LocationPage::Entry& entry : page_.entries)
            list->addItem(QString::fromStdString(entry.text));
        list->setCurrentRow(page_.entries.empty() ? -1 : 0);
    }
    void Browse()
    {
        QListWidget* list = List();
        const int row = list ? list->currentRow() : -1;
        QString start;
        if (row >= 0 && std::size_t(row) < page_.entries.size() && page_.entries[std::size_t(row)].data == 0)
            start = QString::fromStdString(page_.entries[std::size_t(row)].text);
        const QString chosen = QFileDialog::getExistingDirectory(this, QString::fromStdString(Text(6237)), start,
                                                                 QFileDialog::DontUseNativeDialog);
        if (!chosen.isEmpty())
            AddFolder(chosen.toStdString());
    }

public:
    // A browsed folder: selected when listed, else put first.
    void AddFolder(const std::string& folder)
    {
        if (!IsFolderWritableHere(folder)) {
            Say(11424);
            return;
        }
        for (std::size_t i = 0; i < page_.entries.size(); ++i)
            if (page_.entries[i].data == 0 &&
                QString::fromStdString(page_.entries[i].text)
                        .compare(QString::fromStdString(folder), Qt::CaseInsensitive) == 0) {
                Say(11423);
                List()->setCurrentRow(int(i));
                return;
            }
        page_.entries.insert(page_.entries.begin(), {folder, 0});
        Refill();
    }

private:
    static bool IsFolderWritableHere(const std::string& folder)
    {
        return files::IsFolder(folder) && files::CheckWritableAlone(folder) == ERROR_SUCCESS;
    }
    LocationPage page_;
    bool filled_ = false;
};

class SummaryPageWindow : public BackupPage {
    // A path longer than its line loses its middle, not its end; the whole path is the tip.
    void ShowPath(int id, const std::string& path)
    {
        auto* label = qobject_cast<QLabel*>(GetDlgItem(this, id));
        if (!label) {
            SetDlgItemText(this, id, path.c_str());
            return;
        }
        const QString whole = QString::fromStdString(path);
        label->setToolTip(whole);
        label->setText(label->fontMetrics().elidedText(whole, Qt::ElideMiddle, label->width()));
    }

public:
    explicit SummaryPageWindow(const Shared& shared) : BackupPage(shared, IDD_SUMMARY, 6253, 6255) { PopUpHelp({}); }
    BOOL OnSetActive() override
    {
        Buttons(PSWIZB_BACK | PSWIZB_NEXT);
        SetDetails summary;
        Wizard().ShowSummary(summary);
        SetDlgItemText(this, 6154, summary.name.c_str());
        SetDlgItemText(this, 6155, summary.date.c_str());
        ShowPath(6156, summary.location);
        SetDlgItemText(this, 11004, summary.thumbnails.c_str());
        SetDlgItemText(this, 11005, summary.fileKinds.c_str());
        SetDlgItemText(this, 6081, summary.source.c_str());
        ShowItem(this, 6081, summary.sourceShown);
        ShowItem(this, 11033, summary.sourceShown);
        PostMessage(WindowHandle(this), kEstimateMessage, 0, 0);
        return TRUE;
    }
    LRESULT OnMessage(Message& message) override
    {
        if (message.message != kEstimateMessage)
            return 0;
        SetDlgItemText(this, IDC_SUMMARY_SIZE, Wizard().EstimateBackupSize().c_str());
        return 1;
    }
    LRESULT OnWizardBack() override
    {
        if (Wizard().UpdateChosen())
            return Wizard().ChooseBurner() ? kLocationPage : kUpdatePage;
        return kLocationPage;
    }
    LRESULT OnWizardNext() override
    {
        const int answer = Wizard().CheckBeforeBackup();
        if (answer >= 0)
            return Wizard().IsDiscBackup() ? kWritePage : kProgressPage;
        if (answer == -1 || answer == -2 || answer == -3)
            Say(answer == -1 ? 11495 : answer == -2 ? 11467 : 11486);
        return -1;
    }
};

class WritePageWindow : public BackupPage {
public:
    explicit WritePageWindow(const Shared& shared) : BackupPage(shared, IDD_WRITE, 6257, 6259)
    {
        SetDlgItemText(this, IDC_DVD_NOTE, Text(11507).c_str());
    }
    void OnHelp() override {}
    BOOL OnSetActive() override
    {
        Buttons(PSWIZB_NEXT);
        if (!prepared_) {
            prepared_ = true;
            PostMessage(WindowHandle(this), kInitWriteMessage, 0, 0);
        }
        return TRUE;
    }
    LRESULT OnMessage(Message& message) override
    {
        if (message.message != kInitWriteMessage)
            return 0;
        if (!Wizard().InitWriteOptions(page_)) {
            if (Sheet())
                Sheet()->PressButton(PSBTN_CANCEL);
            return 1;
        }
        if (QComboBox* combo = Combo(this, IDC_WRITE_SPEEDS)) {
            combo->clear();
            for (const WritePage::Speed& speed : page_.speeds)
                combo->addItem(QString::fromStdString(speed.text), QVariant::fromValue<uint>(speed.data));
            combo->setCurrentIndex(page_.selection);
        }
        CheckButton(this, IDC_FINALISE, page_.finalise);
        EnableDlgItem(this, IDC_FINALISE, page_.finaliseEnabled);
        ShowItem(this, IDC_DVD_NOTE, page_.dvdNoteShown);
        return 1;
    }
    LRESULT OnWizardNext() override
    {
        QComboBox* combo = Combo(this, IDC_WRITE_SPEEDS);
        page_.selection = combo ? combo->currentIndex() : -1;
        page_.finalise = ButtonChecked(this, IDC_FINALISE);
        Wizard().ApplyWriteOptions(page_);
        return kProgressPage;
    }

private:
    WritePage page_;
    bool prepared_ = false;
};

class ProgressPageWindow : public CBackupProgressPage {
public:
    explicit ProgressPageWindow(const Shared& shared) : shared_(shared)
    {
        SetHeader(Text(6261).c_str(), Text(6263).c_str());
    }
    BOOL OnSetActive() override
    {
        if (Sheet())
            Sheet()->SetWizardButtons(0);
        PostMessage(WindowHandle(this), kStartRunMessage, 0, 0);
        return TRUE;
    }
    LRESULT OnMessage(Message& message) override
    {
        if (message.message != kStartRunMessage)
            return 0;
        const bool done = shared_.wizard->RunBackup(this) != 0;
        if (Sheet())
            Sheet()->PressButton(done ? PSBTN_NEXT : PSBTN_CANCEL);
        return 1;
    }
    void OnHelp() override { OpenBackupHelp(); }

private:
    const Shared& shared_;
};

class FinishPageWindow : public BackupPage {
public:
    explicit FinishPageWindow(const Shared& shared) : BackupPage(shared, IDD_FINISH, 0, 0) { PopUpHelp({}); }
    BOOL OnSetActive() override
    {
        Buttons(PSWIZB_FINISH);
        DisableSheetCancel(this);
        std::string name;
        std::string message;
        Wizard().ShowFinish(&name, &message);
        SetDlgItemText(this, IDC_FINISH_NAME, name.c_str());
        SetDlgItemText(this, IDC_FINISH_MESSAGE, message.c_str());
        if (QWidget* text = GetDlgItem(this, IDC_FINISH_MESSAGE))
            text->setFont(CreateTitleFont());
        return TRUE;
    }
};

// The pages' shared state lives as long as the sheet.
class SharedHolder : public QObject {
public:
    Shared shared;
};

} // namespace

void backup::OpenBackupHelp()
{
    OpenProgramHelp(kHelpTopic);
}

void backup::BuildBackupSheet(PropertySheet& sheet, CBackupWizard* wizard, std::function<int(UINT, UINT)> ask)
{
    auto* holder = new SharedHolder;
    holder->setParent(&sheet);
    holder->shared = Shared{wizard, std::move(ask)};
    const Shared& shared = holder->shared;
    sheet.setWindowTitle(QString::fromStdString(Text(6214)));
    sheet.AddPage(new WelcomePageWindow(shared));
    sheet.AddPage(new UpdatePageWindow(shared));
    sheet.AddPage(new TypePageWindow(shared));
    sheet.AddPage(new LocationPageWindow(shared));
    sheet.AddPage(new SummaryPageWindow(shared));
    sheet.AddPage(new WritePageWindow(shared));
    sheet.AddPage(new ProgressPageWindow(shared));
    sheet.AddPage(new FinishPageWindow(shared));
    sheet.SetWizardMode();
    sheet.SetWizard97(QImage(), QImage());
    sheet.ShowHelpButton();
}

void CBackupWizard::Run(const std::string& cataloguePath, const std::string& registryKeyPath,
                        CDataManagerContext* context, bool discWriting)
{
    registryKeyPath_ = registryKeyPath;
    context_ = context;
    discWriting_ = discWriting;
    if (discWriting)
        burner_ = std::make_unique<CBurnerWrapper>();
    if (cataloguePath.empty())
        return;
    cataloguePath_ = cataloguePath;
    LoadBackupList();
    PropertySheet sheet(Text(6214).c_str());
    BuildBackupSheet(sheet, this);
    sheet.DoModal();
}
