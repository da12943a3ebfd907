#pragma once
// The colour-management block the print dialog sends its owner with message 1425 (wParam the
// dialog, lParam this block). The owner - a viewer or a browser - runs its colour settings and
// writes all six fields back from its colour manager. One record for every sender and receiver,
// since the message carries only its address.

#include "platform/icm/DeviceIcm.h"

#include <string>

struct ColourManagementBlock {
    int enabled = 0;
    int proofing = 0;
    icm::HCOLORSPACE colorSpace = nullptr;
    std::string monitorProfile;
    std::string proofProfile;
    std::string printerProfile;
};
