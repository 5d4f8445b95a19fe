#include <cstdio>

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
    return RunApp(options);
}
