#pragma once

namespace engine {
class GameObject;
}
class GDPR;

// The consent panel "GDPRPanel": a card over a dimmed screen with the title, the two tips,
// the privacy link and the yes and no buttons, each label named after its localisation key
// (gdpr, gdprtip, gdprtip2, gdprlink, gdpryes, gdprno) and filled from the loaded table.
// The buttons call the component's ClickYes, ClickNo and ClickURL; the panel becomes its
// `panel` and starts hidden, since the consent step decides whether to show it.
engine::GameObject* BuildGDPRPanel(engine::GameObject* canvas, GDPR* gdpr);
