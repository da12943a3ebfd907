#include "catalogue/operations/LegacyCatalogConverter.h"

#include <mutex>

namespace {

std::mutex& FactoryLock()
{
    static std::mutex lock;
    return lock;
}

LegacyConverterFactory& Factory()
{
    static LegacyConverterFactory factory;
    return factory;
}

} // namespace

void SetLegacyConverterFactory(LegacyConverterFactory factory)
{
    std::lock_guard<std::mutex> guard(FactoryLock());
    Factory() = std::move(factory);
}

std::unique_ptr<LegacyCatalogConverter> MakeLegacyConverter(const LegacyConverterArguments& arguments)
{
    LegacyConverterFactory factory;
    {
        std::lock_guard<std::mutex> guard(FactoryLock());
        factory = Factory();
    }
    return factory ? factory(arguments) : nullptr;
}
