/*
 * Registers the UI components with the engine's registry under the names that templates use, and
 * ties each template key to a C++ member. Members declared on a shared base class go through Field
 * and the small group helpers, while a class's other members use the builder's field method.
 * VisualBezier is different: its points are read and written as path strings through accessors.
 * The specializations at the top give enum values their text names and let a whole template tree
 * be stored in a field.
 */
#include "ui/ui_components.h"

#include <array>
#include <vector>

#include "engine/component_registry.h"
#include "engine/scroll_rect.h"
#include "ui/bezier_path.h"
#include "ui/carousel.h"
#include "ui/ctr_page_black_mask.h"
#include "ui/gray_util.h"
#include "ui/infinite_carousel.h"
#include "ui/list_view.h"
#include "ui/save_area.h"
#include "ui/toast.h"
#include "ui/typed_list_view.h"

namespace engine {

template <>
struct EnumNames<game::SaveAreaType> {
    // No values are written here, so only a name's position ties it to its enumerator; a new
    // enumerator needs its name at the same position.
    static constexpr std::array<const char*, 7> names{
        "Panel", "Top", "Bottom", "MoveDown", "MoveUp", "PanelTop", "PanelBottom"};
};

template <>
struct EnumNames<Ease> {
    // The size must match the list: extra names fail to compile, while missing ones leave null
    // pointers at the end.
    static constexpr std::array<const char*, 11> names{
        "Linear",     "InQuad", "OutQuad", "InOutQuad", "InCubic", "OutCubic",
        "InOutCubic", "InSine", "OutSine", "InOutSine", "OutBack"};
};

// Item templates are written inline, as template trees.
template <>
struct FieldCodec<Json> {
    // An object or null is accepted; a string, number or array gives nullopt, so a template path
    // written as text is refused here.
    static std::optional<Json> read(const Json& j) {
        return j.is_object() || j.is_null() ? std::optional<Json>(j) : std::nullopt;
    }
    static Json write(const Json& v) { return v; }
};

}  // namespace engine

namespace game {

namespace {

// A field declared on a base class of T.
template <typename T, typename V, typename B>
void Field(engine::TypeBuilder<T>& b, std::string name, V B::*member) {
    // A pointer to an inherited member has the base's type, so B is deduced apart from T, and both
    // lambdas apply it to a T by derived-to-base conversion. The template keyword is required
    // because the type of b depends on T.
    b.template property<V>(
        std::move(name), [member](const T& c) { return c.*member; },
        [member](T& c, V v) { c.*member = std::move(v); });
}

// Takes the builder by value so that the result of registry.add can be passed straight in.
template <typename T>
void GridFields(engine::TypeBuilder<T> b) {
    Field(b, "itemPrefab", &InfiniteListGrid::itemPrefab);
    Field(b, "itemSize", &InfiniteListGrid::itemSize);
    Field(b, "itemSpacing", &InfiniteListGrid::itemSpacing);
    Field(b, "paddingTop", &InfiniteListGrid::paddingTop);
    Field(b, "paddingBottom", &InfiniteListGrid::paddingBottom);
    Field(b, "reverse", &InfiniteListGrid::reverse);
}

// Item appears in no parameter, so it cannot be deduced and callers must write out both template
// arguments.
template <typename T, typename Item>
void TypedFields(engine::TypeBuilder<T>& b) {
    Field(b, "paddingTop", &TypedListCore<Item>::paddingTop);
    Field(b, "paddingBottom", &TypedListCore<Item>::paddingBottom);
}

template <typename T>
void PagerFields(engine::TypeBuilder<T> b) {
    engine::add_scroll_rect_fields(b);
    Field(b, "m_EaseType", &CarouselPager::m_EaseType);
    Field(b, "moveTime", &CarouselPager::moveTime);
    Field(b, "slideDistanceThreshold", &CarouselPager::slideDistanceThreshold);
    Field(b, "slideSpeedThreshold", &CarouselPager::slideSpeedThreshold);
}

// Setting a point goes through SetPath instead of writing a member directly. The point is captured
// by value, since the accessors outlive this call.
void BezierPoint(engine::TypeBuilder<VisualBezier>& b, std::string name,
                 VisualBezier::Point point) {
    b.property<std::string>(
        std::move(name), [point](const VisualBezier& c) { return c.PathOf(point); },
        [point](VisualBezier& c, std::string path) { c.SetPath(point, std::move(path)); });
}

void RegisterListComponents(engine::ComponentRegistry& registry) {
    GridFields(registry.add<InfiniteListV>("InfiniteListV"));
    GridFields(registry.add<InfiniteListH>("InfiniteListH"));

    // Kept in a variable because the class's own fields are added first and TypedFields then needs
    // an lvalue for the inherited padding.
    auto n = registry.add<InfiniteListV_N>("InfiniteListV_N");
    n.field("prefabs", &InfiniteListV_N::prefabs)
        .field("heights", &InfiniteListV_N::heights)
        .field("velocityThreshold", &InfiniteListV_N::velocityThreshold);
    TypedFields<InfiniteListV_N, IInfiniteListItemN>(n);
    auto two = registry.add<InfiniteListV_Two>("InfiniteListV_Two");
    two.field("prefab_a", &InfiniteListV_Two::prefab_a)
        .field("height_a", &InfiniteListV_Two::height_a)
        .field("prefab_b", &InfiniteListV_Two::prefab_b)
        .field("height_b", &InfiniteListV_Two::height_b);
    TypedFields<InfiniteListV_Two, IInfiniteListItemTwo>(two);

    PagerFields(registry.add<CarouselScrollRect>("CarouselScrollRect"));
    PagerFields(registry.add<CarouselScrollTopRect>("CarouselScrollTopRect"));
    // These two are registered without fields here, so a template can name them but gets no
    // settings from this function.
    registry.add<TestCarouselScrollRect>("TestCarouselScrollRect");
    registry.add<TestCarouselScrollTopRect>("TestCarouselScrollTopRect");

    auto h = registry.add<InfiniteCarouselH>("InfiniteCarouselH");
    engine::add_scroll_rect_fields(h);
    Field(h, "itemPrefab", &InfiniteCarouselBase::itemPrefab);
    // The same keys as in PagerFields, but read through InfiniteCarouselH, as that helper works on
    // members of CarouselPager.
    h.field("m_EaseType", &InfiniteCarouselH::m_EaseType)
        .field("moveTime", &InfiniteCarouselH::moveTime)
        .field("slideDistanceThreshold", &InfiniteCarouselH::slideDistanceThreshold)
        .field("slideSpeedThreshold", &InfiniteCarouselH::slideSpeedThreshold);
    // Exposes the scroll fields and itemPrefab only; the ease, move time and slide thresholds of
    // the class above are not registered for this one.
    auto fresh = registry.add<InfiniteCarouselH_New>("InfiniteCarouselH_New");
    engine::add_scroll_rect_fields(fresh);
    Field(fresh, "itemPrefab", &InfiniteCarouselBase::itemPrefab);

    auto bezier = registry.add<VisualBezier>("VisualBezier");
    // The quoted name is the key in templates and the enumerator picks the point: "control_start"
    // sets ControlStart. Renaming an enumerator is harmless to templates, renaming a string is
    // not.
    BezierPoint(bezier, "start", VisualBezier::Start);
    BezierPoint(bezier, "target", VisualBezier::Target);
    BezierPoint(bezier, "control_start", VisualBezier::ControlStart);
    BezierPoint(bezier, "control_target", VisualBezier::ControlTarget);
    BezierPoint(bezier, "targetObj", VisualBezier::TargetObject);
    BezierPoint(bezier, "addtionalObj", VisualBezier::AdditionalObject);
    bezier.field("flyTime", &VisualBezier::flyTime);
}

}  // namespace

void RegisterUIComponents() {
    // Must be a reference: registrations made on a copy would not reach the shared registry.
    auto& registry = engine::component_registry();
    // The mask's eases are kept in code: nothing in the framework animates it. "type" names
    // the component in a template, so the area's type is "areaType" there.
    registry.add<CtrPageBlackMask>("CtrPageBlackMask");
    registry.add<SaveArea>("SaveArea").field("areaType", &SaveArea::type);
    registry.add<ToastIcon>("ToastIcon")
        .field("Normal", &ToastIcon::Normal)
        .field("NoAD", &ToastIcon::NoAD)
        .field("Offline", &ToastIcon::Offline);
    registry.add<GrayUtil>("GrayUtil").field("value", &GrayUtil::value);
    RegisterListComponents(registry);
}

}  // namespace game
