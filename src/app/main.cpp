#include <cstdio>
#include <new>

#include "app/App.h"
#include "platform/engine/script/CommandLine.h"

int main(int argc, char** argv) {
    engine::CommandLine options = engine::CommandLine::Parse(argc, argv);
    if (options.help) {
        std::printf("%s", engine::CommandLine::Usage().c_str());
        return 0;
    }
    if (!options.ok()) {
        std::fprintf(stderr, "%s\n%s", options.error.c_str(), engine::CommandLine::Usage().c_str());
        return 2;
    }
    // Whatever ran out of memory outside the engine's guarded hooks ends the
    // program with a message and a status of its own instead of an abort.
    try {
        return RunApp(options);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "avatar-maker: out of memory\n");
        return 3;
    }
}
