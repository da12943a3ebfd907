#include "browser/panes/MetadataTagPicker.h"

#include "browser/panes/PropertyPickers.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataUtility.h"

bool PickMetadataTags(CDataManagerContext* base, QWidget* parent, std::string* tags)
{
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(base);
    DataManager::CMetadataManager* manager = context ? context->GetMetadataManager() : nullptr;
    if (!manager || !tags)
        return false;
    CMultiplePropertyPickerDialog dialog(context, parent, 0);
    if (dialog.exec() != QDialog::Accepted || dialog.Groups().empty())
        return false;
    *tags = DataManager::CMetadataUtility::FormatFieldList(*manager, dialog.Groups(), dialog.Tags());
    return true;
}
