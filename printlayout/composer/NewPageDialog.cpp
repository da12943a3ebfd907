#include "printlayout/composer/NewPageDialog.h"

#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Page.h"

#include <QComboBox>

#include <mutex>
#include <vector>

namespace {

enum : int { IDC_NEW_PAGE_LABEL = 1142, IDC_NEW_PAGE_STYLES = 1005 };

constexpr DWORD kNewPageChild = dialogstyles::kVisible | WS_TABSTOP;
constexpr int kNameBytes = 1024;

const DialogItemResource kNewPageItems[] = {
    {"Static", "頁面樣式(&S):", IDC_NEW_PAGE_LABEL, 7, 9, 50, 10, dialogstyles::kVisible},
    {"ComboBox", "", IDC_NEW_PAGE_STYLES, 60, 7, 160, 100, kNewPageChild | CBS_DROPDOWNLIST},
};

void RegisterNewPageDialog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static const DialogResource dialog = {"新增頁面", 0,          0, 227,           24,
                                              DS_SETFONT, "新細明體", 9, kNewPageItems, std::size(kNewPageItems)};
        RegisterDialog(ComposerInstance(), NewPageDialog::IDD, dialog);
    });
}
[[maybe_unused]] const bool kNewPageTemplatesListed = ListDialogTemplates([] { RegisterNewPageDialog(); });

std::string StyleName(const CPageManager& manager, int lib, int style)
{
    std::vector<char> name(kNameBytes, '\0');
    if (!manager.GetPageStyleName(lib, style, name.data(), kNameBytes))
        return {};
    return name.data();
}

} // namespace

NewPageDialog::NewPageDialog(CPageManager* manager, QWidget* parent) : DialogBase(parent), manager_(manager)
{
    RegisterNewPageDialog();
    LoadTemplate(ComposerInstance(), IDD);
}

NewPageDialog::~NewPageDialog()
{
    DeletePreview();
}

QComboBox* NewPageDialog::StyleList()
{
    return qobject_cast<QComboBox*>(Item(IDC_NEW_PAGE_STYLES));
}

void NewPageDialog::FillStyles(const std::string& defaultStyle, const std::string& lastStyle, int* defaultAt,
                               int* lastAt)
{
    QComboBox* list = StyleList();
    if (!list || !manager_)
        return;
    list->clear();
    for (int lib = 0; lib < manager_->GetNumLibs(); ++lib)
        for (int style = 0; style < manager_->GetPageNumStyles(lib); ++style) {
            const std::string name = StyleName(*manager_, lib, style);
            list->addItem(QString::fromStdString(name));
            // A later equal entry wins, as the list shows the libraries in load order.
            if (defaultAt && name == defaultStyle)
                *defaultAt = list->count() - 1;
            if (lastAt && !lastStyle.empty() && name == lastStyle)
                *lastAt = list->count() - 1;
        }
}

BOOL NewPageDialog::OnInitDialog()
{
    const std::string defaultStyle = ComposerString(IDS_TC_DEFAULT_PAGE_STYLE);
    std::string lastStyle;
    if (!ReadRegistryString(HKEY_CURRENT_USER, kProductKey, "LastNewPageStyle", kNameBytes, &lastStyle))
        lastStyle.clear();
    int defaultAt = -1;
    int lastAt = -1;
    FillStyles(defaultStyle, lastStyle, &defaultAt, &lastAt);
    // Without a style to choose there is no form, and so no button but the list.
    if (!manager_ || manager_->GetNumLibs() == 0 || !StyleList() || StyleList()->count() == 0) {
        ResourceMessageBox(ComposerInstance(), IDS_TC_NO_PAGE_TYPE, MB_OK | MB_ICONWARNING);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (QComboBox* list = StyleList())
        list->setCurrentIndex(lastAt >= 0 ? lastAt : defaultAt >= 0 ? defaultAt : 0);
    OnStyleChange();
    return TRUE;
}

void NewPageDialog::ReleaseForm()
{
    if (!preview_)
        return;
    if (QWidget* form = preview_->GetPropertiesView())
        form->hide();
    preview_->ReleasePropertiesFormView();
}

void NewPageDialog::DeletePreview()
{
    if (!preview_)
        return;
    ReleaseForm();
    CPage* old = preview_;
    preview_ = nullptr;
    if (manager_)
        manager_->Delete(old);
}

void NewPageDialog::OnStyleChange()
{
    DeletePreview();
    QComboBox* list = StyleList();
    if (!list || !manager_ || list->currentIndex() < 0)
        return;
    const std::string name = list->currentText().toStdString();
    preview_ = manager_->New(name.c_str(), nullptr);
    if (!preview_)
        return;
    preview_->SetIsInEditor(1);
    // The form goes below the list and tells how large the dialog must be to hold it.
    QSize size(0, list->geometry().bottom() + 1);
    if (!preview_->CreatePropertiesFormView(this, size))
        return;
    resize(size);
    // A form narrower than the list's place keeps the list inside the dialog, with the margin
    // the label has on the left.
    QWidget* label = Item(IDC_NEW_PAGE_LABEL);
    const int margin = label ? label->x() : 0;
    QRect place = list->geometry();
    if (place.right() >= size.width() - margin) {
        place.setRight(size.width() - margin - 1);
        list->setGeometry(place);
    }
}

void NewPageDialog::OnControlNotify(int id, WORD code)
{
    if (id == IDC_NEW_PAGE_STYLES && code == CBN_SELCHANGE)
        OnStyleChange();
}

bool NewPageDialog::OnCommand(UINT id)
{
    switch (id) {
    case ID_ACCEPT:
        ended_ = true;
        if (preview_) {
            std::vector<char> name(kNameBytes, '\0');
            preview_->GetName(name.data(), kNameBytes);
            chosenStyle_ = name.data();
        }
        EndDialog(IDOK);
        return true;
    case ID_CANCEL:
        ended_ = true;
        EndDialog(IDCANCEL);
        return true;
    case ID_RESTART:
        OnInitDialog();
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}

void NewPageDialog::OnOK()
{
    if (preview_)
        preview_->OnViewOK();
}

void NewPageDialog::OnCancel()
{
    ended_ = false;
    if (preview_)
        preview_->OnViewCancel();
    // A page whose form does not answer must not trap the user in the dialog.
    if (!ended_)
        EndDialog(IDCANCEL);
}

LRESULT NewPageDialog::WindowProc(Message& message)
{
    if (message.message != WM_REFILL_STYLES)
        return DialogBase::WindowProc(message);
    FillStyles({}, {}, nullptr, nullptr);
    QComboBox* list = StyleList();
    if (list && manager_ && manager_->GetNumLibs() > 0)
        list->setCurrentIndex(manager_->GetPageNumStyles(manager_->GetNumLibs() - 1) - 1);
    OnStyleChange();
    return 0;
}
