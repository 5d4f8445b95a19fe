#include "app/Serve.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "app/RenderService.h"
#include "app/ServiceEditor.h"

namespace {

// How long a stop waits for the requests in flight.
constexpr double kStopSeconds = 10;

}  // namespace

int RunServe(const engine::CommandLine& o) {
    // The signals that stop the service are taken by this thread alone, with
    // sigwait: every thread started from here on inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away mid-answer must not end the process.
    signal(SIGPIPE, SIG_IGN);

    const engine::CommandLine::Serve& so = o.serveOptions;
    const std::string assetsDir = o.assetsDir.empty() ? AVATAR_DEFAULT_ASSETS_DIR : o.assetsDir;
    ServiceEditor editor(assetsDir);
    if (!editor.ok()) {
        std::fprintf(stderr, "serve: %s\n", editor.error().c_str());
        return 2;
    }
    RenderService::Options options;
    options.bind = so.bind;
    options.port = so.port;
    options.threads =
        so.threads > 0 ? so.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    options.cacheBytes = static_cast<size_t>(so.cacheMiB) << 20;
    options.queue = static_cast<size_t>(so.queue);
    options.headerTimeout = so.headerTimeout;
    RenderService service(editor, options);
    std::string error;
    if (!service.Start(error)) {
        std::fprintf(stderr, "serve: %s\n", error.c_str());
        return 2;
    }
    std::printf("serve: listening on %s (%d threads, cache %d MiB, catalogue %s)\n",
                service.address().c_str(), options.threads, so.cacheMiB, editor.catalogueVersion().c_str());
    std::fflush(stdout);

    int signalNumber = 0;
    while (sigwait(&stopSignals, &signalNumber) != 0) {
    }
    std::printf("serve: %s: no new connections; finishing the requests in flight\n",
                signalNumber == SIGTERM ? "SIGTERM" : "SIGINT");
    std::fflush(stdout);
    const bool finished = service.Stop(kStopSeconds);
    std::printf(finished ? "serve: stopped\n" : "serve: stopped with requests cut short\n");
    return finished ? 0 : 1;
}
