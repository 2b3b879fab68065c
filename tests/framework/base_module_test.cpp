#include "framework/base_module.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "framework/base_module_mono.h"
#include "framework/event_bus.h"
#include "support/captured_log.h"
#include "support/temp_dir.h"

namespace {

using game::BaseModule;
using game::SaveTool;

struct CounterRecord {
    int count = 7;
    std::string name = "fresh";
};

void to_json(engine::Json& j, const CounterRecord& r) {
    j = engine::Json{{"count", r.count}, {"name", r.name}};
}
void from_json(const engine::Json& j, CounterRecord& r) {
    r.count = j.at("count").get<int>();
    r.name = j.at("name").get<std::string>();
}

class CounterModule : public BaseModule {
public:
    void Init() override { record = LoadSaveData<CounterRecord>("CounterModule", "CounterRecord"); }
    void Save() override {
        ++saves;
        SaveTool::SetString("CounterModule", game::JsonUtil::ToJson(record));
    }
    void Add() {
        ++record.count;
        MarkDirty();
    }
    CounterRecord record;
    int saves = 0;
};

class BaseModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        BaseModule::ResetDirtySet();
        game::EventManager::ResetInstance();
        SaveTool::Open(dir_ / "settings.db");
    }
    void TearDown() override {
        SaveTool::Detach();
        BaseModule::ResetDirtySet();
        game::EventManager::ResetInstance();
    }
    testing_support::TempDir dir_;
    testing_support::CapturedLog log_;
};

TEST_F(BaseModuleTest, StoredRecordIsLoadedAndModuleStaysClean) {
    SaveTool::SetString("CounterModule", R"({"count":3,"name":"kept"})");
    CounterModule module;
    module.Setup();
    EXPECT_EQ(module.record.count, 3);
    EXPECT_EQ(module.record.name, "kept");
    EXPECT_FALSE(module.IsDirty());
    EXPECT_EQ(BaseModule::DirtyCount(), 0);
}

TEST_F(BaseModuleTest, MissingEmptyOrBrokenTextGivesTheDefaultWrittenAtTheNextSavePoint) {
    struct Case {
        const char* stored;  // nullptr: no key
        bool logsParseError;
    };
    for (const Case c : {Case{nullptr, false}, Case{"", false}, Case{"null", false},
                         Case{"{not json", true}, Case{R"({"count":"x"})", true}}) {
        SCOPED_TRACE(c.stored ? c.stored : "<absent>");
        SaveTool::DeleteKey("CounterModule");
        if (c.stored)
            SaveTool::SetString("CounterModule", c.stored);
        testing_support::CapturedLog log;
        CounterModule module;
        module.Setup();
        EXPECT_EQ(module.record.count, 7);
        EXPECT_TRUE(module.IsDirty());
        EXPECT_EQ(log.has(engine::LogKind::Error, "CounterRecordParseSaveData:"), c.logsParseError);
        BaseModule::SaveAllDirty();
        EXPECT_EQ(SaveTool::GetString("CounterModule"), R"({"count":7,"name":"fresh"})");
        EXPECT_FALSE(module.IsDirty());
    }
}

TEST_F(BaseModuleTest, AModuleMarkedTwiceIsWrittenOnceAndAnEmptySavePointWritesNothing) {
    CounterModule a, b;
    SaveTool::SetString("CounterModule", R"({"count":1,"name":"x"})");
    a.Setup();
    a.Add();
    a.Add();
    b.Add();
    EXPECT_EQ(BaseModule::DirtyCount(), 2);
    BaseModule::SaveAllDirty();
    EXPECT_EQ(a.saves, 1);
    EXPECT_EQ(b.saves, 1);
    BaseModule::SaveAllDirty();
    EXPECT_EQ(a.saves, 1);
}

TEST_F(BaseModuleTest, TheExitEventIsASavePointButDoesNotFlush) {
    CounterModule module;
    module.Setup();
    module.Add();
    game::EventManager::GetInstance().Invoke(game::GEventType::OnExitGame);
    EXPECT_EQ(module.saves, 1);
    EXPECT_FALSE(module.IsDirty());
    // Nothing reached the disk: the pause flushes after the exit event.
    engine::StoredSettings onDisk(dir_ / "settings.db");
    EXPECT_FALSE(onDisk.has("CounterModule"));
}

TEST_F(BaseModuleTest, SaveNowWritesButKeepsTheModuleForTheNextSavePoint) {
    CounterModule module;
    module.Add();
    module.SaveNow();
    EXPECT_FALSE(module.IsDirty());
    BaseModule::SaveAllDirty();
    EXPECT_EQ(module.saves, 2);
}

TEST_F(BaseModuleTest, ADestroyedModuleLeavesTheSet) {
    {
        CounterModule module;
        module.Add();
    }
    EXPECT_EQ(BaseModule::DirtyCount(), 0);
    BaseModule::SaveAllDirty();  // must not touch the destroyed module
}

// A module whose Save changes another module (or itself), as a save that records its own
// time of writing would.
class ChainModule : public BaseModule {
public:
    void Save() override {
        ++saves;
        if (next)
            next->Add();
    }
    CounterModule* next = nullptr;
    int saves = 0;
};

TEST_F(BaseModuleTest, AChangeMadeWhileSavingIsWrittenAtTheNextSavePoint) {
    CounterModule before, after;
    ChainModule chain;
    before.Add();
    chain.MarkDirty();
    after.Add();
    chain.next = &before;  // already written in this round
    BaseModule::SaveAllDirty();
    EXPECT_EQ(before.saves, 1);
    EXPECT_EQ(after.saves, 1);
    EXPECT_EQ(chain.saves, 1);
    EXPECT_TRUE(before.IsDirty());
    EXPECT_EQ(BaseModule::DirtyCount(), 1);
    chain.next = nullptr;
    BaseModule::SaveAllDirty();
    EXPECT_EQ(before.saves, 2);
    EXPECT_EQ(SaveTool::GetString("CounterModule"), R"({"count":9,"name":"fresh"})");
    EXPECT_EQ(BaseModule::DirtyCount(), 0);
}

class SelfMarkingModule : public BaseModule {
public:
    void Save() override {
        ++saves;
        if (saves == 1)
            MarkDirty();
    }
    int saves = 0;
};

TEST_F(BaseModuleTest, AModuleThatChangesItselfWhileSavingStaysMarked) {
    SelfMarkingModule module;
    module.MarkDirty();
    BaseModule::SaveAllDirty();
    EXPECT_TRUE(module.IsDirty());
    BaseModule::SaveAllDirty();
    EXPECT_EQ(module.saves, 2);
    EXPECT_FALSE(module.IsDirty());
}

TEST_F(BaseModuleTest, AnUnreadableRecordIsKeptAsideBeforeTheDefaultReplacesIt) {
    struct Case {
        const char* stored;
        bool keptAside;
    };
    for (const Case c : {Case{"{not json", true}, Case{R"({"count":"x"})", true},
                         Case{"[1,2]", true}, Case{"", false}, Case{"null", false}}) {
        SCOPED_TRACE(c.stored);
        SaveTool::DeleteKey("CounterModule.unreadable");
        SaveTool::SetString("CounterModule", c.stored);
        CounterModule module;
        module.Setup();
        BaseModule::SaveAllDirty();
        EXPECT_EQ(SaveTool::GetString("CounterModule"), R"({"count":7,"name":"fresh"})");
        EXPECT_EQ(SaveTool::HasKey("CounterModule.unreadable"), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(SaveTool::GetString("CounterModule.unreadable"), c.stored);
        }
    }
}

TEST_F(BaseModuleTest, RoutinesRunOnThePersistentHostUntilStopped) {
    engine::Engine engine;
    int frames = 0;
    auto count = [](int& n) -> engine::Routine {
        for (;;) {
            ++n;
            co_await engine::next_frame();
        }
    };
    const engine::RoutineHandle handle = BaseModule::StartRoutine(count(frames));
    engine::Object* host = engine.scene().find(game::BaseModuleMono::kObjectName);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->kept_on_load());
    engine.advance_frames(3);
    EXPECT_EQ(frames, 4);
    BaseModule::StopRoutine(handle);
    engine.advance_frames(3);
    EXPECT_EQ(frames, 4);
    EXPECT_FALSE(handle.running());
    game::BaseModuleMono::ResetInstance();
}

}  // namespace
