#include "framework/number_counter.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/object.h"
#include "framework/debug_tool.h"

namespace game {
namespace {

engine::Routine Count(std::function<void(int)> setter, int start, int end, float duration,
                      std::function<void()> onEnd) {
    const int difference = end - start;
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += static_cast<float>(engine::Engine::current().time().delta_time());
        const float share = std::min(elapsed / duration, 1.0f);
        setter(start + static_cast<int>(share * static_cast<float>(difference)));
        co_await engine::next_frame();
    }
    if (onEnd)
        onEnd();
}

}  // namespace

void NumberCounter::Run(std::function<void(int)> setter, int start, int end, float duration,
                        std::function<void()> onEnd) {
    Stop();
    if (!setter) {
        if (onEnd)
            onEnd();
        return;
    }
    engine::Component* owner = host.get();
    if (!owner || !owner->object().active_in_hierarchy() || !engine::Engine::has_current()) {
        DebugTool::LogError(DebugTag::FlyEffect, "NumberCounter has no live host, shows the end");
        setter(end);
        if (onEnd)
            onEnd();
        return;
    }
    routine = owner->object().start_routine(
        Count(std::move(setter), start, end, duration, std::move(onEnd)));
}

void NumberCounter::Stop() {
    routine.stop();
    routine = {};
}

}  // namespace game
