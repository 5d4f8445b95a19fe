/*
 * Shows or hides a link button by the device language at start; a press opens an address kept in
 * one static string that the buttons share.
 */
#include "screens/VKButton.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

std::string& VKButton::makerPage() {
    static std::string address;
    return address;
}

bool VKButton::IsOfferedFor(const std::string& systemLanguage) {
    return systemLanguage == "Russian" || systemLanguage == "Belarusian" || systemLanguage == "Ukrainian";
}

void VKButton::Start() {
    gameObject()->SetActive(IsOfferedFor(engine::Application::systemLanguage()));
}

void VKButton::Click() {
    if (makerPage().empty())
        engine::Debug::LogWarning("VKButton: no maker page address is set");
    else
        engine::Application::OpenURL(makerPage());
    // Hidden even when no address was set and nothing opened.
    gameObject()->SetActive(false);
}
