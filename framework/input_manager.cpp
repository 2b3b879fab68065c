#include "framework/input_manager.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/rect_transform.h"
#include "framework/debug_tool.h"
#include "framework/deque.h"
#include "framework/event_bus.h"

namespace game {
namespace {

struct InputState {
    int BlockCount = 0;
    float LastBlockChangeTime = 0;
    bool OverTimeReported = false;
    int LastClickFrame = 0;
    engine::Handle<InputBlockerGraphic> Blocker;
    // Four queues of equal length, one entry per change.
    Deque<std::string> HistoryKeys{InputManger::kHistoryLength};
    Deque<int> HistoryFrames{InputManger::kHistoryLength};
    Deque<std::string> HistoryOps{InputManger::kHistoryLength};
    Deque<int> HistoryCounts{InputManger::kHistoryLength};
};

InputState& state() {
    static InputState instance;
    return instance;
}

MulticastEvent<engine::Object&>& click_act() {
    static MulticastEvent<engine::Object&> event;
    return event;
}

float GameTime() {
    return engine::Engine::has_current()
               ? static_cast<float>(engine::Engine::current().time().time())
               : 0.0f;
}

int FrameNumber() {
    return engine::Engine::has_current()
               ? static_cast<int>(engine::Engine::current().time().frame_count())
               : 0;
}

}  // namespace

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    name = name.substr(0, name.find('<'));
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string OperationName(const std::source_location& where) {
    std::string_view name = where.function_name();
    name = name.substr(0, name.find('('));
    const size_t cut = name.find_last_of(": ");
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

void BlockInputOverTimeDetect::OnPointerClick() {
    InputBlockerGraphic* graphic = blocker.get();
    if (!graphic || !graphic->raycast_target())
        return;
    if (onBlockerClick)
        onBlockerClick();
}

void InputManger::Init() {
    if (state().Blocker)
        return;
    // Kept across scene loads: the block count lives for the whole run.
    engine::Object& root = engine::Engine::current().scene().create(kBlockerObjectName);
    root.dont_destroy_on_load();
    root.add_component<engine::Canvas>().set_sorting_order(kBlockerSortingOrder);
    engine::Object& object = root.create_child(kBlockerChildName);
    auto& rect = object.add_component<engine::RectTransform>();
    rect.set_anchors({0, 0}, {1, 1});
    rect.set_size_delta({0, 0});
    auto& graphic = object.add_component<InputBlockerGraphic>();
    graphic.set_raycast_target(false);
    auto& detect = object.add_component<BlockInputOverTimeDetect>();
    detect.blocker = engine::Handle<InputBlockerGraphic>(graphic);
    detect.onBlockerClick = [] { CheckOverTime(); };
    state().Blocker = engine::Handle<InputBlockerGraphic>(graphic);
    SetBlockCount(state().BlockCount);
}

void InputManger::Reset() {
    InputState& s = state();
    s.BlockCount = 0;
    s.LastBlockChangeTime = 0;
    s.OverTimeReported = false;
    s.LastClickFrame = 0;
    s.HistoryKeys.Clear();
    s.HistoryFrames.Clear();
    s.HistoryOps.Clear();
    s.HistoryCounts.Clear();
    SetBlockCount(0);
}

int InputManger::BlockCount() {
    return state().BlockCount;
}
float InputManger::LastBlockChangeTime() {
    return state().LastBlockChangeTime;
}
void InputManger::SetLastBlockChangeTime(float time) {
    state().LastBlockChangeTime = time;
}
int InputManger::LastClickFrame() {
    return state().LastClickFrame;
}
bool InputManger::OverTimeReported() {
    return state().OverTimeReported;
}
InputBlockerGraphic* InputManger::Blocker() {
    return state().Blocker.get();
}
int InputManger::HistoryCount() {
    return state().HistoryKeys.Count();
}

void InputManger::SetBlockCount(int count) {
    state().BlockCount = count;
    if (InputBlockerGraphic* blocker = state().Blocker.get())
        blocker->set_raycast_target(count > 0);
}

void InputManger::SetBlockNamed(bool block, std::string key, const std::source_location& caller) {
    InputState& s = state();
    s.LastBlockChangeTime = GameTime();
    if (block) {
        SetBlockCount(s.BlockCount + 1);
        Record(key, "+");
        return;
    }
    SetBlockCount(s.BlockCount - 1);
    Record(key, "-");
    if (s.BlockCount < 0) {
        DebugTool::LogErrorFormat(DebugTag::Input, "{0} block < 0",
                                  key + "_" + OperationName(caller));
        SetBlockCount(0);
    }
}

void InputManger::Record(const std::string& key, const char* op) {
    InputState& s = state();
    if (s.HistoryKeys.Count() >= kHistoryLength) {
        s.HistoryKeys.PopFront();
        s.HistoryFrames.PopFront();
        s.HistoryOps.PopFront();
        s.HistoryCounts.PopFront();
    }
    s.HistoryKeys.PushBack(key);
    s.HistoryFrames.PushBack(FrameNumber());
    s.HistoryOps.PushBack(op);
    s.HistoryCounts.PushBack(s.BlockCount);
}

std::string InputManger::TakeHistoryText() {
    InputState& s = state();
    std::string text;
    text.reserve(400);
    while (s.HistoryKeys.Count() > 0) {
        text += s.HistoryKeys.PopFront();
        text += " frame:" + std::to_string(s.HistoryFrames.PopFront());
        text += " op:" + s.HistoryOps.PopFront();
        text += " timer:" + std::to_string(s.HistoryCounts.PopFront());
        text += '\n';
    }
    // Popped slots still hold their texts until overwritten; let them go.
    s.HistoryKeys.Clear();
    s.HistoryOps.Clear();
    return text;
}

void InputManger::CheckOverTime() {
    InputState& s = state();
    if (s.OverTimeReported)
        return;
    if (!(GameTime() - s.LastBlockChangeTime > OverTimeLimit))
        return;
    s.OverTimeReported = true;
    if (InputBlockerGraphic* blocker = s.Blocker.get()) {
        SetBlock(*blocker, false, "");
    } else {
        SetBlockNamed(false, "InputBlockerGraphic", std::source_location::current());
    }
    DebugTool::LogErrorFormat(DebugTag::Input, "block input for over {0} sec \n{1}", OverTimeLimit,
                              TakeHistoryText());
}

void InputManger::NoteClick() {
    state().LastClickFrame = FrameNumber();
}

BtnClick& InputManger::GetClick(engine::Object& target) {
    if (BtnClick* click = target.get_component<BtnClick>())
        return *click;
    return target.add_component<BtnClick>();
}

BtnClick& InputManger::AddClick(engine::Object& target,
                                std::function<void(engine::Object&)> onClick) {
    BtnClick& click = GetClick(target);
    click.onClick = std::move(onClick);
    return click;
}

void BtnClick::add_OnClickAct(const Delegate<engine::Object&>& handler) {
    click_act().Add(handler);
}

void BtnClick::remove_OnClickAct(const Delegate<engine::Object&>& handler) {
    click_act().Remove(handler);
}

void BtnClick::ClearOnClickAct() {
    click_act().Clear();
}

void BtnClick::OnPointerClick() {
    EventManager::GetInstance().Invoke(GEventType::OnUIClick);
    if (InputManger::IsBlocked())
        return;
    InputManger::NoteClick();
    if (!onClick)
        return;
    click_act().Invoke(object());
    onClick(object());
}

void BtnClick::OnPointerDown() {
    EventManager::GetInstance().Invoke(GEventType::OnUIClick);
    if (InputManger::IsBlocked())
        return;
    InputManger::NoteClick();
    if (onDown)
        onDown(object());
}

}  // namespace game
