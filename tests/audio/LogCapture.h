#pragma once

#include "tests/common/TestLog.h"

// The image tests still read the log through this name; new tests use
// LogWatch from tests/common/TestLog.h.
using LogCapture = LogWatch;
