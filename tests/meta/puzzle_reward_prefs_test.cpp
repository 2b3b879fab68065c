// The jigsaw collection record: its operations, its JSON, and damaged records.

#include "meta/puzzle_reward_prefs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/json_util.h"
#include "support/captured_log.h"

namespace {

using game::PieceCollectData;
using game::PuzzleRewardPrefs;

// Builds a well-formed record: the four lists have equal length, and each page has nine digits,
// one per piece, with 0 for not collected or not new.
PuzzleRewardPrefs WithPages(int pages) {
    PuzzleRewardPrefs r;
    for (int i = 0; i < pages; ++i) {
        r.iscollect_dataList.push_back("000000000");
        r.isnew_dataList.push_back("000000000");
        r.rewardList.push_back(false);
        r.finishTimeList.emplace_back();
    }
    return r;
}

// Pages come in groups of four up to 48. A record that is not a multiple of four is filled only up
// to the limit, so 46 becomes 48 and not 50, while 52 and 60 are neither cut nor extended.
TEST(PuzzleRewardPrefs, EnsurePagesAddsAGroupBelowFortyEightAndLeavesLargerRecordsAlone) {
    struct Case {
        int pages;
        int after;
    };
    // 52 is a damaged record: it used to grow by 4 on every call.
    const Case cases[] = {{0, 4}, {4, 8}, {44, 48}, {46, 48}, {48, 48}, {52, 52}, {60, 60}};
    for (const Case& c : cases) {
        PuzzleRewardPrefs r = WithPages(c.pages);
        r.EnsurePages();
        EXPECT_EQ(r.PageCount(), c.after) << c.pages;
        EXPECT_EQ(r.rewardList.size(), static_cast<size_t>(c.after));
        EXPECT_EQ(r.iscollect_dataList.back(), "000000000");
        int expected = c.after;
        for (int i = 0; i < 2; ++i) {
            r.EnsurePages();
            // Follows two more calls by hand: 4 goes to 8 and then 12, while 48, 52 and 60 stay.
            expected += expected < 48 ? 4 : 0;
        }
        EXPECT_EQ(r.PageCount(), expected) << c.pages;
    }
    // Called whenever a group is needed, it stops at 48.
    PuzzleRewardPrefs r;
    for (int i = 0; i < 30; ++i)
        r.EnsurePages();
    EXPECT_EQ(r.PageCount(), 48);
    // Groups count from 0, so 48 pages of four each end with group 11.
    EXPECT_EQ(r.GetCurrentGroup(), 11);
}

// Piece n is digit n of the page string, counted from the left: pieces 0 and 8 turn "000000000"
// into "100000001". The same digits are set in both the collected and the new list.
TEST(PuzzleRewardPrefs, AddPieceMarksCollectedAndNewAndRefusesBadNumbers) {
    PuzzleRewardPrefs r = WithPages(4);
    r.AddPiece(1, 0);
    r.AddPiece(1, 8);
    EXPECT_EQ(r.iscollect_dataList[1], "100000001");
    EXPECT_EQ(r.isnew_dataList[1], "100000001");
    EXPECT_TRUE(r.hasNew);
    // The same piece again changes nothing but sets hasNew again.
    r.SetHasNew(false);
    r.AddPiece(1, 8);
    EXPECT_EQ(r.iscollect_dataList[1], "100000001");
    EXPECT_TRUE(r.hasNew);

    struct Bad {
        int page, piece;
        const char* message;
    };
    const Bad bad[] = {{-1, 0, "AddPiece pageid:-1"},
                       {4, 0, "AddPiece pageid:4"},
                       {0, -1, "AddPiece pieceid:-1"},
                       {0, 9, "AddPiece pieceid:9"}};
    // Each case gets its own log, so a message from an earlier case cannot satisfy the check.
    // hasNew is cleared first to show that a refused piece does not set it.
    for (const Bad& b : bad) {
        testing_support::CapturedLog log;
        r.SetHasNew(false);
        r.AddPiece(b.page, b.piece);
        EXPECT_TRUE(log.has(engine::LogKind::Error, b.message)) << b.message;
        EXPECT_FALSE(r.hasNew);
    }
    EXPECT_EQ(r.iscollect_dataList[0], "000000000");
}

// With 8 pages the last group is pages 4 to 7, so the count is 9 + 1 = 10 and the piece on page 0
// is left out. A page number beyond the record counts as not complete.
TEST(PuzzleRewardPrefs, CompletionAndCounts) {
    PuzzleRewardPrefs r = WithPages(8);
    for (int piece = 0; piece < 9; ++piece)
        r.AddPiece(6, piece);
    r.AddPiece(7, 3);
    r.AddPiece(0, 3);
    EXPECT_TRUE(r.IsPageComplete(6));
    EXPECT_FALSE(r.IsPageComplete(7));
    EXPECT_FALSE(r.IsPageComplete(99));
    EXPECT_EQ(PuzzleRewardPrefs::CountCollected("101100000"), 3);
    EXPECT_EQ(r.CountLastGroupPieces(), 10);
    EXPECT_EQ(r.GetCurrentGroup(), 1);
    EXPECT_TRUE(r.HasUnclaimedPage());
    // Page 6 is the only complete page, so claiming it leaves nothing to claim; page 7 with one
    // piece does not qualify.
    r.rewardList[6] = true;
    EXPECT_FALSE(r.HasUnclaimedPage());
    EXPECT_FALSE(r.IsAllComplete());

    std::vector<PieceCollectData> pieces;
    r.GetPagePieces(7, pieces);
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_EQ(pieces[3].pageid, 7);
    EXPECT_EQ(pieces[3].pieceid, 3);
    EXPECT_TRUE(pieces[3].iscollect && pieces[3].isnew);
    EXPECT_FALSE(pieces[2].iscollect || pieces[2].isnew);

    PuzzleRewardPrefs full = WithPages(48);
    for (std::string& page : full.iscollect_dataList)
        page = "111111111";
    EXPECT_TRUE(full.IsAllComplete());
    // The 47 pages left are still full, so being complete also requires all 48 pages to exist.
    full.iscollect_dataList.pop_back();
    EXPECT_FALSE(full.IsAllComplete());
}

TEST(PuzzleRewardPrefs, RandomPiecesComeOnlyFromOpenPagesMissingPieces) {
    PuzzleRewardPrefs r = WithPages(4);
    // The missing pieces are digit 7 on page 2 and digit 8 on page 3. Pages 0 and 1 miss pieces
    // too, which shows that it is the claim and the finish time that keep them out.
    r.iscollect_dataList = {"000000000", "111111011", "111111101", "111111110"};
    r.rewardList[0] = true;          // claimed: never
    r.finishTimeList[1] = "2026-1";  // finished: never
    std::set<std::pair<int, int>> seen;
    // Two hundred draws make it practically certain that both candidates turn up, so the final set
    // comparison does not depend on luck.
    for (int i = 0; i < 200; ++i) {
        int count = -1;
        const auto piece = r.PickRandomMissingPiece(count);
        ASSERT_TRUE(piece);
        EXPECT_EQ(count, 2);
        EXPECT_FALSE(piece->iscollect || piece->isnew);
        seen.insert({piece->pageid, piece->pieceid});
    }
    EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{2, 7}, {3, 8}}));

    r.iscollect_dataList[2] = r.iscollect_dataList[3] = "111111111";
    int count = -1;
    EXPECT_FALSE(r.PickRandomMissingPiece(count));
    // The count is written even when no piece is found; it replaces the -1 set above.
    EXPECT_EQ(count, 0);
}

TEST(PuzzleRewardPrefs, ADamagedRecordIsReadAsZerosAndMendedWhenWritten) {
    // Short page strings, and lists of four different lengths.
    PuzzleRewardPrefs r;
    // The lists hold 3, 1, 2 and 0 entries, and the page count follows iscollect_dataList.
    r.iscollect_dataList = {"11", "111111111", ""};
    r.isnew_dataList = {"1"};
    r.rewardList = {false, false};
    r.finishTimeList = {};
    EXPECT_EQ(r.PageCount(), 3);

    std::vector<PieceCollectData> pieces;
    r.GetPagePieces(0, pieces);
    r.GetPagePieces(2, pieces);
    r.GetPagePieces(5, pieces);
    // GetPagePieces appends, so the three calls leave 3 x 9 entries: 0 to 8 for page 0, 9 to 17
    // for page 2 and 18 to 26 for page 5. Page 5 does not exist and still yields nine pieces.
    ASSERT_EQ(pieces.size(), 27u);
    EXPECT_TRUE(pieces[1].iscollect);
    EXPECT_FALSE(pieces[2].iscollect || pieces[8].iscollect || pieces[9].iscollect);
    EXPECT_TRUE(pieces[0].isnew);
    EXPECT_FALSE(pieces[1].isnew);
    EXPECT_TRUE(r.IsPageComplete(1));
    // Page 2 has no reward entry: unclaimed; page 1 is complete and unclaimed.
    EXPECT_TRUE(r.HasUnclaimedPage());
    int count = -1;
    ASSERT_TRUE(r.PickRandomMissingPiece(count));
    // Page 0 lacks 7 pieces because "11" reads as two collected, and the empty page 2 lacks all 9.
    // Page 1 is full and adds none.
    EXPECT_EQ(count, 7 + 9);
    EXPECT_EQ(r.CountLastGroupPieces(), 2 + 9);

    // AddPiece pads short strings with zeros to nine digits and brings the other lists to the page
    // count. "11" becomes "110000000" and then, with piece 4, "110010000". Page 1 had no entry in
    // the new list and gets one of zeros, although no piece was added to it.
    r.AddPiece(2, 8);
    r.AddPiece(0, 4);
    EXPECT_EQ(r.iscollect_dataList,
              (std::vector<std::string>{"110010000", "111111111", "000000001"}));
    EXPECT_EQ(r.isnew_dataList, (std::vector<std::string>{"100010000", "000000000", "000000001"}));
    EXPECT_EQ(r.rewardList.size(), 3u);
    EXPECT_EQ(r.finishTimeList.size(), 3u);
}

TEST(PuzzleRewardPrefs, TheRecordsJsonKeepsItsFieldsInOrder) {
    PuzzleRewardPrefs r = WithPages(1);
    r.AddPiece(0, 2);
    r.rewardList[0] = true;
    r.finishTimeList[0] = "t";
    // This field is working space and must not appear in the JSON below.
    r.strb = "scratch";
    const std::string json = game::JsonUtil::ToJson(r);
    EXPECT_EQ(json, R"({"iscollect_dataList":["001000000"],"isnew_dataList":["001000000"],)"
                    R"("rewardList":[true],"finishTimeList":["t"],"hasNew":true})");
    const auto back = game::JsonUtil::FromJson<PuzzleRewardPrefs>(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(game::JsonUtil::ToJson(*back), json);
    // A field of the wrong kind reads as its default.
    const auto odd = game::JsonUtil::FromJson<PuzzleRewardPrefs>(R"({"rewardList":"yes"})");
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->rewardList.empty());
}

}  // namespace
