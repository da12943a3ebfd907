#pragma once
// Tiny media files made by ffmpeg for a test, and what ffprobe reads from written files.

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace mediatest {

inline bool HaveFfmpeg()
{
    return testsupport::RunToolAnswer({"ffmpeg", "-version"}).status == 0 &&
           testsupport::RunToolAnswer({"ffprobe", "-version"}).status == 0;
}

// Makes name in the folder from lavfi sources (each "-f lavfi -i <source>") and output options.
inline std::string MakeMedia(const testsupport::TempDir& folder, const std::string& name,
                             const std::vector<std::string>& sources, const std::vector<std::string>& options)
{
    std::vector<std::string> command = {"ffmpeg", "-loglevel", "error", "-y"};
    for (const std::string& source : sources)
        command.insert(command.end(), {"-f", "lavfi", "-i", source});
    command.insert(command.end(), options.begin(), options.end());
    const std::string path = folder.file(name);
    command.push_back(path);
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(command);
    EXPECT_EQ(answer.status, 0) << answer.output;
    return path;
}

// A clip of video (testsrc) and sound (sine) of the given length, MPEG-4 and MP2 in AVI.
inline std::string MakeClip(const testsupport::TempDir& folder, const std::string& name, double seconds,
                            bool video = true, bool sound = true, const std::string& size = "160x120",
                            int rate = 25)
{
    std::vector<std::string> sources;
    std::vector<std::string> options;
    const std::string length = std::to_string(seconds);
    if (video) {
        sources.push_back("testsrc=duration=" + length + ":size=" + size + ":rate=" + std::to_string(rate));
        options.insert(options.end(), {"-c:v", "mpeg4", "-q:v", "5"});
    }
    if (sound) {
        sources.push_back("sine=frequency=440:sample_rate=44100:duration=" + length);
        options.insert(options.end(), {"-c:a", "mp2", "-ac", "2"});
    }
    return MakeMedia(folder, name, sources, options);
}

// ffprobe's entries ("stream=codec_name,width", "format=format_name") as key=value lines,
// one section after another; the values of every section under "<section>.<n>.<key>".
inline std::map<std::string, std::string> Probe(const std::string& path, const std::string& entries,
                                                const std::vector<std::string>& extra = {})
{
    std::vector<std::string> command = {"ffprobe", "-v", "error"};
    command.insert(command.end(), extra.begin(), extra.end());
    command.insert(command.end(), {"-show_entries", entries, "-of", "flat", path});
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(command);
    EXPECT_EQ(answer.status, 0) << answer.output;
    std::map<std::string, std::string> values;
    std::istringstream lines(answer.output);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"')
            value = value.substr(1, value.size() - 2);
        values[line.substr(0, equals)] = value;
    }
    return values;
}

// A rate ffprobe writes as a fraction ("30000/1001"); -1 when there is none.
inline double Rate(const std::string& text)
{
    const auto slash = text.find('/');
    if (slash == std::string::npos)
        return -1;
    const double den = std::atof(text.c_str() + slash + 1);
    return den > 0 ? std::atof(text.substr(0, slash).c_str()) / den : -1;
}

inline double Seconds(const std::string& text)
{
    return text.empty() ? -1 : std::atof(text.c_str());
}

} // namespace mediatest
