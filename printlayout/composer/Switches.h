#pragma once
// The composer's command-line switches: -A, -C<caller>, -E, -H<help path>, -T<template>.
//
// A switch's value runs from the letter after "-" up to the next "-" (spaces included), so a
// "-" inside a value ends it; quotes mean nothing. An empty -C, -H or -T ends the parsing.

#include <string>

struct DesignerOptions {
    bool parsed = false; // the raw line held a "-"
    int aFlag = 0;
    long callerWindow = 0; // leading digits of the -C value, as atol reads them
    int handOver = 0;
    std::string helpPath;
    std::string startTemplate;
};

// Runs the switch parsing only when the line contains a "-".
DesignerOptions ParseDesignerOptions(const std::string& commandLine);
