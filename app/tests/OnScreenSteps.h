#pragma once
// The program's on-screen cases drive it with the shared steps.

#include "testsupport/OnScreenSteps.h"

namespace apptest {
using namespace onscreen;
} // namespace apptest
