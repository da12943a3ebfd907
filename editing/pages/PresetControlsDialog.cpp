#include "editing/pages/PresetControlsDialog.h"

#include "core/RegKey.h"
#include "editing/pages/PageResources.h"
#include "editing/pages/PresetNameDialog.h"
#include "editing/pages/TabFilterPage.h"
#include "platform/base/Text.h"
#include "platform/ui/ImageResources.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include <cstdio>
#include <cstring>

namespace {

QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The list keeps its entries in the order a sorted list box would: without regard to case.
bool SortsBefore(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

QIcon IconOf(UINT id)
{
    return QIcon(QPixmap::fromImage(LoadIconImage(EditingPagesInstance(), id, 16, 16)));
}

} // namespace

CPresetControlsDialog::CPresetControlsDialog() = default;

CPresetControlsDialog::~CPresetControlsDialog() = default;

BOOL CPresetControlsDialog::Create(CTabFilterPage* owner)
{
    owner_ = owner;
    setParent(owner, Qt::Widget);
    if (!LoadTemplate(EditingPagesInstance(), IDD_PRESET_STRIP))
        return FALSE;
    ConnectButtons();
    OnInitDialog();
    move(0, 0);
    show();
    return TRUE;
}

BOOL CPresetControlsDialog::OnInitDialog()
{
    list_ = qobject_cast<QComboBox*>(Item(IDC_PRESET_LIST));
    save_ = qobject_cast<QPushButton*>(Item(IDC_PRESET_SAVE));
    delete_ = qobject_cast<QPushButton*>(Item(IDC_PRESET_DELETE));
    if (save_) {
        save_->setIcon(IconOf(IDI_PRESET_SAVE));
        save_->setToolTip(QString::fromUtf8(PageString(IDS_SAVE_PRESET_TIP)));
    }
    if (delete_) {
        delete_->setIcon(IconOf(IDI_PRESET_DELETE));
        delete_->setToolTip(QString::fromUtf8(PageString(IDS_DELETE_PRESET_TIP)));
    }
    Commands().On(IDC_PRESET_SAVE, [this] { OnSave(); });
    Commands().On(IDC_PRESET_DELETE, [this] { OnDelete(); });
    SetListTip({});
    return TRUE;
}

void CPresetControlsDialog::OnControlNotify(int id, WORD code)
{
    if (id == IDC_PRESET_LIST && code == CBN_SELCHANGE)
        OnSelectionChanged();
}

// ---- Entries --------------------------------------------------------------------------------

int CPresetControlsDialog::GetCount() const
{
    return list_ ? list_->count() : 0;
}

int CPresetControlsDialog::GetCurSel() const
{
    return list_ ? list_->currentIndex() : -1;
}

std::string CPresetControlsDialog::GetName(int index) const
{
    return index >= 0 && index < GetCount() ? list_->itemText(index).toStdString() : std::string();
}

const FilterSettings* CPresetControlsDialog::GetEntry(int index) const
{
    return RecordAt(index);
}

FilterSettings* CPresetControlsDialog::RecordAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return reinterpret_cast<FilterSettings*>(list_->itemData(index).value<quintptr>());
}

int CPresetControlsDialog::AddEntry(std::unique_ptr<FilterSettings> record)
{
    if (!list_)
        return -1;
    const QString name = QString::fromUtf8(record->GetText() ? record->GetText() : "");
    int at = 0;
    while (at < list_->count() && !SortsBefore(name, list_->itemText(at)))
        ++at;
    list_->insertItem(at, name, QVariant::fromValue(reinterpret_cast<quintptr>(record.get())));
    records_.push_back(std::move(record));
    return at;
}

void CPresetControlsDialog::RemoveEntry(int index)
{
    FilterSettings* record = RecordAt(index);
    list_->removeItem(index);
    std::erase_if(records_, [record](const auto& kept) { return kept.get() == record; });
}

void CPresetControlsDialog::ClearEntries()
{
    if (list_)
        list_->clear();
    records_.clear();
}

int CPresetControlsDialog::FindStoredName(const char* name, int from) const
{
    for (int i = from; i < GetCount(); ++i) {
        if (AsciiEqualsNoCase(GetName(i), name))
            return i;
    }
    return -1;
}

void CPresetControlsDialog::SetListTip(const std::string& text)
{
    listTip_ = text;
    if (list_)
        list_->setToolTip(Utf8(text));
}

std::unique_ptr<FilterSettings> CPresetControlsDialog::CurrentSettings(const char* name) const
{
    auto record = std::make_unique<FilterSettings>();
    record->SetText(name);
    if (owner_)
        owner_->SaveSettings(record.get());
    return record;
}

// ---- The store ------------------------------------------------------------------------------

std::string CPresetControlsDialog::KeyPath() const
{
    return std::string(PageString(IDS_PRESETS_KEY)) + presetKey_.value_or("");
}

BOOL CPresetControlsDialog::LoadPresets(const char* key)
{
    ClearEntries();
    presetKey_ = key ? key : "";
    const std::string path = KeyPath();
    RegKey store;
    if (path.size() > kMaxKeyPath || store.OpenReadKey(HKEY_CURRENT_USER, path.c_str()) != ERROR_SUCCESS)
        return FALSE;
    StringTable names;
    names.SetOwnsItems(true);
    store.ListValueNames(names);
    for (std::int32_t i = 0; i < names.GetCount(); ++i) {
        DWORD size = 0;
        std::unique_ptr<BYTE[]> data(store.ReadValueAlloc(names[i], &size));
        if (!data)
            continue;
        auto record = std::make_unique<FilterSettings>();
        record->SetText(names[i]);
        record->SetData(static_cast<int>(size), data.get());
        AddEntry(std::move(record));
    }
    EnablePresetControls(GetCount() > 0);
    if (GetCount() > 0)
        list_->setCurrentIndex(0);
    return TRUE;
}

BOOL CPresetControlsDialog::SavePresets()
{
    if (!presetKey_)
        return FALSE;
    const std::string path = KeyPath();
    if (path.size() > kMaxKeyPath)
        return FALSE;
    std::vector<RegValueEntry> values;
    for (int i = 0; i < GetCount(); ++i) {
        const FilterSettings* record = RecordAt(i);
        int size = 0;
        const BYTE* data = record ? record->GetData(&size) : nullptr;
        if (record && record->GetText())
            values.push_back({record->GetText(), REG_BINARY, data, static_cast<DWORD>(data ? size : 0)});
    }
    return RegReplaceKeyValues(HKEY_CURRENT_USER, path.c_str(), values.data(), static_cast<DWORD>(values.size())) ==
           ERROR_SUCCESS;
}

BOOL CPresetControlsDialog::LoadDefaultPresets()
{
    if (owner_)
        owner_->AddDefaultPresets(this);
    if (GetCount() > 0)
        list_->setCurrentIndex(0);
    else
        EnablePresetControls(FALSE);
    return TRUE;
}

void CPresetControlsDialog::AddPreset(const char* name, int size, const void* document)
{
    EnablePresetControls(TRUE);
    auto record = std::make_unique<FilterSettings>();
    record->SetText(name);
    record->SetData(size, document);
    AddEntry(std::move(record));
}

void CPresetControlsDialog::EnablePresetControls(BOOL enable)
{
    if (!enable)
        ClearEntries();
    if (list_)
        list_->setEnabled(enable);
    if (delete_)
        delete_->setEnabled(enable);
}

// ---- Selection ------------------------------------------------------------------------------

void CPresetControlsDialog::OnSelectionChanged()
{
    const int index = GetCurSel();
    FilterSettings* record = RecordAt(index);
    std::string tip;
    if (record && owner_) {
        tip = GetName(index);
        owner_->LoadSettings(record);
    }
    SetListTip(tip);
}

void CPresetControlsDialog::DeselectIfChanged()
{
    const FilterSettings* record = RecordAt(GetCurSel());
    if (!record) {
        if (list_)
            list_->setCurrentIndex(-1);
        return;
    }
    if (!CurrentSettings(record->GetText())->Equals(*record))
        list_->setCurrentIndex(-1);
}

void CPresetControlsDialog::SelectLastUsed()
{
    const char* lastUsed = PageString(IDS_LAST_USED_PRESET);
    for (int i = 0; i < GetCount(); ++i) {
        const FilterSettings* record = RecordAt(i);
        if (record && record->GetText() && std::strcmp(record->GetText(), lastUsed) == 0) {
            list_->setCurrentIndex(i);
            OnSelectionChanged();
        }
    }
}

void CPresetControlsDialog::RememberLastUsed()
{
    const char* lastUsed = PageString(IDS_LAST_USED_PRESET);
    std::unique_ptr<FilterSettings> record = CurrentSettings(lastUsed);
    EnablePresetControls(GetCount() > 0);
    // Only the entry of that very name goes: a user's preset whose name merely starts with it
    // is the user's.
    for (int at = FindStoredName(lastUsed); at >= 0; at = FindStoredName(lastUsed, at))
        RemoveEntry(at);
    const int at = AddEntry(std::move(record));
    if (at >= 0)
        list_->setCurrentIndex(at);
    // The list holds the entry now: a disabled list would keep it from being chosen or deleted.
    EnablePresetControls(TRUE);
}

// ---- Save and Delete ------------------------------------------------------------------------

bool CPresetControlsDialog::AskToReplace(const char* name)
{
    // The store keeps one value per name without regard to case, so "soft" replaces "Soft".
    for (int at = FindStoredName(name); at >= 0; at = FindStoredName(name, at)) {
        if (MessageBox(WindowHandle(this), PageString(IDS_REPLACE_PRESET), PageString(IDS_REPLACE_PRESET_CAPTION),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        RemoveEntry(at);
    }
    return true;
}

void CPresetControlsDialog::OnSave()
{
    char name[kPresetNameBufferSize] = {};
    setEnabled(false);
    const std::intptr_t answer = RunPresetNameDialog(WindowHandle(this), name);
    setEnabled(true);
    if (answer != IDOK)
        return;
    if (!name[0]) {
        MessageBox(WindowHandle(this), PageString(IDS_EMPTY_PRESET_NAME), PageString(IDS_EMPTY_NAME_CAPTION),
                   MB_ICONWARNING);
        return;
    }
    if (!AskToReplace(name))
        return;
    const int at = AddEntry(CurrentSettings(name));
    if (at >= 0)
        list_->setCurrentIndex(at);
    SetListTip(name);
    EnablePresetControls(TRUE);
}

void CPresetControlsDialog::OnDelete()
{
    const int index = GetCurSel();
    if (!RecordAt(index))
        return;
    const std::string name = GetName(index);
    const char* format = PageString(IDS_CONFIRM_DELETE_PRESET);
    std::vector<char> text(std::strlen(format) + name.size() + 1);
    std::snprintf(text.data(), text.size(), format, name.c_str());
    if (MessageBox(WindowHandle(this), text.data(), PageString(IDS_CONFIRM_DELETE_CAPTION),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    RemoveEntry(index);
    if (GetCount() > 0) {
        list_->setCurrentIndex(0);
        OnSelectionChanged();
        return;
    }
    EnablePresetControls(FALSE);
    SetListTip({});
}
