#pragma once

#include <atomic>

/** Settings that hold for every instance loaded in one process (one per loaded library). */
extern std::atomic<float> hissDimEnabled;     ///< hiss dimmed while the host is stopped (0 at load)
extern std::atomic<float> colourBlindEnabled; ///< colour-blind artwork (0 at load)
extern std::atomic<float> ioRawInEnabled;     ///< input meters read after the input gain (1 at load)
