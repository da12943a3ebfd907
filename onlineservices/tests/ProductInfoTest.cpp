// The product-information document as the library fills it: the main program from its App
// Paths record, the library itself, then the inventory's products.

#include "onlineservices/VeltoraDocuments.h"
#include "onlineservices/tests/VeltoraFixture.h"

#include "platform/files/Paths.h"
#include "platform/modules/ModuleNotes.h"

namespace {

using veltoratest::VeltoraFixture;

const char kAppPaths[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Lumvex.exe";
const char kVeltoraRecord[] = "<Product><Name>Veltora</Name><Type>2</Type><Version>7.0.00.0000</Version>"
                              "<Language>EN</Language></Product>\n";

void Set(HKEY root, const std::string& path, const char* name, const char* value)
{
    RegKey key;
    ASSERT_EQ(key.CreateWriteKey(root, path.c_str()), ERROR_SUCCESS);
    ASSERT_EQ(key.WriteString(name, value), ERROR_SUCCESS);
}

void AddInventoryProduct(const char* name, const char* type, const char* regRoot)
{
    const std::string path = std::string("Software\\Qor Systems\\Inventory\\") + name + "\\1.0";
    Set(HKEY_LOCAL_MACHINE, path, "Version", "1.0.3");
    Set(HKEY_LOCAL_MACHINE, path, "Type", type);
    Set(HKEY_LOCAL_MACHINE, path, "RegRoot", regRoot);
}

class ProductInfoFixture : public VeltoraFixture {
protected:
    std::string Document()
    {
        CVeltoraBase veltora(&info, nullptr, nullptr, dataFolder.c_str());
        std::string xml;
        EXPECT_EQ(veltora.GetProductInfoXML(xml), VT_OK);
        return xml;
    }
};

TEST_F(ProductInfoFixture, WithoutAnAppPathsRecordOnlyTheLibraryAndTheInventoryAreListed)
{
    AddInventoryProduct("Tessaline", "0", "HKEY_LOCAL_MACHINE\\Software\\Qor Systems\\Tessaline\\31");
    Set(HKEY_LOCAL_MACHINE, "Software\\Qor Systems\\Tessaline\\31", "ProductID", "42");
    Set(HKEY_LOCAL_MACHINE, "Software\\Qor Systems\\Tessaline\\31", "CompanyID", "x");
    Set(HKEY_CURRENT_USER, "Software\\Qor Systems\\Tessaline\\31", "Language", "CHT");
    Set(HKEY_LOCAL_MACHINE, "Software\\Qor Systems\\Tessaline\\31", "AppProfileID", "not a guid");
    AddInventoryProduct("Fenwork", "1", "HKEY_LOCAL_MACHINE\\Software\\Qor Systems\\Tessaline\\31");
    EXPECT_EQ(Document(), std::string("<ProductInfo>") + kVeltoraRecord +
                              "<Product><Name>Fenwork</Name><Type>1</Type><Version>1.0.3</Version></Product>\n"
                              "<Product><Name>Tessaline</Name><Type>0</Type><ProductID>42</ProductID>"
                              "<ParentProductID>42</ParentProductID><Version>1.0.3</Version><AppGUID></AppGUID>"
                              "<Language>CHT</Language></Product>\n"
                              "</ProductInfo>\n");
}

TEST_F(ProductInfoFixture, TheMainProgramComesFirstFromItsFileAndItsProductKey)
{
    const StringResource strings[] = {{700, "9"}, {701, "1201"}, {705, "CHT"}};
    const std::string program = modules::ModuleFileName(nullptr);
    RegisterStringTable(std::string(files::FileName(program)).c_str(), strings);
    Set(HKEY_LOCAL_MACHINE, kAppPaths, "Path", files::ParentPath(program).c_str());
    Set(HKEY_LOCAL_MACHINE, kAppPaths, "", ("/elsewhere/" + std::string(files::FileName(program))).c_str());
    Set(HKEY_CURRENT_USER, kProductKey, "AppProfileID", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    EXPECT_EQ(Document(), std::string("<ProductInfo><Product><Name>Lumvex</Name><Type>0</Type>"
                                      "<ProductID>1201</ProductID><CompanyID>9</CompanyID>"
                                      "<Version>7.0.00.0000</Version>"
                                      "<AppGUID>{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}</AppGUID>"
                                      "<Language>CHT</Language></Product>\n") +
                              kVeltoraRecord + "</ProductInfo>\n");

    // A program file that is not there gives no record.
    Set(HKEY_LOCAL_MACHINE, kAppPaths, "Path", "/nonexistent");
    EXPECT_EQ(Document(), std::string("<ProductInfo>") + kVeltoraRecord + "</ProductInfo>\n");
}

TEST_F(ProductInfoFixture, TheStatisticsDocumentIsTheEmptyRoot)
{
    CVeltoraBase veltora(&info, nullptr, nullptr, dataFolder.c_str());
    std::string xml = "old";
    EXPECT_EQ(veltora.GetStatsXML(xml), VT_OK);
    EXPECT_EQ(xml, "<stats></stats>\n");
}

} // namespace
