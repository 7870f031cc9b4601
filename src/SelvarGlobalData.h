#pragma once

#include "application/GlobalData.h"

#include <cstdint>

// The game's application-wide data: the mode chosen on the title screen,
// read by the play state when it is made.
class SelvarGlobalData : public GlobalData {
public:
    enum Mode : std::uint8_t { TimeAttack = 0, Playground = 1 };

    std::uint8_t mode = TimeAttack;
};
