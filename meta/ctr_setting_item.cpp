/*
 * Sets up settings rows and keeps a shared list of those initialised as switches, so that one call
 * can refresh them together. The list holds plain pointers and owns no row; each row takes itself
 * out when destroyed.
 */
#include "meta/ctr_setting_item.h"

#include <algorithm>

namespace game {
namespace {

std::vector<CtrSettingItem*>& List() {
    static std::vector<CtrSettingItem*> list = [] {
        std::vector<CtrSettingItem*> made;
        // Only room reserved up front, not a limit on the number of rows.
        made.reserve(CtrSettingItem::kListCapacity);
        return made;
    }();
    return list;
}

}  // namespace

CtrSettingItem::~CtrSettingItem() {
    // A row that is gone must not be refreshed.
    std::erase(List(), this);
}

void CtrSettingItem::awake() {
    // References assigned beforehand are kept. InitToggle and InitBtn do nothing to a control that
    // is still null.
    if (!toggle)
        toggle = object().get_component<CtrSwitchWithImg>();
    if (!btn)
        btn = object().get_component<CtrSettingBtn>();
}

void CtrSettingItem::InitToggle(std::function<bool()> getState, std::function<void()> onClick) {
    // Setting up the same row twice must not list it twice.
    if (std::find(List().begin(), List().end(), this) == List().end())
        List().push_back(this);
    if (toggle)
        toggle->Init(std::move(getState), std::move(onClick));
}

void CtrSettingItem::InitBtn(std::function<void()> action) {
    if (btn)
        btn->Init(std::move(action));
}

void CtrSettingItem::InitShow(std::function<bool()> predicate) {
    showing = std::move(predicate);
}

bool CtrSettingItem::GetShowing() const {
    // A row without a rule is shown.
    return showing ? showing() : true;
}

void CtrSettingItem::RefreshToggleState() {
    if (toggle)
        toggle->Refresh();
}

engine::RectTransform* CtrSettingItem::RectTrans() {
    if (!rectTrans)
        rectTrans = object().get_component<engine::RectTransform>();
    return rectTrans;
}

void CtrSettingItem::RefreshState() {
    // Walks a copy, so a row that registers during a refresh cannot invalidate the loop.
    for (CtrSettingItem* item : std::vector<CtrSettingItem*>(List()))
        item->RefreshToggleState();
}

void CtrSettingItem::ClearAll() {
    List().clear();
}

const std::vector<CtrSettingItem*>& CtrSettingItem::Items() {
    return List();
}

}  // namespace game
