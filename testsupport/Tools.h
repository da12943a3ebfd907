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

}  // namespace testsupport
