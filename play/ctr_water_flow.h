#pragma once
// The stream of water falling from the pouring bottle's mouth onto the target's surface:
// one stretched sprite hanging straight down from its top point. It falls, follows the
// rising surface and is drawn back at the end.

#include <functional>
#include <memory>

#include "engine/component.h"
#include "engine/math2d.h"
#include "engine/routine.h"

namespace engine {
class Object;
class RectTransform;
class SpriteRenderer;
}  // namespace engine

namespace game {

class CtrWaterFlow : public engine::Component {
public:
    using TopProvider = std::function<engine::Vec2()>;
    using Reached = std::function<void(float elapsed)>;

    // Builds a stream object under `parent`; Init runs on it.
    static CtrWaterFlow& Create(engine::Object& parent);

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    void Init();
    void ShowWaterFlow(engine::Vec2 start, engine::Vec2 end, TopProvider provider,
                       float fallSeconds, Reached reached);
    void Retract(float seconds, std::function<void()> done);
    void Hide();
    void SetLayer(int order);
    void SetColor(engine::Color color);
    void SetVisible(bool on);

    // Lower end of the stream (world y).
    float GetLowerEndY() const;
    bool IsFalling() const { return fallRoutine.running(); }
    bool IsRetracting() const { return retractRoutine.running(); }
    float DrawnHeight() const;
    float LocalScaleY() const;

    engine::SpriteRenderer* streamRenderer = nullptr;
    engine::RectTransform* rect = nullptr;
    float worldScale = 1;
    engine::Vec2 startPos;
    TopProvider targetTopProvider;
    float widthScale = 1;
    float fallElapsed = 0;
    Reached onReached;

private:
    void SetSegment(engine::Vec2 top, engine::Vec2 bottom);
    void StretchTo(engine::Vec2 point) { SetSegment(startPos, point); }
    void SquashForRise(float y);
    void StopFall();
    static float FrameStep();
    engine::Routine Fall(engine::Vec2 start, engine::Vec2 end, float seconds);
    engine::Routine Draw(float seconds, std::function<void()> done);

    engine::RoutineHandle fallRoutine;
    engine::RoutineHandle retractRoutine;
};

}  // namespace game
