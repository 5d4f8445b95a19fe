#pragma once

#include "platform/engine/script/CommandLine.h"

// The batch command `avatar-maker render FILE.avatar -o OUT.png [--assets DIR]`:
// loads the avatar file into an editor without a window and writes the picture
// that an export would hand to the gallery. Prints the time it took; returns
// the process exit status (0 written, 1 export failed, 2 bad input, 3 out of
// memory). The avatar file may have at most the editor's 1 MiB, its
// background picture the picker's 32 MiB.
int RunRender(const engine::CommandLine& options);
