#pragma once
// The collection record of a jigsaw activity: 48 pictures ("pages") of 9 pieces each,
// collected one piece at a time, grouped in fours; a finished page is rewarded once.
// Nothing in the game stores or drives it yet; an activity that uses it owns where it is
// kept.
//
// A damaged record (page strings shorter than 9 characters, lists of unequal length) is
// read as if the missing characters and entries were "0" / unclaimed / unfinished, and is
// mended to that shape before it is written to.

#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"

namespace game {

struct PieceCollectData {
    int pageid = 0;
    // 0 .. 8.
    int pieceid = 0;
    bool iscollect = false;
    bool isnew = false;
};

class PuzzleRewardPrefs {
public:
    static constexpr int AllPageCount = 48;
    static constexpr int PiecesPerPage = 9;
    static constexpr int PagesPerGroup = 4;

    PuzzleRewardPrefs();

    // Per page, 9 characters: '1' for a collected piece, '0' for a missing one.
    std::vector<std::string> iscollect_dataList;
    // Per page, 9 characters: '1' for a piece collected and not yet seen.
    std::vector<std::string> isnew_dataList;
    // Per page: its reward was claimed.
    std::vector<bool> rewardList;
    // Per page: when it was finished (empty while not finished).
    std::vector<std::string> finishTimeList;
    bool hasNew = false;
    // Scratch buffer for editing page strings (not saved).
    std::string strb;

    // Below 48 pages, adds one group of 4 empty pages (fewer where 4 would pass 48). A
    // record of 48 pages or more is left alone: more than 48 is damage, and dropping pages
    // would drop collected pieces.
    void EnsurePages();
    // Marks the piece collected and new; a bad page or piece is logged and ignored.
    void AddPiece(int page, int piece);
    // A missing piece of a page that is neither finished nor rewarded, uniformly at random;
    // `count` is the number of candidates.
    std::optional<PieceCollectData> PickRandomMissingPiece(int& count) const;
    void GetPagePieces(int page, std::vector<PieceCollectData>& pieces) const;
    bool IsPageComplete(int page) const;
    bool IsAllComplete() const;
    bool HasUnclaimedPage() const;
    static int CountCollected(const std::string& pageString);
    // Collected pieces in the last 4 pages.
    int CountLastGroupPieces() const;
    // Pages / 4 - 1, pages counted by the reward list.
    int GetCurrentGroup() const;
    void SetHasNew(bool value) { hasNew = value; }

    // The longest of the four lists.
    int PageCount() const;

private:
    // The page's 9 characters as stored, a missing end read as '0'.
    static std::string PageString(const std::vector<std::string>& list, int page);
    bool Claimed(int page) const;
    bool Finished(int page) const;
    // Every list as long as the longest, every page string at least 9 characters.
    void Mend();
};

void to_json(engine::Json& j, const PuzzleRewardPrefs& r);
void from_json(const engine::Json& j, PuzzleRewardPrefs& r);

}  // namespace game
