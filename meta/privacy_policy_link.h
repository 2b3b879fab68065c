#pragma once
// Opens the privacy-policy page (the setting privacy_policy_url) in the system browser,
// with the app's pause reason set to Link first: the browser sends the game to the
// background, and that return is no hot start. False (logged) when nothing opened.

#include <string_view>

namespace game {

bool OpenPrivacyPolicy(std::string_view who);

}  // namespace game
