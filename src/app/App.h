#pragma once

#include "platform/engine/script/CommandLine.h"

// Runs the program with parsed options; returns the process exit status.
int RunApp(const engine::CommandLine& options);
