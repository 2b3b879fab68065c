/*
 * Works out the device kind and the pixel scale from a small set of facts: platform, model, dpi
 * and screen height. The overloads without facts read them through Current and pass them on, so
 * the rules themselves can be run with made-up facts. iOS answers rest on an exact model lookup,
 * the others on dpi and height.
 */
#include "services/native/device_util.h"

#include "engine/screen.h"

namespace game {

// Keys are matched whole, so a new model needs its own entry; a near match is not tried. The table
// is built at the first call, and the returned reference stays valid afterwards.
const std::unordered_map<std::string, float>& AppleScale::Table() {
    static const std::unordered_map<std::string, float> table = {
        {"iPhone8,2", 2.61f},  {"iPhone9,2", 2.61f},  {"iPhone9,4", 2.61f},  {"iPhone10,2", 2.61f},
        {"iPhone10,5", 2.61f}, {"iPhone13,1", 2.88f}, {"iPhone14,4", 2.88f}, {"iPhone10,3", 3.0f},
        {"iPhone10,6", 3.0f},  {"iPhone11,2", 3.0f},  {"iPhone11,4", 3.0f},  {"iPhone11,6", 3.0f},
        {"iPhone12,3", 3.0f},  {"iPhone12,5", 3.0f},  {"iPhone13,2", 3.0f},  {"iPhone13,3", 3.0f},
        {"iPhone13,4", 3.0f},  {"iPhone14,2", 3.0f},  {"iPhone14,3", 3.0f},  {"iPhone14,5", 3.0f},
        {"iPhone14,7", 3.0f},  {"iPhone14,8", 3.0f},  {"iPhone15,2", 3.0f},  {"iPhone15,3", 3.0f},
        {"iPhone15,4", 3.0f},  {"iPhone15,5", 3.0f},  {"iPhone16,1", 3.0f},  {"iPhone16,2", 3.0f},
        {"iPhone17,1", 3.0f},  {"iPhone17,2", 3.0f},  {"iPhone17,3", 3.0f},  {"iPhone17,4", 3.0f},
        {"iPhone17,5", 3.0f},  {"iPhone8,1", 2.0f},   {"iPhone8,4", 2.0f},   {"iPhone9,1", 2.0f},
        {"iPhone9,3", 2.0f},   {"iPhone10,1", 2.0f},  {"iPhone10,4", 2.0f},  {"iPhone11,8", 2.0f},
        {"iPhone12,1", 2.0f},  {"iPhone12,8", 2.0f},  {"iPhone14,6", 2.0f},  {"iPad5,1", 2.0f},
        {"iPad5,2", 2.0f},     {"iPad5,3", 2.0f},     {"iPad5,4", 2.0f},     {"iPad6,3", 2.0f},
        {"iPad6,4", 2.0f},     {"iPad6,7", 2.0f},     {"iPad6,8", 2.0f},     {"iPad6,11", 2.0f},
        {"iPad6,12", 2.0f},    {"iPad7,1", 2.0f},     {"iPad7,2", 2.0f},     {"iPad7,3", 2.0f},
        {"iPad7,4", 2.0f},     {"iPad7,5", 2.0f},     {"iPad7,6", 2.0f},     {"iPad7,11", 2.0f},
        {"iPad7,12", 2.0f},    {"iPad8,1", 2.0f},     {"iPad8,2", 2.0f},     {"iPad8,3", 2.0f},
        {"iPad8,4", 2.0f},     {"iPad8,5", 2.0f},     {"iPad8,6", 2.0f},     {"iPad8,7", 2.0f},
        {"iPad8,8", 2.0f},     {"iPad8,9", 2.0f},     {"iPad8,10", 2.0f},    {"iPad8,11", 2.0f},
        {"iPad8,12", 2.0f},    {"iPad11,1", 2.0f},    {"iPad11,2", 2.0f},    {"iPad11,3", 2.0f},
        {"iPad11,4", 2.0f},    {"iPad11,6", 2.0f},    {"iPad11,7", 2.0f},    {"iPad12,1", 2.0f},
        {"iPad12,2", 2.0f},    {"iPad13,1", 2.0f},    {"iPad13,2", 2.0f},    {"iPad13,4", 2.0f},
        {"iPad13,5", 2.0f},    {"iPad13,6", 2.0f},    {"iPad13,7", 2.0f},    {"iPad13,8", 2.0f},
        {"iPad13,9", 2.0f},    {"iPad13,10", 2.0f},   {"iPad13,11", 2.0f},   {"iPad13,16", 2.0f},
        {"iPad13,17", 2.0f},   {"iPad13,18", 2.0f},   {"iPad13,19", 2.0f},   {"iPad14,1", 2.0f},
        {"iPad14,2", 2.0f},    {"iPad14,3", 2.0f},    {"iPad14,4", 2.0f},    {"iPad14,5", 2.0f},
        {"iPad14,6", 2.0f},    {"iPad14,8", 2.0f},    {"iPad14,9", 2.0f},    {"iPad14,10", 2.0f},
        {"iPad14,11", 2.0f},   {"iPad15,3", 2.0f},    {"iPad15,4", 2.0f},    {"iPad15,5", 2.0f},
        {"iPad15,6", 2.0f},    {"iPad15,7", 2.0f},    {"iPad15,8", 2.0f},    {"iPad16,1", 2.0f},
        {"iPad16,2", 2.0f},    {"iPad16,3", 2.0f},    {"iPad16,4", 2.0f},    {"iPad16,5", 2.0f},
        {"iPad16,6", 2.0f},
    };
    return table;
}

float AppleScale::Of(std::string_view model) {
    const auto& table = Table();
    const auto it = table.find(std::string(model));
    return it == table.end() ? 0.0f : it->second;
}

DeviceScreenFacts DeviceUtil::Current() {
    const engine::Screen& screen = engine::screen();
    // The platform flag is fixed to false, so the overloads that start from these facts take the
    // dpi branches and not the model table.
    return {false, {}, screen.dpi(), screen.height()};
}

bool DeviceUtil::IsIOS() {
    return Current().ios;
}

bool DeviceUtil::IsIPad() {
    return IsIPad(Current());
}

float DeviceUtil::GetAppleScale() {
    return AppleScale::Of(Current().model);
}

float DeviceUtil::GetScreenScale() {
    return GetScreenScale(Current());
}

float DeviceUtil::GetDpiScale() {
    // 160 dpi counts as one pixel per point, so a 480 dpi screen gives 3.
    return Current().dpi / 160.0f;
}

DeviceType DeviceUtil::GetDeviceType(TableResult decision) {
    return GetDeviceType(decision, Current());
}

bool DeviceUtil::IsIPad(const DeviceScreenFacts& facts) {
    return facts.ios && facts.model.starts_with("iPad");
}

float DeviceUtil::GetScreenScale(const DeviceScreenFacts& facts) {
    // The result can be 0, for an iOS model missing from the table or a dpi of 0, so check it
    // before dividing by it.
    return facts.ios ? AppleScale::Of(facts.model) : facts.dpi / 160.0f;
}

DeviceType DeviceUtil::GetDeviceType(TableResult decision, const DeviceScreenFacts& facts) {
    if (facts.ios) {
        const bool ipad = IsIPad(facts);
        // On iOS the outside decision can only veto: Yes for an iPhone or No for an iPad gives
        // UnKnown, while an undecided one leaves the answer to the model name.
        if ((decision == TableResult::Yes && !ipad) || (decision == TableResult::No && ipad))
            return DeviceType::UnKnown;
        // An unlisted model is refused even when its name starts with "iPad", so a known iOS kind
        // also implies a usable scale.
        if (AppleScale::Of(facts.model) <= 0)
            return DeviceType::UnKnown;
        return ipad ? DeviceType::iPad : DeviceType::iPhone;
    }
    // Written as a negation so that a NaN dpi is refused along with zero and negative ones; it
    // also guards the division further down. The check precedes the outside decision, so even a
    // clear Yes or No gives UnKnown without a valid dpi.
    if (!(facts.dpi > 0))
        return DeviceType::UnKnown;
    if (decision == TableResult::Yes)
        return DeviceType::AndroidPad;
    if (decision == TableResult::No)
        return DeviceType::AndroidPhone;
    // The height in rows of 50 points; 19 rows (950 points) or more is a tablet.
    const float rows = static_cast<float>(facts.height) / (facts.dpi * 50.0f / 160.0f);
    // At 320 dpi a row is 100 pixels: a height of 2000 gives 20 rows and a tablet, 1800 gives 18
    // and a phone. Exactly 19 is still a tablet. Width plays no part.
    return rows >= 19.0f ? DeviceType::AndroidPad : DeviceType::AndroidPhone;
}

}  // namespace game
