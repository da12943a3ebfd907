// Every help topic a program opens has a page of its own in the help the program opens: the
// topics are read from the sources as the windows name them (a window's, page's or button's
// topic constant, k...Help, k...HelpTopic, k...HelpContext or k...HelpId, and the topics of
// the controls' pop-up help tables), and looked for among the pages the build wrote beside the
// programs. The photo editor's own windows open its help, the composer's its own, every other
// window Lumvex7's; the plug-ins open help files of their own and are not looked at here.

#include "platform/modules/Module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The help a source's windows open, by the folder it lies in; "" for none looked at here.
std::string HelpOf(const std::string& relative)
{
    if (relative.rfind("plugins/", 0) == 0)
        return "";
    if (relative.rfind("photoeditor/", 0) == 0)
        return "QORPhotoEditor3";
    if (relative.rfind("printlayout/composer/", 0) == 0)
        return "TemplateComposer";
    return "Lumvex7";
}

bool Skipped(const fs::path& folder)
{
    const std::string name = folder.filename().string();
    return name == "tests" || name == "testing" || name == "fuzz" || name == "bench" || name == "build" ||
           name.front() == '.';
}

// The topics the source names: its topic constants and the second number of each entry of its
// pop-up help tables.
std::set<int> TopicsIn(const std::string& text)
{
    static const std::regex constant(R"(\b(k\w*Help(Topic|Context|Id)?)\s*=\s*(\d+))");
    // Names of that pattern that are not topics: a help command and a plug-in's flag.
    static const std::set<std::string> notTopics = {"kHelpWmHelp", "kHasHelp"};
    static const std::regex table(R"(ControlHelpTopic\s+\w+\[\]\s*=\s*\{([^;]*)\};)");
    static const std::regex entry(R"(\{\s*\w+\s*,\s*(\d+)\s*\})");
    std::set<int> topics;
    for (std::sregex_iterator m(text.begin(), text.end(), constant), end; m != end; ++m)
        if (!notTopics.count((*m)[1]))
            topics.insert(std::stoi((*m)[3]));
    for (std::sregex_iterator t(text.begin(), text.end(), table), end; t != end; ++t) {
        const std::string entries = (*t)[1];
        for (std::sregex_iterator e(entries.begin(), entries.end(), entry); e != end; ++e)
            topics.insert(std::stoi((*e)[1]));
    }
    return topics;
}

TEST(HelpTopics, EveryTopicAWindowOpensHasItsPage)
{
    const fs::path sources = LUMVEX_SOURCE_DIR;
    const std::string help = modules::DataFolderOf(LUMVEX_BUILD_PROGRAMS) + "/help/";
    std::map<std::string, std::set<std::string>> missing; // "<help> <topic>" -> sources
    int looked = 0;
    for (auto it = fs::recursive_directory_iterator(sources); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory()) {
            if (Skipped(it->path()))
                it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (extension != ".cpp" && extension != ".h")
            continue;
        const std::string relative = fs::relative(it->path(), sources).string();
        const std::string set = HelpOf(relative);
        if (set.empty())
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        if (text.str().find("Help") == std::string::npos)
            continue;
        for (int topic : TopicsIn(text.str())) {
            ++looked;
            if (!fs::is_regular_file(help + set + "/" + std::to_string(topic) + ".html"))
                missing[set + " " + std::to_string(topic)].insert(relative);
        }
    }
    EXPECT_GT(looked, 300) << "the sources' topics were not found";
    std::ostringstream list;
    for (const auto& [topic, from] : missing)
        list << "\n  " << topic << " (" << *from.begin() << ")";
    EXPECT_TRUE(missing.empty()) << "topics without a page:" << list.str();
}

} // namespace
