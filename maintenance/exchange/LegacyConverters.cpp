#include "maintenance/exchange/LegacyConverters.h"

#include "catalogue/operations/LegacyCatalogConverter.h"
#include "core/DBStatus.h"
#include "maintenance/exchange/Catalog6Converter.h"
#include "maintenance/exchange/ExtendedDBConverter.h"
#include "maintenance/exchange/ImageDBConverter.h"

namespace {

std::unique_ptr<LegacyCatalogConverter> MakeConverter(const LegacyConverterArguments& arguments)
{
    if (!arguments.connection || !arguments.sourcePath)
        return nullptr;
    LegacyConversionIds ids = ConversionIdsOf(*arguments.connection, arguments.info);
    if (arguments.kind == 2 && arguments.secondPath) {
        // A caller that names no top category gets the catalogue's own "Other" one.
        if (ids.topCategory == 0 && OtherCategoryOf(*arguments.connection, ids.topCategory) != DB_STATUS_SUCCESS)
            return nullptr;
        auto converter = std::make_unique<CExtendedDBConverter>(arguments.connection, arguments.sourcePath,
                                                                arguments.secondPath, ids, nullptr, arguments.queue);
        converter->SetMessages(arguments.messages);
        return converter;
    }
    if (arguments.kind == 3) {
        auto converter = std::make_unique<CCatalog6Converter>(arguments.connection, arguments.sourcePath, ids, nullptr,
                                                              arguments.queue);
        converter->SetMessages(arguments.messages);
        return converter;
    }
    if (arguments.kind != 1)
        return nullptr;
    auto converter = std::make_unique<CImageDBConverter>(arguments.connection, arguments.sourcePath, ids, false,
                                                         nullptr, arguments.queue);
    converter->SetMessages(arguments.messages);
    return converter;
}

} // namespace

void RegisterLegacyConverters()
{
    SetLegacyConverterFactory(MakeConverter);
}
