#pragma once

#include <memory>

#include "engine/canvas.h"
#include "engine/component.h"
#include "engine/ease.h"

namespace game {

// Dark full-screen layer behind page content; the framework only ever hides it.
class CtrPageBlackMask : public engine::Cloneable<CtrPageBlackMask> {
public:
    engine::CanvasGroup* canvasGroup = nullptr;
    engine::Ease easeShow = engine::Ease::OutBack;
    engine::Ease easeHide = engine::Ease::OutBack;

    void Init();
    void Hide();
    void SetShown(bool shown);
    void HideOver(float duration);
    void ShowOver(float duration);
};

}  // namespace game
