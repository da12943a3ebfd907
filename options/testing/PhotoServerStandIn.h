#pragma once
// The photo-sharing page as the options tests see it: a blank page of the tree (dialog 251,
// title 1045, no change bits), shown when the tests say the server is installed. The real page
// lives in sharing, which builds on options and so cannot serve the options tests; the program
// installs it at start and sharing's own tests check it in the dialog.

#include "options/OptionsDlg.h"
#include "options/OptionsDlgTemplate.h"

#include <string>
#include <vector>

namespace optionstest {

class BlankPhotoServerPage : public COptionsDlgTemplate {
public:
    BlankPhotoServerPage(QWidget* parent, COptions* options);
    void LoadPage() override {}
    void StorePage() override {}
    void ResetPage() override {}
    int AddChangeFlags(int flags) override { return flags; }
};

// Installs the stand-in as the page's source; the server counts as installed while installed
// is true; the catalogue moves it is told of are kept in moves. The scope puts the empty
// source back.
class PhotoServerScope {
public:
    explicit PhotoServerScope(bool installed);
    ~PhotoServerScope();

    std::vector<std::string> moves;
};

} // namespace optionstest
