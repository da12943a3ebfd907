#pragma once
// Running the reference tools that tests compare against: always with an argument vector,
// never through a shell.

#include <string>
#include <vector>

namespace testsupport {

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Runs arguments[0] (found on PATH) with its standard input from the file input (or
// /dev/null for an empty name) and its standard output into the file output, and answers
// what it wrote. A tool that cannot start or exits with a failure fails the test.
std::string RunTool(const std::vector<std::string>& arguments, const std::string& input, const std::string& output);

// Runs arguments[0] (found on PATH) with no input and answers its exit status (-1 when it could
// not start or did not exit) with what it wrote to its standard output and error together; a
// failure is the caller's to judge (compare, for one, exits 1 for pictures that differ).
struct ToolAnswer {
    int status = -1;
    std::string output;
};
ToolAnswer RunToolAnswer(const std::vector<std::string>& arguments);

}  // namespace testsupport
