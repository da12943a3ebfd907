#pragma once
// The screen columns a UTF-8 text takes in a fixed-width font: East Asian wide characters take
// two, combining marks none, as the terminal's wcwidth rules say. A byte that is no part of a
// valid character counts as one column, so nothing is lost from the count.
//
// Threads: any.

#include <string_view>

int DisplayColumns(std::string_view utf8);
