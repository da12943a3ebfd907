// Portable folder paths of the exchange document, the check of imported directories and the
// rating kept within its list.

#include "catalogue/tables/AssetExchange.h"
#include "core/DBStatus.h"

#include <gtest/gtest.h>

namespace {

TEST(AssetExchange, FoldersUnderDocumentsAndDesktopBecomeTokensOnlyWhole)
{
    struct Case {
        const char* path;
        const char* documents;
        const char* desktop;
        const char* portable;
    } const cases[] = {
        {"/home/u1/Documents/Trip/", "/home/u1/Documents", "/home/u1/Desktop", "%MyDocuments%/Trip/"},
        {"/home/u1/Documents/Trip/", "/home/u1/Documents/", "", "%MyDocuments%/Trip/"},
        {"/home/u1/Documents", "/home/u1/Documents", "", "%MyDocuments%"},
        // Not a folder below the documents folder: a name that only begins like it.
        {"/home/u1/Documents2/", "/home/u1/Documents", "", "/home/u1/Documents2/"},
        // Paths keep their case: another folder on this system.
        {"/home/u1/documents/Trip/", "/home/u1/Documents", "", "/home/u1/documents/Trip/"},
        {"/home/u1/Desktop/New/", "/home/u1/Documents", "/home/u1/Desktop", "%Desktop%/New/"},
        {"/home/u1/DesktopOld/", "/home/u1/Documents", "/home/u1/Desktop", "/home/u1/DesktopOld/"},
        // The documents folder inside the path keeps the desktop from being replaced.
        {"/home/u1/Desktop/home/u1/Documents/", "/home/u1/Documents", "/home/u1/Desktop",
         "/home/u1/Desktop/home/u1/Documents/"},
        // Without a documents folder no token is written.
        {"/home/u1/Desktop/New/", "", "/home/u1/Desktop", "/home/u1/Desktop/New/"},
        {"/media/HOLIDAY/Trip/", "/home/u1/Documents", "/home/u1/Desktop", "/media/HOLIDAY/Trip/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakePortablePath(c.path, c.documents, c.desktop), c.portable) << c.path;
}

TEST(AssetExchange, TokensExpandToThisUsersFoldersOnlyAtTheStart)
{
    struct Case {
        const char* portable;
        const char* expanded;
    } const cases[] = {
        {"%MyDocuments%/Trip/", "/home/u2/Dokumente/Trip/"},
        {"%MyDocuments%\\Trip\\", "/home/u2/Dokumente\\Trip\\"},
        {"%Desktop%/New/", "/home/u2/Schreibtisch/New/"},
        {"%MyDocuments%2/", "%MyDocuments%2/"},
        {"/data/%MyDocuments%/x/", "/data/%MyDocuments%/x/"},
        {"%mydocuments%/Trip/", "%mydocuments%/Trip/"},
        {"HOLIDAY\\Trip\\", "HOLIDAY\\Trip\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandPortablePath(c.portable, "/home/u2/Dokumente/", "/home/u2/Schreibtisch"), c.expanded)
            << c.portable;
}

TEST(AssetExchange, ImportedDirectoriesStayInsideTheirRoot)
{
    struct Case {
        const char* directory;
        int status;
        const char* normalised;
    } const cases[] = {
        {"/Trip/Rome/", DB_STATUS_SUCCESS, "/Trip/Rome/"},
        {"\\Trip\\Rome\\", DB_STATUS_SUCCESS, "/Trip/Rome/"},
        {"/Trip/./Rome", DB_STATUS_SUCCESS, "/Trip/Rome/"},
        {"/", DB_STATUS_SUCCESS, "/"},
        {"", DB_STATUS_SUCCESS, "/"},
        {"/Trip/../../etc/", DB_STATUS_BAD_ARGUMENT, "/"},
        {"\\..\\x\\", DB_STATUS_BAD_ARGUMENT, "/"},
        {"/Trip//Rome/", DB_STATUS_BAD_ARGUMENT, "/"},
        {"/Trip/C:/Rome/", DB_STATUS_BAD_ARGUMENT, "/"},
        {"//server/share/", DB_STATUS_BAD_ARGUMENT, "/"},
    };
    for (const Case& c : cases) {
        std::string normalised;
        EXPECT_EQ(NormaliseImportedDirectory(c.directory, normalised), c.status) << c.directory;
        if (c.status == DB_STATUS_SUCCESS) {
            EXPECT_EQ(normalised, c.normalised) << c.directory;
        }
    }
}

TEST(AssetExchange, RatingsOutsideTheListAreClamped)
{
    EXPECT_EQ(RatingFromDocument(-3), 0);
    EXPECT_EQ(RatingFromDocument(0), 0);
    EXPECT_EQ(RatingFromDocument(4), 4);
    EXPECT_EQ(RatingFromDocument(5), 5);
    EXPECT_EQ(RatingFromDocument(2147483647L), 5);
}

} // namespace
