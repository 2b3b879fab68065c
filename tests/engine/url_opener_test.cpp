/*
 * Checks which addresses count as web URLs, and that open_url passes on to the installed opener
 * nothing but those.
 */
#include "engine/url_opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct UrlCase {
    const char* url;
    bool web;
};

TEST(UrlOpener, OnlyWebAddressesWithAHostAreWebUrls) {
    // The scheme is matched without regard to case. An address fails when its host is missing, and
    // also when a space or line break appears anywhere in it, even after a valid host.
    const UrlCase cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"http://127.0.0.1:8080/policy?lang=en", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"", false},
    };
    for (const UrlCase& c : cases)
        EXPECT_EQ(engine::is_web_url(c.url), c.web) << c.url;
}

TEST(UrlOpener, TheOpenerSeesOnlyWebAddresses) {
    std::vector<std::string> opened;
    engine::set_url_opener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(engine::open_url("https://example.org/privacy"));
    // Refused before the opener is called, so opened gets no second entry.
    EXPECT_FALSE(engine::open_url("file:///etc/passwd"));
    // The opener is global and its callback refers to the local vector, so it must be taken out
    // before the test returns.
    engine::set_url_opener({});
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/privacy"});
}

}  // namespace
