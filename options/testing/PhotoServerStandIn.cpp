#include "options/testing/PhotoServerStandIn.h"

#include "options/OptionsResources.h"

namespace optionstest {

BlankPhotoServerPage::BlankPhotoServerPage(QWidget* parent, COptions* options)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_PHOTOSERVER, IDS_OPT_PHOTOSERVER)
{
}

PhotoServerScope::PhotoServerScope(bool installed)
{
    SetPhotoServerPageSource({[installed] { return installed; },
                              [](QWidget* parent, COptions* options, CDataManagerContext*) {
                                  return std::unique_ptr<COptionsDlgTemplate>(
                                      std::make_unique<BlankPhotoServerPage>(parent, options));
                              },
                              [this](const std::string& previous) { moves.push_back(previous); }});
}

PhotoServerScope::~PhotoServerScope()
{
    SetPhotoServerPageSource({});
}

} // namespace optionstest
