// The HighMAT module of our own: it writes a plain index of the disc's files - their disc paths
// and kinds - as "HIGHMAT/INDEX.XML". It is not the layout HighMAT players read.

#include "discs/content/highmat/HighMatWrapper.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

const char* KindOf(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (extension == "wmv")
        return "video";
    if (extension == "wma")
        return "audio";
    if (extension == "jpg" || extension == "jpeg")
        return "picture";
    return "other";
}

class HighMatLayout final : public HighMATWrapper {
public:
    void AddFile(const char* source, const char* discPath) override
    {
        if (source && discPath)
            files_.push_back({source, discPath});
    }
    void Generate(const char* folder) override
    {
        if (!folder)
            return;
        const std::string target = std::string(folder) + "/HIGHMAT";
        mkdir(target.c_str(), 0755);
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HighMAT>\n";
        for (const File& file : files_)
            text +=
                std::string("<File kind=\"") + KindOf(file.discPath) + "\" path=\"" + Escape(file.discPath) + "\"/>\n";
        text += "</HighMAT>\n";
        if (FILE* out = std::fopen((target + "/INDEX.XML").c_str(), "wbe")) {
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
    }

private:
    struct File {
        std::string source;
        std::string discPath;
    };
    std::vector<File> files_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) HighMATWrapper* GetHighMATWrapper()
{
    return new HighMatLayout;
}

extern "C" __attribute__((visibility("default"))) void FreeHighMATWrapper(HighMATWrapper* wrapper)
{
    delete static_cast<HighMatLayout*>(wrapper);
}
