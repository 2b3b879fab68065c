#pragma once
// What kind of device the game runs on (phone or tablet) and its screen's pixel
// scale, for the banner geometry. On iOS the model's entry of AppleScale decides;
// elsewhere the screen's height in 50-point rows.

#include <string>
#include <string_view>
#include <unordered_map>

namespace game {

enum class DeviceType { UnKnown = 0, iPhone = 1, iPad = 2, AndroidPhone = 3, AndroidPad = 4 };
// A tablet decision made outside the game.
enum class TableResult { UnKnown = 0, Yes = 1, No = 2 };

// Pixels per point of each iOS model identifier ("iPhone14,4").
class AppleScale {
public:
    static const std::unordered_map<std::string, float>& Table();
    // 0 for a model not in the table.
    static float Of(std::string_view model);
};

// The facts the answers rest on.
struct DeviceScreenFacts {
    bool ios = false;
    std::string model;  // the platform's model identifier
    float dpi = 0;
    int height = 0;  // pixels
};

class DeviceUtil {
public:
    // Of the running game: the engine's screen; the desktop is not iOS.
    static DeviceScreenFacts Current();

    static bool IsIOS();
    static bool IsIPad();
    static float GetAppleScale();
    static float GetScreenScale();
    static float GetDpiScale();
    static DeviceType GetDeviceType(TableResult decision);

    // The same answers for given facts.
    static bool IsIPad(const DeviceScreenFacts& facts);
    static float GetScreenScale(const DeviceScreenFacts& facts);
    static DeviceType GetDeviceType(TableResult decision, const DeviceScreenFacts& facts);
};

}  // namespace game
