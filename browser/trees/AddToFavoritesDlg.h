#pragma once
// CAddToFavoritesDlg: asks the name of the shortcut that adding one folder or file to
// Favorites makes; it starts as the entry's title, and OK takes only a valid file name.

#include "model/DirEntry.h"
#include "platform/ui/Dialogs.h"

#include <string>

class IViewFilterBrowser;

// The entry's title without the characters a file name may not hold.
std::string ProposedFavoriteName(const std::string& title);
class QLineEdit;

class CAddToFavoritesDlg : public DialogBase {
public:
    enum : int { IDC_FAVORITE_NAME = 3828 };

    CAddToFavoritesDlg(IViewFilterBrowser* browser, QWidget* owner, const DirEntryRefCountPtr& entry);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // After OK: the name the user chose (may be empty).
    const std::string& GetName() const { return name_; }

private:
    DirEntryRefCountPtr entry_;
    QLineEdit* edit_ = nullptr;
    std::string name_;
};
