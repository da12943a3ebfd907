#pragma once
// The folder the audio choosers start in, shared by the whole program and updated when a
// sound file is chosen. User-interface thread.

#include <string>

std::string& LastAudioFolder();
