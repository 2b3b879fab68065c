/*
 * Builds a two-column list of languages and applies the one that is tapped. InitComponents creates
 * an item per language, collects the items in child order and pairs them with the languages by
 * index. OnBeforeShow scrolls back to the top and marks the current language; Select later moves
 * the mark and switches the language. The item list, the language map and the selection all point
 * at the same items, which live under the scroll content.
 */
#include "meta/pop_language.h"

#include "bundles/res_manager.h"
#include "engine/template.h"
#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "framework/localized_text.h"
#include "ui/ui_manager.h"

namespace game {

// --- Item

void CtrLangItem::Bind() {
    engine::Object& root = object();
    rectTrans = root.get_component<engine::RectTransform>();
    engine::Object* text = root.find("langText");
    langText = text ? text->get_component<engine::Label>() : nullptr;
    selectView = root.find("selectView");
    engine::Object* selectText = root.find("selectView/selectLangText");
    selectLangText = selectText ? selectText->get_component<engine::Label>() : nullptr;
}

// The name goes into both labels, because the selection view carries its own text and must read
// the same when SetOn shows it.
void CtrLangItem::Init(GameLanguage language) {
    langKey = language;
    rectTrans = object().get_component<engine::RectTransform>();
    const std::string name = LocalizationManager::GetLanguageName(language);
    for (engine::Label* label : {langText, selectLangText})
        if (label)
            EnhanceTextMeshPro::SetRawText(*label, name);
}

void CtrLangItem::SetOn(bool on) {
    if (selectView)
        selectView->set_active(on);
}

// --- Pop-up

void PopLanguage::InitComponents() {
    PopUI::InitComponents();
    engine::Object* panel = ViewObject ? ViewObject->find("PopRoot/popup/Panel") : nullptr;
    if (!panel) {
        DebugTool::LogError(DebugTag::UI, "PopLanguage: no PopRoot/popup/Panel");
        return;
    }
    closeBtn = panel->find("closeBtn");
    engine::Object* scroll = panel->find("Content/Scroll View");
    scrollView = scroll ? scroll->get_component<engine::ScrollRect>() : nullptr;
    listContent = scrollView ? scrollView->content() : nullptr;
    if (!listContent) {
        DebugTool::LogError(DebugTag::UI, "PopLanguage: no scroll view content");
        return;
    }
    BundleAsset asset = ResManager::LoadAsset(AddressLocal::CtrLangItem, BundleAssetType::Template);
    const std::vector<GameLanguage> languages = LocalizationManager::GetLanguages();
    engine::Object& list = listContent->object();
    // A template that failed to load creates no items, and a failed instantiation ends the loop.
    // Either way the size check below reports it.
    for (std::size_t i = 0; asset && i < languages.size(); ++i)
        if (!engine::instantiate_template(list.scene(), asset, &list))
            break;
    // In child order, as the list shows them.
    for (std::size_t i = 0; i < list.child_count(); ++i)
        if (auto* item = list.child(i).get_component<CtrLangItem>())
            items.push_back(item);
    if (items.size() != languages.size())
        DebugTool::LogError(DebugTag::UI, "PopLanguage: the item template " +
                                              AddressLocal::CtrLangItem.assetName +
                                              " is missing or incomplete");
    // Bounded by both sizes, so after a mismatch the surplus languages get no item and the surplus
    // items get no language or click.
    for (std::size_t i = 0; i < items.size() && i < languages.size(); ++i) {
        CtrLangItem* item = items[i];
        item->Init(languages[i]);
        itemOf[languages[i]] = item;
        InputManger::AddClick(item->object(), [this, item](engine::Object&) { Select(*item); });
    }
    const engine::RectTransform* viewport = scrollView->viewport();
    Layout(items, *listContent, viewport ? viewport->rect().width : 0, topPadding, rowSpacing,
           bottomPadding);
    if (closeBtn)
        InputManger::AddClick(*closeBtn, [this](engine::Object&) { UIManager::HidePop(this); });
}

// Items fill rows left to right, and the even-indexed item's height stands for its whole row. With
// the default paddings, three items 100 high give 13 + 120 + 120 + 50 = 303 of content height, and
// land at (0, -13), (403, -13) and (0, -133).
void PopLanguage::Layout(const std::vector<CtrLangItem*>& items, engine::RectTransform& content,
                         float viewportWidth, float top, float spacing, float bottom) {
    content.set_anchors({0.5f, 1}, {0.5f, 1});
    content.set_pivot({0.5f, 1});
    float height = top;
    // Steps by two, so a last row holding a single item still adds its full height.
    for (std::size_t i = 0; i < items.size(); i += 2)
        height += (items[i]->rectTrans ? items[i]->rectTrans->rect().height : 0) + spacing;
    height += bottom;
    content.set_size_delta({viewportWidth, height});
    float y = top;
    for (std::size_t i = 0; i < items.size(); ++i) {
        engine::RectTransform* rect = items[i]->rectTrans;
        if (!rect)
            continue;
        const bool odd = i % 2 == 1;
        rect->set_anchored_position({odd ? kColumnX : 0, -y});
        // Only the second column moves y on, which keeps both items of a row at the same height.
        if (odd)
            y += rect->rect().height + spacing;
    }
}

void PopLanguage::OnBeforeShow() {
    PopUI::OnBeforeShow();
    if (listContent) {
        const engine::Vec2 at = listContent->anchored_position();
        listContent->set_anchored_position({at.x, 0});
    }
    // Without this, a scroll still in motion could carry the list away from the top position just
    // set.
    if (scrollView)
        scrollView->stop_movement();
    // A current language that has no item leaves selected null, and the loop below then clears
    // every mark.
    const auto found = itemOf.find(LocalizationManager::CurLanguage());
    selected = found != itemOf.end() ? found->second : nullptr;
    for (CtrLangItem* item : items)
        item->SetOn(item == selected);
}

void PopLanguage::OnBackKey() {
    UIManager::HidePop(this);
}

void PopLanguage::Select(CtrLangItem& item) {
    // Tapping the marked language again does nothing, so the language is not set a second time.
    if (selected == &item)
        return;
    if (selected)
        selected->SetOn(false);
    selected = &item;
    item.SetOn(true);
    LocalizationManager::SetLanguage(item.langKey);
}

}  // namespace game
