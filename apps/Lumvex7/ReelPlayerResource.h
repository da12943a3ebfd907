#pragma once
// The slide-show player in the program's resources: type "#10" (RT_RCDATA), id 3341, module
// "Lumvex7". Registered once at start, before anything builds a show.

inline constexpr unsigned kReelPlayerResourceId = 3341;

void RegisterReelPlayerResource();
