#pragma once
// CPresetControlsDialog: the preset strip at the top of a page with presets - a sorted list of
// named settings with Save and Delete. Each entry is a FilterSettings record (the preset's name
// and its command document) that the strip owns; it knows nothing of the page's parameters.
//
// Presets live under "Software\Qor Systems\Fenwork\Presets\" + the page's preset key in the
// user's settings, one REG_BINARY value per preset named after it. While that key does not
// exist the page's built-in presets are offered; once it is written it is the only source.
// Writing replaces the whole set in one change, so a write the store refuses leaves the
// presets stored before. The store compares value names without regard to ASCII case, and so
// does every name comparison here: two presets whose names differ only in case cannot both be
// kept.
//
// Threads: the user-interface thread only.

#include "editing/manager/CommandDocument.h"
#include "editing/manager/FilterInterfaces.h"
#include "platform/ui/Dialogs.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CTabFilterPage;
class QComboBox;
class QPushButton;

class CPresetControlsDialog : public DialogBase, public IDefaultConfigListSet {
public:
    // The longest registry path of a page's presets, in bytes.
    enum : std::size_t { kMaxKeyPath = 1024 };

    CPresetControlsDialog();
    ~CPresetControlsDialog() override;

    // The strip's window, made from its template as a child of the owner page at (0, 0).
    BOOL Create(CTabFilterPage* owner);
    CTabFilterPage* GetOwner() const { return owner_; }

    // Rebuilds the list from the stored key; FALSE (list empty) when the key does not exist.
    BOOL LoadPresets(const char* key);
    // Writes the list as the key's whole contents; FALSE before any LoadPresets or when the
    // store refused (the stored presets then stay as they were).
    BOOL SavePresets();
    // The owner page's built-in presets.
    BOOL LoadDefaultPresets();
    // TRUE enables the list and Delete; FALSE empties the list and disables both. Save stays.
    void EnablePresetControls(BOOL enable);
    // Clears the selection when the page's settings no longer equal the selected preset.
    void DeselectIfChanged();
    // Selects the last-used entry and gives its settings to the page.
    void SelectLastUsed();
    // The page's current settings become the last-used entry, replacing the one before.
    void RememberLastUsed();
    void AddPreset(const char* name, int size, const void* document) override;

    // The buttons and the list's choice, as the user reaches them.
    void OnSave();
    void OnDelete();
    void OnSelectionChanged();

    int GetCount() const;
    int GetCurSel() const;
    std::string GetName(int index) const;
    // Null for a bad index.
    const FilterSettings* GetEntry(int index) const;
    QComboBox* List() const { return list_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* DeleteButton() const { return delete_; }

    BOOL OnInitDialog() override;
    void OnControlNotify(int id, WORD code) override;
    // Enter and Esc leave the strip where it is.
    void OnOK() override {}
    void OnCancel() override {}

private:
    std::string KeyPath() const;
    int AddEntry(std::unique_ptr<FilterSettings> record);
    void RemoveEntry(int index);
    void ClearEntries();
    FilterSettings* RecordAt(int index) const;
    // The first entry whose name the store would take for name, -1 when none.
    int FindStoredName(const char* name, int from = 0) const;
    void SetListTip(const std::string& text);
    std::unique_ptr<FilterSettings> CurrentSettings(const char* name) const;
    bool AskToReplace(const char* name);

    CTabFilterPage* owner_ = nullptr;
    std::optional<std::string> presetKey_;
    QComboBox* list_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    std::vector<std::unique_ptr<FilterSettings>> records_;
    std::string listTip_;
};
