/*
 * Passes the address it is given to the application unchanged.
 */
#include "screens/OpenBrowser.h"

#include "platform/engine/Application.h"

void OpenBrowser::OpenHTML(const std::string& url) {
    engine::Application::OpenURL(url);
}
