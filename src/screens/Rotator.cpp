/*
 * Steps the object's image through its frames with one endless coroutine. Start finds the image
 * and launches the loop; OnEnable relaunches it only after Start has run and the old task is done,
 * so two loops never advance i together.
 */
#include "screens/Rotator.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Image.h"

void Rotator::Start() {
    started_ = true;
    image = gameObject()->GetComponent<engine::Image>();
    if (!image) {
        engine::Debug::LogWarning("Rotator on " + name() + ": the object has no image");
        return;
    }
    task_ = StartCoroutine(Animate());
}

void Rotator::OnEnable() {
    if (started_ && image && task_.isDone()) task_ = StartCoroutine(Animate());
}

engine::Task Rotator::Animate() {
    for (;;) {
        i += 1;
        if (i >= static_cast<int32_t>(cadrs.size())) i = 0;
        // An empty list shows nothing rather than reading past its end.
        if (!cadrs.empty()) image->sprite = cadrs[static_cast<size_t>(i)];
        co_await engine::Seconds(kFrameSeconds);
    }
}
