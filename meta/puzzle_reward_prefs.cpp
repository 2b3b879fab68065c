/*
 * Keeps the collection state of a paged jigsaw in four parallel lists indexed by page, with the
 * pieces of a page stored as a string of '0' and '1'. Readers go through bounds-checked helpers
 * that treat absent data as empty, so they work on a damaged record without changing it.
 * EnsurePages and AddPiece call Mend first, because they need lists of equal length. Pages are
 * added in groups, pieces are picked at random from the open pages, and the counting methods work
 * from the same strings.
 */
#include "meta/puzzle_reward_prefs.h"

#include <algorithm>
#include <random>

#include "framework/debug_tool.h"

namespace game {
namespace {

const std::string kEmptyPage(PuzzleRewardPrefs::PiecesPerPage, '0');
const std::string kFullPage(PuzzleRewardPrefs::PiecesPerPage, '1');

// One generator, seeded on first use and shared by all records.
std::mt19937& Random() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

// Lists only ever grow here, so nothing already stored is lost.
template <typename T>
void GrowTo(std::vector<T>& list, std::size_t size, const T& fill) {
    if (list.size() < size)
        list.resize(size, fill);
}

void PadPage(std::string& page) {
    if (page.size() < kEmptyPage.size())
        page.append(kEmptyPage.size() - page.size(), '0');
}

}  // namespace

PuzzleRewardPrefs::PuzzleRewardPrefs() {
    iscollect_dataList.reserve(AllPageCount);
    isnew_dataList.reserve(AllPageCount);
    rewardList.reserve(AllPageCount);
    finishTimeList.reserve(AllPageCount);
}

int PuzzleRewardPrefs::PageCount() const {
    return static_cast<int>(std::max({iscollect_dataList.size(), isnew_dataList.size(),
                                      rewardList.size(), finishTimeList.size()}));
}

// Returns a copy of exactly 9 characters, so callers can index any piece: "101" is read as
// "101000000", and a longer string is cut.
std::string PuzzleRewardPrefs::PageString(const std::vector<std::string>& list, int page) {
    if (page < 0 || page >= static_cast<int>(list.size()))
        return kEmptyPage;
    std::string text = list[page].substr(0, kEmptyPage.size());
    PadPage(text);
    return text;
}

// A page beyond the list counts as unclaimed, which matters while the lists differ in length.
bool PuzzleRewardPrefs::Claimed(int page) const {
    return page >= 0 && page < static_cast<int>(rewardList.size()) && rewardList[page];
}

bool PuzzleRewardPrefs::Finished(int page) const {
    return page >= 0 && page < static_cast<int>(finishTimeList.size()) &&
           !finishTimeList[page].empty();
}

// The longest list sets the size for all four. With lengths 8, 8, 7 and 8, rewardList gains one
// false entry and the others stay as they are.
void PuzzleRewardPrefs::Mend() {
    const auto pages = static_cast<std::size_t>(PageCount());
    GrowTo(iscollect_dataList, pages, kEmptyPage);
    GrowTo(isnew_dataList, pages, kEmptyPage);
    GrowTo(rewardList, pages, false);
    GrowTo(finishTimeList, pages, std::string());
    for (std::string& page : iscollect_dataList)
        PadPage(page);
    for (std::string& page : isnew_dataList)
        PadPage(page);
}

void PuzzleRewardPrefs::EnsurePages() {
    Mend();
    // A damaged count (not a whole number of groups) is made up to 48, never past it.
    const int added = std::min(PagesPerGroup, AllPageCount - PageCount());
    for (int i = 0; i < added; ++i) {
        iscollect_dataList.push_back(kEmptyPage);
        isnew_dataList.push_back(kEmptyPage);
        rewardList.push_back(false);
        finishTimeList.emplace_back();
    }
}

// The page is checked against the longest list, so it may still be missing from the others; Mend
// has to run before the lists are indexed. Adding a piece that is already collected marks it as
// new again.
void PuzzleRewardPrefs::AddPiece(int page, int piece) {
    if (page < 0 || page >= PageCount()) {
        DebugTool::LogError(DebugTag::Puzzle, "AddPiece pageid:" + std::to_string(page));
        return;
    }
    if (piece < 0 || piece >= PiecesPerPage) {
        DebugTool::LogError(DebugTag::Puzzle, "AddPiece pieceid:" + std::to_string(piece));
        return;
    }
    Mend();
    strb = iscollect_dataList[page];
    strb[piece] = '1';
    iscollect_dataList[page] = strb;
    strb = isnew_dataList[page];
    strb[piece] = '1';
    isnew_dataList[page] = strb;
    hasNew = true;
}

// Each missing piece has the same chance, not each page: a page with 8 missing pieces is picked
// from 8 times as often as a page with one.
std::optional<PieceCollectData> PuzzleRewardPrefs::PickRandomMissingPiece(int& count) const {
    std::vector<PieceCollectData> candidates;
    for (int page = 0; page < PageCount(); ++page) {
        if (Finished(page) || Claimed(page))
            continue;
        const std::string pieces = PageString(iscollect_dataList, page);
        for (int piece = 0; piece < PiecesPerPage; ++piece) {
            if (pieces[piece] == '0')
                candidates.push_back({page, piece, false, false});
        }
    }
    count = static_cast<int>(candidates.size());
    // count is already set to 0 here. Without this return, size() - 1 would wrap round to a huge
    // upper bound.
    if (candidates.empty())
        return std::nullopt;
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    return candidates[pick(Random())];
}

// Appends 9 entries and does not clear the list, so the caller passes an empty one or gathers
// several pages in it.
void PuzzleRewardPrefs::GetPagePieces(int page, std::vector<PieceCollectData>& pieces) const {
    const std::string collected = PageString(iscollect_dataList, page);
    const std::string fresh = PageString(isnew_dataList, page);
    for (int piece = 0; piece < PiecesPerPage; ++piece)
        pieces.push_back({page, piece, collected[piece] == '1', fresh[piece] == '1'});
}

// A string shorter than 9 characters cannot match, which fits its missing end being read as '0'.
bool PuzzleRewardPrefs::IsPageComplete(int page) const {
    return page >= 0 && page < static_cast<int>(iscollect_dataList.size()) &&
           iscollect_dataList[page] == kFullPage;
}

bool PuzzleRewardPrefs::IsAllComplete() const {
    // Without this test an empty record, or one with only its first groups filled, would count as
    // complete.
    if (PageCount() < AllPageCount)
        return false;
    for (int page = 0; page < PageCount(); ++page) {
        if (!IsPageComplete(page))
            return false;
    }
    return true;
}

// True while some page has all its pieces but no claimed reward; finishTimeList plays no part in
// it.
bool PuzzleRewardPrefs::HasUnclaimedPage() const {
    for (int page = 0; page < PageCount(); ++page) {
        if (IsPageComplete(page) && !Claimed(page))
            return true;
    }
    return false;
}

int PuzzleRewardPrefs::CountCollected(const std::string& pageString) {
    return static_cast<int>(std::count(pageString.begin(), pageString.end(), '1'));
}

int PuzzleRewardPrefs::CountLastGroupPieces() const {
    int collected = 0;
    const int pages = PageCount();
    // Starts at 0 when there are fewer than 4 pages; with 10 pages it counts pages 6 to 9,
    // whatever group they belong to.
    for (int page = std::max(0, pages - PagesPerGroup); page < pages; ++page)
        collected += CountCollected(PageString(iscollect_dataList, page));
    return collected;
}

// Groups count from 0: 8 pages give 1, and an empty record gives -1, so check the result before
// using it as an index.
int PuzzleRewardPrefs::GetCurrentGroup() const {
    return static_cast<int>(rewardList.size()) / PagesPerGroup - 1;
}

void to_json(engine::Json& j, const PuzzleRewardPrefs& r) {
    j = engine::Json::object();
    j["iscollect_dataList"] = r.iscollect_dataList;
    j["isnew_dataList"] = r.isnew_dataList;
    j["rewardList"] = r.rewardList;
    j["finishTimeList"] = r.finishTimeList;
    j["hasNew"] = r.hasNew;
}

// Missing keys become empty lists, and lengths are not checked here; a damaged record stays as
// loaded until Mend runs.
void from_json(const engine::Json& j, PuzzleRewardPrefs& r) {
    r.iscollect_dataList = engine::json_get(j, "iscollect_dataList", std::vector<std::string>());
    r.isnew_dataList = engine::json_get(j, "isnew_dataList", std::vector<std::string>());
    r.rewardList = engine::json_get(j, "rewardList", std::vector<bool>());
    r.finishTimeList = engine::json_get(j, "finishTimeList", std::vector<std::string>());
    r.hasNew = engine::json_get(j, "hasNew", false);
}

}  // namespace game
