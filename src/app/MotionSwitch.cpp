/*
 * Keeps the application's reduceMotion flag as the one live state. Apply fills it from the command
 * line and settings, Toggle flips and stores it, and LateUpdate redraws the switch from it each
 * frame, so Toggle need not know of any switch. AddTo builds the visuals but attaches no click
 * handler.
 */
#include "app/MotionSwitch.h"

#include "app/Ui.h"
#include "platform/Platform.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/widgets/Image.h"
#include "platform/services/Settings.h"

using namespace engine;
using namespace ui;

void MotionSwitch::Apply(Engine& engine, bool commandLine) {
    const Settings* settings = Platform::Get().settings;
    // The command line turns the flag on without writing to the settings.
    engine.application().reduceMotion = commandLine || (settings && settings->GetInt(kSettingKey, 0) == 1);
}

void MotionSwitch::Toggle() {
    Engine* engine = Engine::Current();
    // Flips the live flag, not the stored one: after a start with the command line option, the
    // first toggle turns it off and stores 0.
    const bool reduce = !engine->application().reduceMotion;
    engine->application().reduceMotion = reduce;
    if (Settings* settings = Platform::Get().settings) {
        settings->SetInt(kSettingKey, reduce ? 1 : 0);
        settings->Save();
    }
}

MotionSwitch* MotionSwitch::AddTo(GameObject* entry, Color on, Color off) {
    // The track sits in the pill's end; the caption keeps clear of it.
    GameObject* trackObject = Box(entry, "reduceMotionTrack", {1, 0.5f}, {96, 52}, {-28, 0});
    trackObject->transform().pivot = {1, 0.5f};
    Image* track = Fill(trackObject, off, 26);
    track->raycastTarget = false;
    GameObject* knob = Box(trackObject, "reduceMotionKnob", {0, 0.5f}, {40, 40});
    knob->transform().pivot = {0, 0.5f};
    Fill(knob, colors::kSurface, 20)->raycastTarget = false;
    // The track takes 28 + 96 = 124 from the right end, so 136 leaves a gap of 12.
    if (GameObject* caption = entry->childCount() > 0 ? entry->GetChild(0) : nullptr)
        caption->transform().SetOffsetMax({-136, caption->transform().offsetMax().y});
    auto* motion = entry->AddComponent<MotionSwitch>();
    motion->track = track;
    motion->knob = knob;
    motion->onColor = on;
    motion->offColor = off;
    return motion;
}

void MotionSwitch::LateUpdate() {
    const bool reduce = Application::reduceMotion();
    if (track) track->color = reduce ? onColor : offColor;
    // With a knob of 40 in a track of 96, 50 leaves 6 at the right, matching the 6 at the left
    // when off.
    if (knob) knob->transform().anchoredPosition = {reduce ? 50.0f : 6.0f, 0};
}
