/*
 * Reads rig assets from JSON into data linked by index, then poses and animates them. from_json()
 * turns names into indices as it goes, so bones are read before slots, and both before skins and
 * animations. In playback, RigAnimationState::update() moves the track times and runs callbacks,
 * apply() writes local bone values and slot state into a Skeleton, and update_world() turns the
 * local values into matrices; apply() leaves that last step to its caller. Skeletons and track
 * entries keep plain pointers into the RigData, so its contents must stay in place while they are
 * used.
 */
#include "engine/rig.h"

#include "engine/log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A loop that passes its end this many times in one update reports it this many times.
constexpr int kMaxCompletionsPerUpdate = 4;

// Narrows the numbers to float. Callers judge the form of a value by how many numbers come back.
std::vector<float> floats(const Json& value) {
    const std::vector<double> numbers = json_numbers(value);
    return {numbers.begin(), numbers.end()};
}

// Carries the error string and the sprite lookup through one from_json() call. Both are borrowed,
// so the parser must not outlive that call.
class RigParser {
public:
    RigParser(std::string* error, const SpriteResolver& sprites)
        : error_(error), sprites_(sprites) {}

    // The result is false in every case, so a check can report and leave in one statement. The
    // text is dropped when no error string was given.
    bool fail(const std::string& why) {
        if (error_)
            *error_ = why;
        return false;
    }

    // `n` curves from keys whose values have n components; nullopt on a bad form.
    std::optional<std::vector<Curve>> curves(const Json& keys, std::size_t n, float& end) {
        // An empty key list is refused too, so a successful result holds exactly n curves and
        // callers index it without checking.
        if (!keys.is_array() || keys.empty())
            return std::nullopt;
        // Splits the keys by component, since a Curve holds one number over time. A translate key
        // with t 0.5 and v [3, 4] becomes v 3 in per[0] and v 4 in per[1], both at 0.5.
        std::vector<Json> per(n, Json::array());
        for (const Json& key : keys) {
            if (!key.is_object() || !key.contains("t") || !json_is_finite(key["t"]))
                return std::nullopt;
            const auto v = floats(key.value("v", Json()));
            if (v.size() != n)
                return std::nullopt;
            // Slopes are optional, but when given they need one value per component, as v does.
            // Past these checks, an empty vector means the key had no such slope.
            std::vector<float> in, out;
            if (key.contains("in") && (in = floats(key["in"])).size() != n)
                return std::nullopt;
            if (key.contains("out") && (out = floats(key["out"])).size() != n)
                return std::nullopt;
            // The caller passes the same variable for all timelines of an animation, so it must
            // only grow. Taking the maximum also means the keys need not be listed in time order
            // for this.
            end = std::max(end, key["t"].get<float>());
            for (std::size_t c = 0; c < n; ++c) {
                Json k = {
                    {"t", key["t"]}, {"v", v[c]}, {"step", json_get<bool>(key, "step", false)}};
                if (!in.empty())
                    k["in"] = in[c];
                if (!out.empty())
                    k["out"] = out[c];
                per[c].push_back(std::move(k));
            }
        }
        std::vector<Curve> result;
        for (const Json& component : per) {
            auto curve = Curve::from_json(component);
            if (!curve)
                return std::nullopt;
            result.push_back(std::move(*curve));
        }
        return result;
    }

    // Fails only on a wrong form. A sprite that is not found is logged and the attachment is kept,
    // so one absent image does not reject the whole rig.
    bool attachment(const Json& value, const std::string& name, RigAttachment& out) {
        if (!value.is_object())
            return fail("attachment '" + name + "' is not an object");
        // Without a "sprite" key the attachment's own name is used to look up the sprite.
        out.sprite_name = json_get<std::string>(value, "sprite", name);
        out.x = json_get<float>(value, "x", 0.0f);
        out.y = json_get<float>(value, "y", 0.0f);
        out.rotation = json_get<float>(value, "rotation", 0.0f);
        if (value.contains("scale")) {
            const auto s = floats(value["scale"]);
            if (s.size() != 2)
                return fail("attachment '" + name + "': scale is [x, y]");
            out.scale_x = s[0];
            out.scale_y = s[1];
        }
        // Without a resolver the lookup counts as a miss, so a rig can still be loaded for its
        // bones and timings alone.
        if (auto sprite = sprites_ ? sprites_(out.sprite_name) : std::nullopt)
            out.sprite = std::move(*sprite);
        else
            log_error("RigData: sprite '" + out.sprite_name + "' not found");
        // A size in the asset wins over the sprite's. With neither, the size stays as the
        // attachment was created.
        if (value.contains("size")) {
            const auto s = floats(value["size"]);
            if (s.size() != 2)
                return fail("attachment '" + name + "': size is [width, height]");
            out.size = {s[0], s[1]};
        } else if (out.sprite.valid()) {
            out.size = out.sprite.size();
        }
        return true;
    }

private:
    std::string* error_;
    const SpriteResolver& sprites_;
};

// Linear search that returns the first match, or -1. Callers use the sign of the result as their
// test for an unknown name.
template <typename T>
int index_of(const std::vector<T>& items, std::string_view name) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

const RigAttachment* RigSkin::find(int slot, std::string_view attachment) const {
    if (slot < 0 || slot >= static_cast<int>(attachments.size()))
        return nullptr;
    const auto& named = attachments[slot];
    // The map compares with std::less<>, so the view is looked up without building a string.
    auto it = named.find(attachment);
    return it == named.end() ? nullptr : &it->second;
}

// --- The asset

std::optional<RigData> RigData::from_json(const Json& value, std::string* error,
                                          const SpriteResolver& sprites) {
    RigParser p(error, sprites);
    // Records the text and gives the empty result from_json() returns, so a check can leave in one
    // statement.
    auto failed = [&](const std::string& why) -> std::optional<RigData> {
        p.fail(why);
        return std::nullopt;
    };
    if (!value.is_object())
        return failed("a rig is an object");
    RigData rig;

    // A missing key reads as null and is refused here, so bones are required. Slots, skins and
    // animations fall back to empty containers instead and may be left out.
    const Json bones = value.value("bones", Json());
    if (!bones.is_array() || bones.empty())
        return failed("a rig has bones");
    for (const Json& item : bones) {
        RigBone bone;
        bone.name = json_get<std::string>(item, "name", "");
        // Lookups by name stop at the first match, so a second bone with the same name could never
        // be reached.
        if (bone.name.empty() || rig.find_bone(bone.name) >= 0)
            return failed("bones need distinct names");
        const std::string parent = json_get<std::string>(item, "parent", "");
        // find_bone() sees only the bones stored so far, so a parent listed later, or the bone
        // itself, is refused. update_world() depends on this order.
        if (!parent.empty() && (bone.parent = rig.find_bone(parent)) < 0)
            return failed("bone '" + bone.name + "': its parent comes first");
        bone.x = json_get<float>(item, "x", 0.0f);
        bone.y = json_get<float>(item, "y", 0.0f);
        bone.rotation = json_get<float>(item, "rotation", 0.0f);
        if (item.contains("scale")) {
            const auto s = floats(item["scale"]);
            if (s.size() != 2)
                return failed("bone '" + bone.name + "': scale is [x, y]");
            bone.scale_x = s[0];
            bone.scale_y = s[1];
        }
        rig.bones_.push_back(std::move(bone));
    }

    const Json slots = value.value("slots", Json::array());
    if (!slots.is_array())
        return failed("slots are a list");
    for (const Json& item : slots) {
        RigSlot slot;
        slot.name = json_get<std::string>(item, "name", "");
        if (slot.name.empty() || rig.find_slot(slot.name) >= 0)
            return failed("slots need distinct names");
        // The bone is required: a slot without one looks up an empty name, which no stored bone
        // has, and gets -1.
        if ((slot.bone = rig.find_bone(json_get<std::string>(item, "bone", ""))) < 0)
            return failed("slot '" + slot.name + "': no such bone");
        slot.attachment = json_get<std::string>(item, "attachment", "");
        if (item.contains("color")) {
            const auto c = floats(item["color"]);
            if (c.size() != 4)
                return failed("slot '" + slot.name + "': colour is [r, g, b, a]");
            slot.color = {c[0], c[1], c[2], c[3]};
        }
        rig.slots_.push_back(std::move(slot));
    }

    const Json skins = value.value("skins", Json::object());
    if (!skins.is_object())
        return failed("skins are an object");
    for (const auto& [skin_name, skin_value] : skins.items()) {
        RigSkin skin;
        skin.name = skin_name;
        // One map per slot of the rig, including slots this skin does not mention, so a slot index
        // can be used here directly. This needs the slot list to be complete.
        skin.attachments.resize(rig.slots_.size());
        if (!skin_value.is_object())
            return failed("skin '" + skin_name + "' is not an object");
        for (const auto& [slot_name, named] : skin_value.items()) {
            const int slot = rig.find_slot(slot_name);
            if (slot < 0 || !named.is_object())
                return failed("skin '" + skin_name + "': no slot '" + slot_name + "'");
            for (const auto& [name, attachment_value] : named.items()) {
                RigAttachment attachment;
                // The parser has already recorded what was wrong, so this returns without calling
                // failed(), which would overwrite the text.
                if (!p.attachment(attachment_value, name, attachment))
                    return std::nullopt;
                skin.attachments[slot].emplace(name, std::move(attachment));
            }
        }
        rig.skins_.push_back(std::move(skin));
    }

    const Json animations = value.value("animations", Json::object());
    if (!animations.is_object())
        return failed("animations are an object");
    for (const auto& [name, item] : animations.items()) {
        RigAnimation animation;
        animation.name = name;
        const std::string where = "animation '" + name + "': ";
        if (!item.is_object())
            return failed(where + "not an object");
        // Latest key time over all bone and slot timelines, gathered by p.curves() and the
        // attachment keys; it becomes the duration when the asset gives none.
        float end = 0;
        const Json bone_timelines = item.value("bones", Json::object());
        const Json slot_timelines = item.value("slots", Json::object());
        if (!bone_timelines.is_object() || !slot_timelines.is_object())
            return failed(where + "bones and slots are objects");
        for (const auto& [bone_name, timelines] : bone_timelines.items()) {
            // Values without keys stay unset, which tells apply() to leave them alone.
            RigAnimation::BoneTimeline timeline;
            if ((timeline.bone = rig.find_bone(bone_name)) < 0 || !timelines.is_object())
                return failed(where + "no bone '" + bone_name + "'");
            if (timelines.contains("rotate")) {
                auto c = p.curves(timelines["rotate"], 1, end);
                if (!c)
                    return failed(where + "bad rotate keys");
                timeline.rotate = std::move((*c)[0]);
            }
            if (timelines.contains("translate")) {
                auto c = p.curves(timelines["translate"], 2, end);
                if (!c)
                    return failed(where + "bad translate keys");
                // Both axes come from the same keys, so they are set together or not at all.
                // apply() relies on this and tests only the x curve; scale works the same way.
                timeline.translate_x = std::move((*c)[0]);
                timeline.translate_y = std::move((*c)[1]);
            }
            if (timelines.contains("scale")) {
                auto c = p.curves(timelines["scale"], 2, end);
                if (!c)
                    return failed(where + "bad scale keys");
                timeline.scale_x = std::move((*c)[0]);
                timeline.scale_y = std::move((*c)[1]);
            }
            animation.bones.push_back(std::move(timeline));
        }
        for (const auto& [slot_name, timelines] : slot_timelines.items()) {
            RigAnimation::SlotTimeline timeline;
            if ((timeline.slot = rig.find_slot(slot_name)) < 0 || !timelines.is_object())
                return failed(where + "no slot '" + slot_name + "'");
            if (timelines.contains("color")) {
                auto c = p.curves(timelines["color"], 4, end);
                if (!c)
                    return failed(where + "bad color keys");
                timeline.color = std::move(*c);
            }
            if (timelines.contains("alpha")) {
                auto c = p.curves(timelines["alpha"], 1, end);
                if (!c)
                    return failed(where + "bad alpha keys");
                timeline.alpha = std::move((*c)[0]);
            }
            if (timelines.contains("attachment")) {
                const Json& keys = timelines["attachment"];
                if (!keys.is_array())
                    return failed(where + "bad attachment keys");
                for (const Json& key : keys) {
                    // A key without "v" reads as null and hides the slot, just as an explicit null
                    // does.
                    const Json v = key.is_object() ? key.value("v", Json()) : Json();
                    if (!key.is_object() || !key.contains("t") || !json_is_finite(key["t"]) ||
                        !(v.is_string() || v.is_null()))
                        return failed(where + "bad attachment keys");
                    const float t = key["t"].get<float>();
                    end = std::max(end, t);
                    timeline.attachment.emplace_back(t, v.is_string() ? v.get<std::string>() : "");
                }
                // apply() searches these keys by halves, so they must be in time order. The stable
                // sort keeps keys with equal times in listed order, and from that time on the last
                // of them is the one shown.
                std::stable_sort(timeline.attachment.begin(), timeline.attachment.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
            }
            animation.slots.push_back(std::move(timeline));
        }
        animation.duration = end;
        if (item.contains("duration")) {
            const float d = json_get<float>(item, "duration", -1.0f);
            // Written as !(d >= 0) so that NaN is refused as well; it would slip through d < 0.
            // Zero is allowed, and update() and apply() handle it separately. A valid duration
            // replaces the last key time whether it is shorter or longer.
            if (!(d >= 0) || !std::isfinite(d))
                return failed(where + "a bad duration");
            animation.duration = d;
        }
        rig.animations_.push_back(std::move(animation));
    }
    return rig;
}

std::optional<RigData> RigData::parse(std::string_view text, std::string* error,
                                      const SpriteResolver& sprites) {
    auto json = parse_json(text);
    if (!json) {
        if (error)
            *error = "not JSON";
        return std::nullopt;
    }
    return from_json(*json, error, sprites);
}

int RigData::find_bone(std::string_view name) const {
    return index_of(bones_, name);
}

int RigData::find_slot(std::string_view name) const {
    return index_of(slots_, name);
}

// The pointer leads into this rig's own list. A Skeleton stores it, and keeps the rig alive
// through its shared pointer.
const RigSkin* RigData::find_skin(std::string_view name) const {
    const int i = index_of(skins_, name);
    return i < 0 ? nullptr : &skins_[i];
}

const RigAnimation* RigData::find_animation(std::string_view name) const {
    const int i = index_of(animations_, name);
    return i < 0 ? nullptr : &animations_[i];
}

// --- Skeleton

Skeleton::Skeleton(std::shared_ptr<const RigData> data)
    : data_(std::move(data)),
      bones_(data_->bones().size()),
      slots_(data_->slots().size()),
      attachment_names_(data_->slots().size()),
      shown_(data_->slots().size(), nullptr) {
    // The initialisers above size the lists from data_, which is declared first and so set first;
    // the rig passed in must not be null. The two calls make the matrices match the setup pose
    // from the start.
    set_to_setup_pose();
    update_world();
}

void Skeleton::set_to_setup_pose() {
    set_bones_to_setup_pose();
    set_slots_to_setup_pose();
}

// Resets the local values only. The world matrices keep describing the old pose until
// update_world() runs.
void Skeleton::set_bones_to_setup_pose() {
    const auto& setup = data_->bones();
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        bones_[i].x = setup[i].x;
        bones_[i].y = setup[i].y;
        bones_[i].rotation = setup[i].rotation;
        bones_[i].scale_x = setup[i].scale_x;
        bones_[i].scale_y = setup[i].scale_y;
    }
}

void Skeleton::set_slots_to_setup_pose() {
    const auto& setup = data_->slots();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].color = setup[i].color;
        // Set through the method rather than by writing the name, so that the attachment shown
        // follows it. The chosen skin stays in force.
        set_attachment(static_cast<int>(i), setup[i].attachment);
    }
}

bool Skeleton::set_skin(std::string_view name) {
    const RigSkin* skin = data_->find_skin(name);
    if (!skin)
        return false;
    skin_data_ = skin;
    skin_ = std::string(name);
    // shown_ still points at the previous skin's attachments, so every slot is looked up again. A
    // slot named "bag" that showed bag_front from "default" shows bag_front_03 once skin "03"
    // defines it.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        resolve(static_cast<int>(i));
    return true;
}

Skeleton::Slot* Skeleton::find_slot(std::string_view name) {
    const int i = data_->find_slot(name);
    return i < 0 ? nullptr : &slots_[i];
}

const Skeleton::Bone* Skeleton::find_bone(std::string_view name) const {
    const int i = data_->find_bone(name);
    return i < 0 ? nullptr : &bones_[i];
}

void Skeleton::set_attachment(int slot, std::string_view name) {
    if (slot < 0 || slot >= static_cast<int>(slots_.size()))
        return;
    // Skips the lookup when the name is already shown or the slot is already empty, which is the
    // usual case when apply() repeats a key. A name that found nothing earlier is tried again.
    if (attachment_names_[slot] == name && (name.empty() || shown_[slot]))
        return;
    attachment_names_[slot] = std::string(name);
    resolve(slot);
}

// Must run whenever a slot's name or the skin changes. When no skin has the name, the slot shows
// nothing but keeps the name, so a later set_skin() can bring it back.
void Skeleton::resolve(int slot) {
    const std::string& name = attachment_names_[slot];
    const RigAttachment* found = nullptr;
    if (!name.empty()) {
        if (skin_data_)
            found = skin_data_->find(slot, name);
        if (!found) {
            if (const RigSkin* fallback = data_->find_skin("default"))
                found = fallback->find(slot, name);
        }
    }
    shown_[slot] = found;
}

void Skeleton::update_world() {
    const auto& setup = data_->bones();
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        const Affine2 local = Affine2::trs({b.x, b.y}, b.rotation, {b.scale_x, b.scale_y});
        // Parents come first in the list, so the parent's matrix is already up to date here. With
        // no rotation and scale 1, a root at (1, 0) puts a child at (0, 1.2) at (1, 1.2) in rig
        // space.
        b.world = setup[i].parent >= 0 ? bones_[setup[i].parent].world * local : local;
    }
}

// --- Tracks

std::shared_ptr<TrackEntry> RigAnimationState::set_animation(int track, std::string_view name,
                                                             bool loop) {
    const RigAnimation* animation = data_->find_animation(name);
    if (!animation || track < 0) {
        log_error("Rig: no animation '" + std::string(name) + "' to play on track " +
                  std::to_string(track));
        return nullptr;
    }
    // Tracks below a newly used one may stay null: starting with track 2 leaves 0 and 1 empty, and
    // update() and apply() skip them.
    if (static_cast<std::size_t>(track) >= tracks_.size())
        tracks_.resize(track + 1);
    // A new entry starts at time zero with no callback, even if the same animation is already
    // playing, so calling this every frame would hold it at its start.
    auto entry = std::make_shared<TrackEntry>(*animation, loop);
    tracks_[track] = entry;
    return entry;
}

std::shared_ptr<TrackEntry> RigAnimationState::current(int track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size())
        return nullptr;
    return tracks_[track];
}

void RigAnimationState::clear_track(int track) {
    // The place is emptied rather than erased, so the other tracks keep their numbers.
    if (track >= 0 && static_cast<std::size_t>(track) < tracks_.size())
        tracks_[track] = nullptr;
}

// When a callback calls this, the loop in update() sees the new size and stops after the current
// entry.
void RigAnimationState::clear_tracks() {
    tracks_.clear();
}

void RigAnimationState::update(float seconds) {
    // Negative, NaN and infinite steps count as zero, so a track's time never runs backwards.
    const float dt = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    // A callback may set or clear tracks: walk by index and hold each entry.
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        // An entry that a callback puts on a higher track is still advanced in this update; one
        // put on the same or a lower track waits for the next.
        std::shared_ptr<TrackEntry> entry = tracks_[i];
        if (!entry)
            continue;
        const float before = entry->track_time_;
        entry->track_time_ += dt;
        const float d = entry->duration();
        int due = 0;
        if (d <= 0) {
            // Without a length there is nothing to divide by: a single play completes on its first
            // update, and a loop completes once per update.
            due = entry->completions_ == 0 || entry->loop_ ? 1 : 0;
        } else if (entry->loop_) {
            // Counts the loop ends passed in this step. With a length of 0.5, going from 0.4 to
            // 1.1 gives floor(2.2) - floor(0.8) = 2.
            due = static_cast<int>(std::floor(entry->track_time_ / d)) -
                  static_cast<int>(std::floor(before / d));
            // A 3 second step from zero over the same length passes 6 ends but reports 4. The
            // other two are dropped, not carried into the next update.
            due = std::min(due, kMaxCompletionsPerUpdate);
        } else {
            // True only in the update that reaches the end, since the time keeps growing and
            // before is no longer below d afterwards.
            due = before < d && entry->track_time_ >= d ? 1 : 0;
        }
        for (int k = 0; k < due; ++k) {
            // Counted before the callback runs, so is_complete() is already true inside it.
            ++entry->completions_;
            if (entry->on_complete_) {
                // Runs a copy, because the callback may give its own entry a new on_complete and
                // would otherwise destroy the function while it is running.
                auto callback = entry->on_complete_;
                callback();
            }
        }
    }
}

void RigAnimationState::apply(Skeleton& skeleton) const {
    // Timelines index straight into the skeleton's bones and slots, so the skeleton must be built
    // from the same rig as this state.
    const auto& setup_bones = skeleton.data().bones();
    // Values are overwritten, not blended, so where two tracks key the same value the higher one
    // wins. Values no track keys keep what the skeleton already had.
    for (const auto& entry : tracks_) {
        if (!entry)
            continue;
        const float d = entry->duration();
        // A loop wraps and a single play holds its end: with a length of 0.5, track time 1.2
        // samples 0.2 when looping and 0.5 otherwise. A length of zero takes the second branch,
        // which keeps fmod() from dividing by zero.
        const float t = entry->loop() && d > 0 ? std::fmod(entry->track_time(), d)
                                               : std::min(entry->track_time(), d);
        const RigAnimation& animation = entry->animation();
        for (const auto& timeline : animation.bones) {
            Skeleton::Bone& bone = skeleton.bones()[timeline.bone];
            const RigBone& setup = setup_bones[timeline.bone];
            // Starts from the setup pose rather than the bone's current value, so repeated calls
            // do not pile up. A setup rotation of 10 with a key of -20 gives -10 each time.
            if (timeline.rotate)
                bone.rotation = setup.rotation + timeline.rotate->evaluate(t);
            if (timeline.translate_x) {
                bone.x = setup.x + timeline.translate_x->evaluate(t);
                bone.y = setup.y + timeline.translate_y->evaluate(t);
            }
            if (timeline.scale_x) {
                bone.scale_x = setup.scale_x * timeline.scale_x->evaluate(t);
                bone.scale_y = setup.scale_y * timeline.scale_y->evaluate(t);
            }
        }
        for (const auto& timeline : animation.slots) {
            Skeleton::Slot& slot = skeleton.slots()[timeline.slot];
            if (timeline.color.size() == 4) {
                slot.color = {timeline.color[0].evaluate(t), timeline.color[1].evaluate(t),
                              timeline.color[2].evaluate(t), timeline.color[3].evaluate(t)};
            }
            // Comes after the colour, so an alpha timeline replaces the alpha that colour keys
            // have just set.
            if (timeline.alpha)
                slot.color.a = timeline.alpha->evaluate(t);
            if (!timeline.attachment.empty()) {
                auto next =
                    std::upper_bound(timeline.attachment.begin(), timeline.attachment.end(), t,
                                     [](float time, const auto& key) { return time < key.first; });
                // next is the first key later than t, so the one before it is in force. With keys
                // at 0 and 0.4, time 0.3 picks the first and 0.4 the second. Before the first key,
                // that first key already applies.
                const auto& key = next == timeline.attachment.begin() ? *next : *(next - 1);
                skeleton.set_attachment(timeline.slot, key.second);
            }
        }
    }
}

}  // namespace engine
