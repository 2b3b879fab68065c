#pragma once
// Opens a web address in the system's browser. Only http and https addresses are opened:
// an address from a setting or a server must never start a program or open a local file.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// True when the address is an http or https URL with a host and no control characters.
bool is_web_url(std::string_view url);

// False (logged) when the address is not a web URL or the system cannot open it.
bool open_url(std::string_view url);

// Replaces the system browser (tests, and runs where nothing must open); empty restores it.
// The opener is called only with addresses that passed is_web_url.
void set_url_opener(std::function<bool(const std::string& url)> opener);

}  // namespace engine
