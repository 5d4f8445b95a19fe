#pragma once

#include "platform/engine/script/CommandLine.h"

// `avatar-maker serve [--bind ADDR] [--port N] [--threads N] [--cache-mib N]
// [--assets DIR]`: the render service (see RenderService), until SIGTERM or
// SIGINT. It prints the address it listens on once it does; on the signal it
// stops accepting and answers what is in flight within 10 seconds. Returns
// the exit status: 0 after a clean stop, 1 when requests were still cut
// short, 2 when it could not start.
int RunServe(const engine::CommandLine& options);
