/*
 * Holds the single definition and load-time value of each process-wide setting.
 */
#include "ProcessWideFlags.h"

std::atomic<float> hissDimEnabled { 0.0f };
std::atomic<float> colourBlindEnabled { 0.0f };
std::atomic<float> ioRawInEnabled { 1.0f };
