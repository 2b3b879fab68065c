/*
 * Hands a web address to a replaceable opener or, when none is set, to SDL. open_url goes no
 * further than a logged refusal unless is_web_url accepts the address, so both routes get only
 * addresses that passed that check.
 */
#include "engine/url_opener.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/log.h"

namespace engine {
namespace {

// Built on first use, so an opener can be set even while other statics are still being
// initialized.
std::function<bool(const std::string&)>& Opener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is lowered, so the prefix has to be lowercase already.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

bool is_web_url(std::string_view url) {
    size_t rest = 0;
    if (starts_with_nocase(url, "https://"))
        rest = 8;
    else if (starts_with_nocase(url, "http://"))
        rest = 7;
    else
        return false;
    // One space, quote, backslash or control byte anywhere rejects the address; bytes from 0x80 up
    // pass.
    const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || c == ' ' || c == '"' || c == '\\';
    });
    // A host: something before the path that is not another slash.
    return clean && url.size() > rest && url[rest] != '/';
}

bool open_url(std::string_view url) {
    const std::string address(url);
    if (!is_web_url(address)) {
        log_warning("open_url: not a web address, not opened");
        return false;
    }
    if (Opener())
        return Opener()(address);
    if (SDL_OpenURL(address.c_str()) != 0) {
        log_warning(std::string("open_url: the system cannot open it: ") + SDL_GetError());
        return false;
    }
    return true;
}

void set_url_opener(std::function<bool(const std::string& url)> opener) {
    Opener() = std::move(opener);
}

}  // namespace engine
