#pragma once
// The least answers of the browser's panes and dialogs for cataloguing discs in tests: the
// folders of a disc read from the real folder that stands for it (a file counts as a picture
// by its extension), the selection counted as the panes count it, the folder chooser played by
// the test, and the description importer's calls recorded. User-interface thread.

#include "model/AmbryxCatalogue.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace modeltest {

class TestAmbryxServices : public AmbryxServices {
public:
    bool EnumerateImageFolders(const std::string& path, Table<ImageFolder>* folders,
                               std::int32_t parentIndex) override;
    int CountSelectedFolders(std::vector<std::int32_t>* selected, DiscIndex* index) override;
    // The test's chooser (OK with the selection as it stands without one).
    bool SpecifyFolders(HWND owner, DiscIndex* index) override;
    void ImportDescriptions(CDataManagerContext* context, HWND owner, const std::vector<std::string>& folders,
                            const std::string& discName, const std::string& driveRoot,
                            ProgressDialog* progress) override;

    // Extensions (lower case, without the dot) that count as pictures; "jpg" unless set.
    std::set<std::string> pictureExtensions{"jpg"};
    std::function<bool(DiscIndex* index)> chooser;
    int choices = 0;
    struct DescriptionImport {
        std::vector<std::string> folders;
        std::string discName;
        std::string driveRoot;
    };
    std::vector<DescriptionImport> descriptionImports;
};

// Gives the disc cataloguing the services for a scope, then none again.
class AmbryxServicesScope {
public:
    explicit AmbryxServicesScope(AmbryxServices* services) { SetAmbryxServices(services); }
    ~AmbryxServicesScope() { SetAmbryxServices(nullptr); }
    AmbryxServicesScope(const AmbryxServicesScope&) = delete;
    AmbryxServicesScope& operator=(const AmbryxServicesScope&) = delete;
};

} // namespace modeltest
