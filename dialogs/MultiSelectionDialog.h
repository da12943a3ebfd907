#pragma once
// CMultiSelectionDlg: chooses several values of a catalogue lookup list by moving them between
// an available and a chosen list; OK rewrites the caller's id list in the chosen order.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/Dialogs.h"

#include <cstdint>
#include <functional>
#include <vector>

class CDBLookupListItemRec;
class QTreeWidget;
namespace DataManager {
class CDataManagerContext;
}

enum : int { IDD_MULTI_SELECTION = 215 };

class CMultiSelectionDlg : public DialogBase {
public:
    // Reads the lookup list's items; false when they cannot be read.
    using ItemReader = std::function<bool(std::int64_t listId, std::vector<CDBLookupListItemRec>* items)>;

    CMultiSelectionDlg(DataManager::CDataManagerContext* context, DWORD listLow, DWORD listHigh,
                       std::vector<std::int32_t>* ids, QWidget* parent);
    CMultiSelectionDlg(ItemReader reader, DWORD listLow, DWORD listHigh, std::vector<std::int32_t>* ids,
                       QWidget* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    QTreeWidget* AvailableList();
    QTreeWidget* ChosenList();

private:
    void Build();
    void Move(QTreeWidget* from, QTreeWidget* to);
    void EnableButtons();

    ItemReader reader_;
    std::int64_t listId_;
    std::vector<std::int32_t>* ids_;
};
