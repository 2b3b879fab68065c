#include "framework/crash_analyser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base64.h"
#include "engine/engine.h"
#include "engine/json.h"
#include "framework/debug_tool.h"
#include "framework/game_config.h"
#include "support/captured_log.h"
#include "support/loopback_server.h"

namespace {

using engine::LogKind;
using game::CrashAnalyser;

struct SentNote {
    std::string url;
    engine::Json note;
};

class CrashAnalyserTest : public ::testing::Test {
protected:
    void SetUp() override {
        CrashAnalyser::Reset();
        CrashAnalyser::SetNoteSender([this](const std::string& url, const std::string& text) {
            auto parsed = engine::parse_json(text);
            ASSERT_TRUE(parsed.has_value()) << text;
            sent_.push_back({url, *parsed});
        });
        CrashAnalyser::add_OnErrorReceived([this](const std::string& condition, const std::string&,
                                                  LogKind) { raised_.push_back(condition); });
        analyser_ = &engine_.scene().create("Main").add_component<CrashAnalyser>();
    }
    void TearDown() override { CrashAnalyser::Reset(); }

    std::vector<std::string> SentConditions() const {
        std::vector<std::string> out;
        for (const auto& s : sent_)
            out.push_back(s.note["C"].get<std::string>());
        return out;
    }

    testing_support::CapturedLog log_;  // mutes the echo of the provoked errors
    engine::Engine engine_;
    CrashAnalyser* analyser_ = nullptr;
    std::vector<SentNote> sent_;
    std::vector<std::string> raised_;
};

// Frames of the executable's own functions have no exported symbol: they are named by
// their file, which must not carry the folder the game was installed in.
TEST_F(CrashAnalyserTest, AReportedStackNamesNoAbsolutePath) {
    engine::log_error("provoked for its stack");
    ASSERT_EQ(sent_.size(), 1u);
    const std::string stack = sent_[0].note["S"].get<std::string>();
    ASSERT_FALSE(stack.empty());
    const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(stack.find(folder), std::string::npos) << stack;
    std::istringstream lines(stack);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.starts_with('/')) << line;
}

TEST_F(CrashAnalyserTest, EachStackIsReportedOnce) {
    engine::log_with_stack(LogKind::Error, "first", "stack A");
    engine::log_with_stack(LogKind::Error, "again", "stack A");
    engine::log_with_stack(LogKind::Exception, "other", "stack B");
    engine::log_with_stack(LogKind::Error, "no stack", "");
    engine::log_with_stack(LogKind::Error, "no stack either", "");
    EXPECT_EQ(SentConditions(), (std::vector<std::string>{"first", "other", "no stack"}));
    EXPECT_EQ(raised_, (std::vector<std::string>{"first", "other", "no stack"}));
    EXPECT_TRUE(CrashAnalyser::IsReported("stack A"));
}

TEST_F(CrashAnalyserTest, KindsDecideWhatIsReported) {
    struct Case {
        LogKind kind;
        bool reported;
        const char* type;
    };
    const Case cases[] = {
        {LogKind::Log, false, ""},
        {LogKind::Warning, false, ""},
        {LogKind::Error, true, "Error"},
        {LogKind::Assert, true, "Assert"},
        {LogKind::Exception, true, "Exception"},
    };
    int stack = 0;
    for (const auto& c : cases) {
        sent_.clear();
        engine::log_with_stack(c.kind, "entry", "stack " + std::to_string(++stack));
        ASSERT_EQ(sent_.size(), c.reported ? 1u : 0u) << static_cast<int>(c.kind);
        if (c.reported) {
            EXPECT_EQ(sent_[0].note["T"], c.type);
        }
    }
}

TEST_F(CrashAnalyserTest, EmptyConditionIsReportedButNotRaised) {
    engine::log_with_stack(LogKind::Error, "", "stack E");
    EXPECT_EQ(sent_.size(), 1u);
    EXPECT_TRUE(raised_.empty());
}

TEST_F(CrashAnalyserTest, NoteCarriesSignedParametersThenItsOwnMembers) {
    game::GameConfigValues config;
    config.game_server = "http://127.0.0.1:9";
    game::GameConfig::Set(config);
    game::DebugTool::LogError(game::DebugTag::Sound, "clip missing");
    ASSERT_EQ(sent_.size(), 1u);
    const engine::Json& note = sent_[0].note;
    std::vector<std::string> keys;
    for (auto it = note.begin(); it != note.end(); ++it)
        keys.push_back(it.key());
    ASSERT_EQ(keys.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(keys.end() - 4, keys.end()),
              (std::vector<std::string>{"CT", "T", "C", "S"}));
    for (const char* signed_member : {"_st", "_pn", "_ak", "_hs", "_dvsp"})
        EXPECT_TRUE(note.contains(signed_member)) << signed_member;
    EXPECT_EQ(note["C"], "[Sound] clip missing");
    EXPECT_EQ(note["T"], "Error");
    EXPECT_FALSE(note["S"].get<std::string>().empty());
    EXPECT_TRUE(std::regex_match(note["CT"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
        << note["CT"];
    EXPECT_EQ(sent_[0].url, "http://127.0.0.1:9/games/grey");
    game::GameConfig::Reset();
}

// Errors logged while a note is made, or while listeners hear of it, start no
// other note: a failing sender cannot recurse.
TEST_F(CrashAnalyserTest, ErrorsInsideANoteStartNoOther) {
    int calls = 0;
    CrashAnalyser::SetNoteSender([&](const std::string&, const std::string&) {
        ++calls;
        engine::log_with_stack(LogKind::Error, "sender failed", "stack " + std::to_string(calls));
    });
    CrashAnalyser::add_OnErrorReceived([](const std::string&, const std::string&, LogKind) {
        engine::log_with_stack(LogKind::Exception, "listener failed", "listener stack");
    });
    engine::log_with_stack(LogKind::Error, "first", "stack X");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(CrashAnalyser::IsReported("stack 1"));
    EXPECT_FALSE(CrashAnalyser::IsReported("listener stack"));
    // Later errors are reported again as usual.
    engine::log_with_stack(LogKind::Error, "second", "stack Y");
    EXPECT_EQ(calls, 2);
}

TEST_F(CrashAnalyserTest, ThrowingListenerNeverReachesTheCodeThatLogged) {
    CrashAnalyser::add_OnErrorReceived([](const std::string&, const std::string&, LogKind) {
        throw std::runtime_error("listener broke");
    });
    EXPECT_NO_THROW(engine::log_with_stack(LogKind::Error, "boom", "stack T"));
    EXPECT_EQ(sent_.size(), 1u);
    EXPECT_TRUE(log_.has(LogKind::Error, "[Crash] crash note failed: listener broke"));
    EXPECT_EQ(sent_.size(), 1u);  // that line made no note of its own
}

TEST_F(CrashAnalyserTest, EntriesFromOtherThreadsAreTakenUpOnTheMainThread) {
    std::thread worker([] { engine::log_with_stack(LogKind::Error, "from worker", "stack W"); });
    worker.join();
    EXPECT_TRUE(sent_.empty());
    engine_.advance_frames(2);
    EXPECT_EQ(SentConditions(), std::vector<std::string>{"from worker"});
}

TEST_F(CrashAnalyserTest, StopsListeningWhenDestroyed) {
    analyser_->object().destroy();
    engine::log_with_stack(LogKind::Error, "same frame", "stack C");
    engine_.advance_frames(1);
    engine::log_with_stack(LogKind::Error, "after", "stack D");
    EXPECT_TRUE(sent_.empty());
}

// The game's own sender: the note goes to the server enciphered with the post key.
TEST(CrashNotePostTest, ReachesTheServerEncipheredWithThePostKey) {
    testing_support::CapturedLog log;
    testing_support::LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> bodies;
    server.server().Post("/games/grey", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        bodies.push_back(req.body);
        res.set_content("{}", "application/json");
    });
    server.start();
    game::GameConfigValues config;
    config.game_server = server.url("");
    config.app_key = "app";
    config.sign_secret = "secret";
    config.post_key = "k3y";
    game::GameConfig::Set(config);
    CrashAnalyser::Reset();
    {
        engine::Engine engine;
        engine.scene().create("Main").add_component<CrashAnalyser>();
        engine::log_with_stack(LogKind::Assert, "index out of range", "stack P");
        for (int i = 0; i < 600; ++i) {
            {
                std::lock_guard lock(mutex);
                if (!bodies.empty())
                    break;
            }
            engine.advance_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    game::GameConfig::Reset();
    CrashAnalyser::Reset();

    std::lock_guard lock(mutex);
    ASSERT_EQ(bodies.size(), 1u);
    auto bytes = engine::base64_decode(bodies[0]);
    ASSERT_TRUE(bytes.has_value()) << bodies[0];
    std::string text(bytes->size(), '\0');
    for (size_t i = 0; i < bytes->size(); ++i)
        text[i] = static_cast<char>((*bytes)[i] ^ config.post_key[i % config.post_key.size()]);
    auto note = engine::parse_json(text);
    ASSERT_TRUE(note.has_value()) << text;
    EXPECT_EQ((*note)["T"], "Assert");
    EXPECT_EQ((*note)["C"], "index out of range");
    EXPECT_EQ((*note)["S"], "stack P");
    EXPECT_EQ((*note)["_ak"], "app");
}

}  // namespace
