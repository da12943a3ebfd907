#include "comparator/PropertySettingsDlg.h"

#include "browser/panes/PropertyPickers.h"
#include "comparator/ComparatorResources.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataUtility.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QPlainTextEdit>
#include <QTabBar>

namespace {

constexpr DWORD kPropertyChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kCheck = kPropertyChild | BS_AUTOCHECKBOX;

const DialogItemResource kPageItems[] = {
    {"Button", "一般資訊", -1, 7, 7, 230, 48, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Button", "檔案名稱(&N)", IDC_PROP_FILE_NAME, 14, 19, 70, 10, kCheck},
    {"Button", "檔案大小(&S)", IDC_PROP_FILE_SIZE, 90, 19, 70, 10, kCheck},
    {"Button", "影像大小(&I)", IDC_PROP_IMAGE_SIZE, 166, 19, 68, 10, kCheck},
    {"Button", "影像類型(&T)", IDC_PROP_IMAGE_TYPE, 14, 35, 70, 10, kCheck},
    {"Button", "日期(&D)", IDC_PROP_DATE, 90, 35, 70, 10, kCheck},
    {"Button", "其他資料", -1, 7, 60, 230, 100, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Button", "選取中繼資料(&M)...", IDC_PROP_SELECT_METADATA, 14, 72, 80, 14, kPropertyChild | BS_PUSHBUTTON},
    {"Button", "清除(&C)", IDC_PROP_CLEAR, 100, 72, 50, 14, kPropertyChild | BS_PUSHBUTTON},
    {"Edit", "", IDC_PROP_TEMPLATE, 14, 90, 216, 48, kPropertyChild | ES_MULTILINE},
    {"Button", "顯示中繼資料時包含欄位名稱(&F)", IDC_PROP_FIELD_NAMES, 14, 143, 200, 10, kCheck},
};
const DialogResource kPage = {"", 0, 0, 244, 166, DS_SETFONT, "MS Shell Dlg", 8, kPageItems, std::size(kPageItems)};

const DialogItemResource kMainItems[] = {
    {"SysTabControl32", "", IDC_PROPS_TABS, 7, 7, 252, 14, kPropertyChild},
    {"Button", "確定", IDOK, 155, 200, 50, 14, kPropertyChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 209, 200, 50, 14, kPropertyChild | BS_PUSHBUTTON},
};
const DialogResource kMain = {"比較內容設定", 0, 0, 266, 221, DS_SETFONT, "MS Shell Dlg", 8, kMainItems,
                              std::size(kMainItems)};

HINSTANCE PropertyDialogModule()
{
    static const HINSTANCE module = [] {
        HINSTANCE instance = ComparatorInstance();
        RegisterDialog(instance, IDD_COMPARE_PROP_PAGE, kPage);
        RegisterDialog(instance, IDD_COMPARE_PROPS, kMain);
        return instance;
    }();
    return module;
}
[[maybe_unused]] const bool kPropertyTemplatesListed = ListDialogTemplates([] { PropertyDialogModule(); });

void Build(DialogBase* dialog, UINT id)
{
    if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(PropertyDialogModule(), id)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(dialog, *dialogTemplate);
    }
}

QPlainTextEdit* TemplateEdit(QWidget* page)
{
    return qobject_cast<QPlainTextEdit*>(GetDlgItem(page, IDC_PROP_TEMPLATE));
}

} // namespace

// ---- CDlgComparePropSetup

CDlgComparePropSetup::CDlgComparePropSetup(CDataManagerContext* context, QWidget* parent)
    : DialogBase(parent), context_(context)
{
    setWindowFlags(Qt::Widget);
    settings_.showFileName = settings_.showFileSize = settings_.showDimensions = settings_.showType =
        settings_.showDate = 1;
    settings_.includeFieldNames = 0;
    Build(this, IDD_COMPARE_PROP_PAGE);
    ConnectButtons();
}

BOOL CDlgComparePropSetup::OnInitDialog()
{
    CheckDlgButton(this, IDC_PROP_FILE_NAME, settings_.showFileName ? 1 : 0);
    CheckDlgButton(this, IDC_PROP_FILE_SIZE, settings_.showFileSize ? 1 : 0);
    CheckDlgButton(this, IDC_PROP_IMAGE_SIZE, settings_.showDimensions ? 1 : 0);
    CheckDlgButton(this, IDC_PROP_IMAGE_TYPE, settings_.showType ? 1 : 0);
    CheckDlgButton(this, IDC_PROP_DATE, settings_.showDate ? 1 : 0);
    if (QPlainTextEdit* edit = TemplateEdit(this))
        edit->insertPlainText(QString::fromStdString(settings_.metadataTemplate));
    CheckDlgButton(this, IDC_PROP_FIELD_NAMES, settings_.includeFieldNames ? 1 : 0);
    const bool any = !settings_.metadataTemplate.empty();
    EnableDlgItem(this, IDC_PROP_FIELD_NAMES, any);
    EnableDlgItem(this, IDC_PROP_CLEAR, any);
    return TRUE;
}

std::string CDlgComparePropSetup::PickFields()
{
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(context_);
    DataManager::CMetadataManager* manager = context ? context->GetMetadataManager() : nullptr;
    if (!manager)
        return {};
    CMultiplePropertyPickerDialog picker(context, this, 0);
    if (picker.exec() != QDialog::Accepted)
        return {};
    return DataManager::CMetadataUtility::FormatFieldList(*manager, picker.Groups(), picker.Tags());
}

bool CDlgComparePropSetup::OnCommand(UINT id)
{
    switch (id) {
    case IDC_PROP_SELECT_METADATA: {
        const std::string tags = PickFields();
        if (tags.empty())
            return true;
        settings_.metadataTemplate = tags;
        if (QPlainTextEdit* edit = TemplateEdit(this)) {
            edit->insertPlainText(QString::fromStdString(tags));
            edit->setFocus();
        }
        EnableDlgItem(this, IDC_PROP_FIELD_NAMES, true);
        return true;
    }
    case IDC_PROP_CLEAR:
        settings_.metadataTemplate.clear();
        SetDlgItemText(this, IDC_PROP_TEMPLATE, "");
        EnableDlgItem(this, IDC_PROP_CLEAR, false);
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}

void CDlgComparePropSetup::OnControlNotify(int id, WORD code)
{
    if (id == IDC_PROP_TEMPLATE && code == EN_CHANGE)
        EnableDlgItem(this, IDC_PROP_CLEAR, !GetDlgItemText(this, IDC_PROP_TEMPLATE).empty());
}

void CDlgComparePropSetup::ReadControls()
{
    settings_.showFileName = IsDlgButtonChecked(this, IDC_PROP_FILE_NAME) ? 1 : 0;
    settings_.showFileSize = IsDlgButtonChecked(this, IDC_PROP_FILE_SIZE) ? 1 : 0;
    settings_.showDimensions = IsDlgButtonChecked(this, IDC_PROP_IMAGE_SIZE) ? 1 : 0;
    settings_.showType = IsDlgButtonChecked(this, IDC_PROP_IMAGE_TYPE) ? 1 : 0;
    settings_.showDate = IsDlgButtonChecked(this, IDC_PROP_DATE) ? 1 : 0;
    settings_.includeFieldNames = IsDlgButtonChecked(this, IDC_PROP_FIELD_NAMES) ? 1 : 0;
    settings_.metadataTemplate = GetDlgItemText(this, IDC_PROP_TEMPLATE);
}

// ---- CDlgComparePropsMain

CDlgComparePropsMain::CDlgComparePropsMain(CDataManagerContext* context, QWidget* parent)
    : DialogBase(parent), context_(context)
{
    image_.showFileSize = image_.showDimensions = image_.showType = image_.showDate = 1;
    Build(this, IDD_COMPARE_PROPS);
}

CDlgComparePropsMain::~CDlgComparePropsMain() = default;

QTabBar* CDlgComparePropsMain::Tabs() const
{
    return qobject_cast<QTabBar*>(GetDlgItem(const_cast<CDlgComparePropsMain*>(this), IDC_PROPS_TABS));
}

QRect CDlgComparePropsMain::PageRect() const
{
    QTabBar* tabs = Tabs();
    const int top = tabs ? tabs->geometry().bottom() + 1 : 0;
    const int left = tabs ? tabs->geometry().left() : 0;
    const int width = tabs ? tabs->geometry().width() : this->width();
    return QRect(left, top, width, std::max(0, height() - top - 40));
}

BOOL CDlgComparePropsMain::OnInitDialog()
{
    QTabBar* tabs = Tabs();
    if (tabs) {
        tabs->insertTab(0, QString::fromUtf8(ComparatorString(IDS_COMPARE_IMAGE_TAB)));
        tabs->insertTab(1, QString::fromUtf8(ComparatorString(IDS_COMPARE_THUMB_TAB)));
    }
    imagePage_ = std::make_unique<CDlgComparePropSetup>(context_, this);
    thumbPage_ = std::make_unique<CDlgComparePropSetup>(context_, this);
    imagePage_->SetSettings(image_);
    // The thumbnail record's show-metadata switch is not on the page and passes through.
    thumbPage_->SetSettings(thumb_);
    imagePage_->OnInitDialog();
    thumbPage_->OnInitDialog();
    thumbPage_->hide();
    imagePage_->setGeometry(PageRect());
    imagePage_->show();
    imagePage_->raise();
    if (tabs)
        QObject::connect(tabs, &QTabBar::currentChanged, this, [this](int index) { SelectTab(index); });
    return TRUE;
}

void CDlgComparePropsMain::SelectTab(int index)
{
    if (!imagePage_ || !thumbPage_ || index == shownTab_)
        return;
    CDlgComparePropSetup* leaving = index == 0 ? thumbPage_.get() : imagePage_.get();
    CDlgComparePropSetup* coming = index == 0 ? imagePage_.get() : thumbPage_.get();
    leaving->hide();
    leaving->ReadControls();
    (index == 0 ? thumb_ : image_) = leaving->Settings();
    coming->setGeometry(PageRect());
    coming->show();
    coming->raise();
    shownTab_ = index;
}

void CDlgComparePropsMain::OnOK()
{
    DialogBase::OnOK();
    if (imagePage_) {
        imagePage_->ReadControls();
        image_ = imagePage_->Settings();
    }
    if (thumbPage_) {
        thumbPage_->ReadControls();
        thumb_ = thumbPage_->Settings();
    }
}
