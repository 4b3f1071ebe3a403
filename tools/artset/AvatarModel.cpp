/*
 * Builds the model files of the layered avatar in memory: one rigged mesh model for each facing,
 * the motions they share, and the settings, pose and physics text that tie them together. modelFor
 * turns canvas boxes into grids hung on a tree of deformers, root to body to head, with limbs at
 * their joints, and mirrors positions and turns for the facings that look right. mtnFor samples
 * time functions into frames. commonModelSet gathers it all into a map from relative path to
 * content, and viewerModelSet rearranges that map for a model viewer. Parameter and part names
 * must agree across models, motions, pose and physics.
 */
#include "AvatarModel.h"

#include <cmath>
#include <functional>
#include <memory>

#include "Avatar.h"
#include "DeformerWriter.h"
#include "ModelWriter.h"
#include "MtnWriter.h"

namespace artset {

namespace {

using namespace mesh2d::fixture;
using layout::Box;
namespace L = layout;

constexpr int kNoCulling = 0x20;  // mirrored facings turn the triangles over

// Maps a point of the canvas into a deformer's local space (at rest).
using ToLocal = std::function<void(float& x, float& y)>;

// The name becomes the stem of the model and settings files. The two flags are independent, so
// drawings for front and back serve four facings: mirroring changes only the geometry, while back
// selects the texture, the hair's draw order and whether eyes exist.
struct Facing {
    std::string name;
    bool mirrored;  // facing right: the figure drawn mirrored
    bool back;      // seen from behind
};

// Only forward2 and back2 are mirrored; each shares its texture with the unmirrored facing of the
// same side, as settingsFor names it.
const std::vector<Facing>& facings() {
    static const std::vector<Facing> f = {
        {"forward2", true, false}, {"forward1", false, false}, {"back1", false, true}, {"back2", true, true}};
    return f;
}

// A cols x rows grid of vertices over a box of the canvas; its texture coordinates are the
// box moved by (du, dv) on the texture; points go through toLocal (one combination).
std::shared_ptr<MeshDesc> gridOver(const std::string& id, const std::string& target, const Box& b, int cols, int rows,
                                   float du, float dv, const ToLocal& toLocal, int order, bool mirror) {
    // The mesh starts with one set of points and no pivots, which suits a mesh moved only by its
    // deformer. A caller that wants the mesh itself to change with a parameter, as the eyes do,
    // must replace points and add pivots and opacities together.
    auto m = std::make_shared<MeshDesc>();
    m->id = id;
    m->target = target;
    m->averageDrawOrder = order;
    m->optionFlag = kNoCulling;
    std::vector<float> pts;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            float x = b.x0 + (b.x1 - b.x0) * c / cols, y = b.y0 + (b.y1 - b.y0) * r / rows;
            // Texture coordinates are taken before x is mirrored, so a mirrored mesh still reads
            // the picture as drawn. For the back hair, the left edge 186 with du = -180 reads
            // texture column 6, giving u = 6/512.
            m->uv.push_back((x + du) / L::kTexture);
            m->uv.push_back((y + dv) / L::kTexture);
            // Mirroring has to precede toLocal, because the deformer origins are already computed
            // from mirrored canvas positions. Swapping the two steps would reflect a local
            // coordinate round 256 and throw the mesh off its joint.
            if (mirror) x = L::kTexture - x;
            toLocal(x, y);
            pts.push_back(x);
            pts.push_back(y);
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Vertices run row by row with cols + 1 in each row. With cols = 3 the first cell has
            // corners 0, 1, 4 and 5, split into triangles 0, 1, 4 and 1, 5, 4.
            const int a = r * (cols + 1) + c, bb = a + 1, d = a + cols + 1, e = d + 1;
            m->indices.insert(m->indices.end(), {a, bb, d, bb, e, d});
        }
    m->points = {pts};
    return m;
}

// One keyform of a deformer: the origin is in the parent's local space, the rotation in degrees.
// Callers push these in the order of the pivot's key values, since nothing in an entry says which
// key it belongs to.
AffineEntDesc at(float x, float y, float rotation = 0, float scaleX = 1, float scaleY = 1, bool mirror = false) {
    AffineEntDesc e;
    e.originX = x;
    e.originY = y;
    e.rotationDeg = rotation;
    e.scaleX = scaleX;
    e.scaleY = scaleY;
    e.reflectX = mirror;
    return e;
}

std::vector<uint8_t> modelFor(const Facing& f) {
    // A figure facing right is the one facing left mirrored: every place on the canvas
    // mirrored round the middle, every turn the other way, the texture as it is.
    const float sign = f.mirrored ? -1.f : 1.f;
    // Applied to joints and to the hair box. The neck and the body's middle lie at x = 256, which
    // mirrors onto itself, so the head and body conversions below need no mirroring.
    const auto mx = [&](float x) { return f.mirrored ? L::kTexture - x : x; };
    // Root: the whole figure, bobbing with PARAM_BODY_Y, shrunk round its feet to the
    // figure's scale (its parts keep the canvas places they are drawn at).
    auto root = std::make_shared<AffineDesc>();
    root->id = "D_ROOT";
    root->pivots = {{{"PARAM_BODY_Y", {-1, 0, 1}}}};
    constexpr float k = L::kFigureScale;
    // Entries match keys -1, 0 and 1: 8 canvas pixels down, rest, 16 up, before scaling. The term
    // kFeetY * (1 - k) pins the feet: at rest y = 352 maps to 352 * 0.28 + 352 * 0.72 = 352, while
    // y = 212 maps to 251.2.
    for (float dy : {8.f, 0.f, -16.f}) root->entries.push_back(at(256, L::kFeetY * (1 - k) + dy * k, 0, k, k));
    // Only x is made relative. Root-local y stays the canvas y, which the feet-pinning origin
    // above relies on.
    const ToLocal inRoot = [](float& x, float&) { x -= 256; };

    auto body = std::make_shared<AffineDesc>();
    body->id = "D_BODY";
    body->target = "D_ROOT";
    body->pivots = {{{"PARAM_BODY_ANGLE_X", {-10, 0, 10}}}};
    // The body leans round the hips by up to 8 degrees for a parameter value of 10. The legs hang
    // on D_ROOT rather than here, so they stay planted while the torso, arms and head lean.
    for (float r : {-8.f, 0.f, 8.f}) body->entries.push_back(at(0, L::kHipY, r * sign));
    const ToLocal inBody = [](float& x, float& y) { x -= 256, y -= L::kHipY; };

    // The head turns round the neck: PARAM_ANGLE_X shifts and narrows it, PARAM_ANGLE_Z
    // tilts it, PARAM_ANGLE_Y nods it (first parameter fastest).
    auto head = std::make_shared<AffineDesc>();
    head->id = "D_HEAD";
    head->target = "D_BODY";
    head->pivots = {{{"PARAM_ANGLE_X", {-30, 0, 30}}, {"PARAM_ANGLE_Z", {-30, 0, 30}}, {"PARAM_ANGLE_Y", {-30, 0, 30}}}};
    // The loops must nest with ANGLE_X innermost to fill the 27 combinations in pivot order. For
    // ANGLE_X = 30 with the others at 0, the unmirrored head moves 6 to the right and narrows to
    // 0.95; ANGLE_Z = 30 alone tilts it 14 degrees.
    for (float ay : {-1.f, 0.f, 1.f})
        for (float az : {-1.f, 0.f, 1.f})
            for (float ax : {-1.f, 0.f, 1.f})
                head->entries.push_back(at(ax * 6 * sign, L::kNeckY - L::kHipY + ay * 3, az * 14 * sign,
                                           1 - 0.05f * std::fabs(ax), 1 - 0.04f * std::fabs(ay)));
    const ToLocal inHead = [](float& x, float& y) { x -= L::kNeckX, y -= L::kNeckY; };

    // The back hair hangs on a box grid under the head, and sways with PARAM_HAIR_BACK.
    auto sway = std::make_shared<BoxGridDesc>();
    sway->id = "D_HAIR_SWAY";
    sway->target = "D_HEAD";
    sway->col = 2;
    sway->row = 2;
    sway->pivots = {{{"PARAM_HAIR_BACK", {-1, 0, 1}}}};
    const Box hb = L::kBackHair;
    // Mirroring exchanges the box's left and right edges, so they are swapped back to keep hx0
    // below hx1; otherwise the lattice and the division in inSway would run backwards.
    float hx0 = f.mirrored ? mx(hb.x1) : hb.x0, hy0 = hb.y0, hx1 = f.mirrored ? mx(hb.x0) : hb.x1, hy1 = hb.y1;
    inHead(hx0, hy0);
    inHead(hx1, hy1);
    for (float s : {-1.f, 0.f, 1.f}) {
        std::vector<float> lattice = gridLattice(2, 2, hx0, hy0, hx1, hy1);
        // Row 0 is left alone so the hair stays fixed to the head; the middle row shifts by 5 and
        // the bottom by 16, which bends the hair instead of sliding it. The lattice alternates x
        // and y, so (r * 3 + c) * 2 picks the x of a point in a row of three.
        for (int r = 1; r <= 2; ++r)
            for (int c = 0; c <= 2; ++c) lattice[(r * 3 + c) * 2] += s * sign * (r == 2 ? 16.f : 5.f);
        sway->lattices.push_back(lattice);
    }
    // Children of a box grid use fractions of the box, 0 to 1, not pixels. Here the box spans -70
    // to 70 and -112 to 94 in head space, so canvas point (256, 203) becomes (0.5, 0.5).
    const ToLocal inSway = [=](float& x, float& y) {
        inHead(x, y);
        x = (x - hx0) / (hx1 - hx0);
        y = (y - hy0) / (hy1 - hy0);
    };

    // Makes a deformer that turns round one joint. The three rotations belong to parameter values
    // -1, 0 and 1 in that order, given for the unmirrored figure and negated here for a mirrored
    // one.
    auto limb = [&](const std::string& id, const std::string& target, float jx, float jy, const std::string& param,
                    std::vector<float> rotations) {
        auto d = std::make_shared<AffineDesc>();
        d->id = id;
        d->target = target;
        d->pivots = {{{param, {-1, 0, 1}}}};
        float x = mx(jx), y = jy;
        // The joint must be expressed in the parent's space. Any target other than D_BODY is
        // treated as hanging on the root, so a limb on another deformer needs its own conversion
        // here.
        if (target == "D_BODY") inBody(x, y);
        else inRoot(x, y);
        for (float r : rotations) d->entries.push_back(at(x, y, r * sign));
        return d;
    };
    auto legL = limb("D_LEG_L", "D_ROOT", L::kHipLX, L::kHipY, "PARAM_LEG_L", {28, 0, -28});
    auto legR = limb("D_LEG_R", "D_ROOT", L::kHipRX, L::kHipY, "PARAM_LEG_R", {28, 0, -28});
    auto armL = limb("D_ARM_L", "D_BODY", L::kShoulderLX, L::kShoulderY, "PARAM_ARM_L", {35, 0, -35});
    auto armR = limb("D_ARM_R", "D_BODY", L::kShoulderRX, L::kShoulderY, "PARAM_ARM_R", {35, 0, -35});
    // The raised arms use the same parameters as the hanging ones, so both sets move at once and
    // part visibility decides which is seen. Equal values on left and right swing both raised arms
    // the same way; opposite values open and close them symmetrically.
    auto armLUp = limb("D_ARM_L_UP", "D_BODY", L::kShoulderLX, L::kShoulderY, "PARAM_ARM_L", {165, 145, 125});
    auto armRUp = limb("D_ARM_R_UP", "D_BODY", L::kShoulderRX, L::kShoulderY, "PARAM_ARM_R", {-125, -145, -165});
    // Converts canvas points to offsets from a joint, matching the origin that limb gives its
    // deformer. The returned function captures by value because j and the arguments are gone when
    // gridOver calls it.
    auto jointLocal = [&](float jx, float jy) {
        const float j = mx(jx);
        return ToLocal([=](float& x, float& y) { x -= j, y -= jy; });
    };

    // A higher order lies in front. From behind, the hair at 800 covers the head at 600 and the
    // torso at 500; from the front, 300 puts it behind even the legs at 400.
    const int hairOrder = f.back ? 800 : 300;
    auto hair = gridOver("HAIR_BACK", "D_HAIR_SWAY", hb, 3, 4, L::kBackHairShift, 0, inSway, hairOrder, f.mirrored);
    auto mLegL = gridOver("LEG_L", "D_LEG_L", L::kLegL, 1, 2, 0, 0, jointLocal(L::kHipLX, L::kHipY), 400, f.mirrored);
    auto mLegR = gridOver("LEG_R", "D_LEG_R", L::kLegR, 1, 2, 0, 0, jointLocal(L::kHipRX, L::kHipY), 400, f.mirrored);
    auto torso = gridOver("TORSO", "D_BODY", L::kTorso, 2, 3, 0, 0, inBody, 500, f.mirrored);
    auto mHead = gridOver("HEAD", "D_HEAD", L::kHead, 2, 2, 0, 0, inHead, 600, f.mirrored);
    // Order 550 puts the arms over the torso and under the head. Hanging and raised arms share
    // this helper and the same texture boxes; only their deformers differ.
    auto arm = [&](const std::string& id, const std::string& target, const Box& b, float jx) {
        return gridOver(id, target, b, 1, 2, 0, 0, jointLocal(jx, L::kShoulderY), 550, f.mirrored);
    };
    PartsDesc bodyPart{"PARTS_BODY", true, false, {root, body, head, sway, legL, legR}, {hair, mLegL, mLegR, torso, mHead}};
    if (!f.back) {
        // Open eyes squash shut and fade; the closed ones show in their place.
        for (const char* side : {"L", "R"}) {
            // L and R name the drawn side, not the side on screen: in a mirrored facing the L eye
            // lands right of the middle but keeps its id and parameter, so one set of motions
            // serves all facings.
            const Box& b = side[0] == 'L' ? L::kEyeL : L::kEyeR;
            const std::string param = std::string("PARAM_EYE_") + side + "_OPEN";
            auto open = gridOver(std::string("EYE_") + side, "D_HEAD", b, 1, 1, 0, L::kEyeOpenShift, inHead, 650, f.mirrored);
            std::vector<float> shut = open->points[0];
            // The closing line in head space, 4 pixels below the middle of the eye: (142 + 180) /
            // 2 + 4 - 212 = -47. The same value holds for mirrored facings because only x is
            // mirrored.
            const float mid = (b.y0 + b.y1) / 2 + 4 - L::kNeckY;
            // Starting at 1 and stepping by 2 touches y values only. The top edge goes from -70 to
            // -50.45 and the bottom from -32 to -44.75, so a 38 pixel eye shrinks to 5.7.
            for (size_t i = 1; i < shut.size(); i += 2) shut[i] = mid + (shut[i] - mid) * 0.15f;
            // The point sets must follow the keys 0 and 1 below: shut first, then open. The
            // opacities use the same order, so value 0 is both squashed and invisible.
            open->points = {shut, open->points[0]};
            open->pivots = {{{param, {0, 1}}}};
            open->opacities = {0, 1};
            auto closed = gridOver(std::string("EYE_") + side + "_CLOSED", "D_HEAD", b, 1, 1, 0, L::kEyeClosedShift,
                                   inHead, 640, f.mirrored);
            // The closed eye keeps its shape at both keys but still needs one point set per key,
            // alongside its two opacities, which run opposite to those of the open eye.
            closed->points = {closed->points[0], closed->points[0]};
            closed->pivots = {{{param, {0, 1}}}};
            closed->opacities = {1, 0};
            bodyPart.drawables.push_back(open);
            bodyPart.drawables.push_back(closed);
        }
    }
    PartsDesc arms{"PARTS_ARM", true, false, {armL, armR},
                   {arm("ARM_L", "D_ARM_L", L::kArmL, L::kShoulderLX), arm("ARM_R", "D_ARM_R", L::kArmR, L::kShoulderRX)}};
    // Kept as a part of its own so that the VISIBLE tracks of a motion and the group in pose.json
    // can exchange it with PARTS_ARM.
    PartsDesc armsUp{"PARTS_ARM_UP", false, false, {armLUp, armRUp},
                     {arm("ARM_L_UP", "D_ARM_L_UP", L::kArmL, L::kShoulderLX),
                      arm("ARM_R_UP", "D_ARM_R_UP", L::kArmR, L::kShoulderRX)}};

    ModelDesc desc;
    desc.canvasWidth = L::kTexture;
    desc.canvasHeight = L::kTexture;
    // Each entry gives minimum, maximum and resting value. The ranges match the outermost keys of
    // the pivots above, so change both together; the eyes rest at 1, open, while everything else
    // rests at 0.
    desc.params = {{"PARAM_ANGLE_X", -30, 30, 0},      {"PARAM_ANGLE_Y", -30, 30, 0},  {"PARAM_ANGLE_Z", -30, 30, 0},
                   {"PARAM_EYE_L_OPEN", 0, 1, 1},      {"PARAM_EYE_R_OPEN", 0, 1, 1},  {"PARAM_BODY_ANGLE_X", -10, 10, 0},
                   {"PARAM_BODY_Y", -1, 1, 0},         {"PARAM_ARM_L", -1, 1, 0},      {"PARAM_ARM_R", -1, 1, 0},
                   {"PARAM_LEG_L", -1, 1, 0},          {"PARAM_LEG_R", -1, 1, 0},      {"PARAM_HAIR_BACK", -1, 1, 0}};
    desc.parts = {bodyPart, arms, armsUp};
    return writeModelFile(desc);
}

// Motions at 30 frames a second, each track a function of time.
using Curve = std::function<float(float t)>;
// A track name is either a model parameter or "VISIBLE:" followed by a part id, whose curve then
// gives 0 for hidden and 1 for shown.
struct Motion {
    std::string group;
    float seconds;
    std::vector<std::pair<std::string, Curve>> tracks;
};

// The phase is a fraction of a cycle, not radians: a phase of 0.25 starts the wave at its peak.
float wave(float t, float period, float phase = 0) { return std::sin(2 * float(M_PI) * (t / period + phase)); }

// Eyes open all along but for one blink at t0.
Curve blinkAt(float t0) {
    // The value falls linearly to 0 over the 0.1 seconds before t0 and rises again over the 0.1
    // after. With t0 = 2.2 it is 0.5 at 2.15 and back to 1 at 2.3.
    return [t0](float t) {
        const float d = std::fabs(t - t0);
        return d < 0.1f ? d / 0.1f : 1.f;
    };
}

// The one list behind the motion files, the settings and motionGroups, so a new entry here appears
// in all three. Its order is the order in which motionGroups and the settings name the groups.
const std::vector<Motion>& motions() {
    // Each wave period fits a whole number of times into its motion's length, so those tracks end
    // on the value they began with and can repeat without a jump. Values stay inside the parameter
    // ranges declared in modelFor. Motions that raise the arms set both VISIBLE tracks, with
    // opposite values, so one pair of arms is shown at a time.
    static const std::vector<Motion> m = {
        {"pause", 3.f,
         {{"PARAM_ANGLE_X", [](float t) { return 4 * wave(t, 3); }},
          {"PARAM_BODY_Y", [](float t) { return 0.08f * wave(t, 1.5f); }},
          {"PARAM_ARM_L", [](float t) { return 0.1f * wave(t, 3); }},
          {"PARAM_ARM_R", [](float t) { return -0.1f * wave(t, 3); }},
          {"PARAM_HAIR_BACK", [](float t) { return 0.25f * wave(t, 1.5f, 0.2f); }},
          {"PARAM_EYE_L_OPEN", blinkAt(2.2f)},
          {"PARAM_EYE_R_OPEN", blinkAt(2.2f)}}},
        {"run", 0.8f,
         {{"PARAM_LEG_L", [](float t) { return 0.9f * wave(t, 0.8f); }},
          {"PARAM_LEG_R", [](float t) { return -0.9f * wave(t, 0.8f); }},
          {"PARAM_ARM_L", [](float t) { return -0.8f * wave(t, 0.8f); }},
          {"PARAM_ARM_R", [](float t) { return 0.8f * wave(t, 0.8f); }},
          {"PARAM_BODY_Y", [](float t) { return 0.35f * std::fabs(wave(t, 0.8f)); }},
          {"PARAM_BODY_ANGLE_X", [](float t) { return 2 * wave(t, 0.8f, 0.25f); }},
          {"PARAM_HAIR_BACK", [](float t) { return -0.6f + 0.3f * wave(t, 0.4f); }}}},
        {"joy", 1.2f,
         {{"VISIBLE:PARTS_ARM", [](float) { return 0.f; }},
          {"VISIBLE:PARTS_ARM_UP", [](float) { return 1.f; }},
          {"PARAM_BODY_Y", [](float t) { return std::fabs(wave(t, 1.2f)); }},
          {"PARAM_ARM_L", [](float t) { return 0.5f * wave(t, 0.6f); }},
          {"PARAM_ARM_R", [](float t) { return -0.5f * wave(t, 0.6f); }},
          {"PARAM_EYE_L_OPEN", [](float) { return 0.f; }},
          {"PARAM_EYE_R_OPEN", [](float) { return 0.f; }},
          {"PARAM_HAIR_BACK", [](float t) { return 0.5f * wave(t, 0.6f); }}}},
        {"bow", 2.f,
         {{"PARAM_ANGLE_Y", [](float t) { return -30 * std::sin(float(M_PI) * t / 2); }},
          {"PARAM_BODY_ANGLE_X", [](float t) { return 4 * std::sin(float(M_PI) * t / 2); }},
          {"PARAM_BODY_Y", [](float t) { return -0.5f * std::sin(float(M_PI) * t / 2); }},
          {"PARAM_EYE_L_OPEN", [](float t) { return t > 0.5f && t < 1.5f ? 0.f : 1.f; }},
          {"PARAM_EYE_R_OPEN", [](float t) { return t > 0.5f && t < 1.5f ? 0.f : 1.f; }}}},
        {"cheer", 1.f,
         {{"VISIBLE:PARTS_ARM", [](float) { return 0.f; }},
          {"VISIBLE:PARTS_ARM_UP", [](float) { return 1.f; }},
          {"PARAM_ARM_L", [](float t) { return wave(t, 0.5f); }},
          {"PARAM_ARM_R", [](float t) { return wave(t, 0.5f); }},
          {"PARAM_BODY_Y", [](float t) { return 0.5f * std::fabs(wave(t, 1.f)); }},
          {"PARAM_ANGLE_Z", [](float t) { return 10 * wave(t, 1.f); }}}},
        {"bye", 1.6f,
         {{"PARAM_ARM_R", [](float t) { return -0.7f + 0.3f * wave(t, 0.4f); }},
          {"PARAM_ANGLE_Z", [](float t) { return 8 * wave(t, 1.6f); }},
          {"PARAM_EYE_L_OPEN", blinkAt(0.8f)},
          {"PARAM_EYE_R_OPEN", blinkAt(0.8f)}}},
        {"laugh", 1.2f,
         {{"PARAM_BODY_ANGLE_X", [](float t) { return 5 * wave(t, 0.3f); }},
          {"PARAM_ANGLE_Y", [](float t) { return 12 + 6 * wave(t, 0.3f); }},
          {"PARAM_EYE_L_OPEN", [](float) { return 0.f; }},
          {"PARAM_EYE_R_OPEN", [](float) { return 0.f; }},
          {"PARAM_BODY_Y", [](float t) { return 0.2f * std::fabs(wave(t, 0.3f)); }}}},
        {"angry", 1.2f,
         {{"PARAM_ANGLE_X", [](float t) { return 20 * wave(t, 0.3f); }},
          {"PARAM_ANGLE_Y", [](float) { return -10.f; }},
          {"PARAM_ARM_L", [](float t) { return -0.8f + 0.2f * wave(t, 0.3f); }},
          {"PARAM_ARM_R", [](float t) { return 0.8f - 0.2f * wave(t, 0.3f); }}}},
        {"surprised", 1.f,
         {{"VISIBLE:PARTS_ARM", [](float t) { return t < 0.5f ? 0.f : 1.f; }},
          {"VISIBLE:PARTS_ARM_UP", [](float t) { return t < 0.5f ? 1.f : 0.f; }},
          {"PARAM_BODY_Y", [](float t) { return t < 0.3f ? t / 0.3f : std::max(0.f, 1 - (t - 0.3f) / 0.4f); }},
          {"PARAM_ANGLE_Y", [](float) { return 15.f; }},
          {"PARAM_HAIR_BACK", [](float t) { return 0.8f * wave(t, 0.5f); }}}},
        {"comedy", 2.f,
         {{"PARAM_BODY_ANGLE_X", [](float t) { return 10 * wave(t, 1.f); }},
          {"PARAM_ANGLE_Z", [](float t) { return -20 * wave(t, 1.f); }},
          {"PARAM_LEG_L", [](float t) { return 0.6f * wave(t, 1.f); }},
          {"PARAM_LEG_R", [](float t) { return 0.6f * wave(t, 1.f); }},
          {"PARAM_ARM_L", [](float t) { return wave(t, 0.5f); }},
          {"PARAM_ARM_R", [](float t) { return -wave(t, 0.5f); }},
          {"PARAM_HAIR_BACK", [](float t) { return wave(t, 1.f, 0.25f); }}}},
    };
    return m;
}

std::string mtnFor(const Motion& m) {
    MtnDesc d;
    d.comment = "quillmoor avatar motion " + m.group;
    d.fps = 30;
    d.fadeIn = 200;
    d.fadeOut = 200;
    // The extra frame includes the end time: 0.8 seconds gives 24 + 1 = 25 frames, the last
    // sampled at t = 0.8. Rounding keeps a float product just under 24 from losing a frame, and
    // the minimum of 2 keeps a start and an end.
    const int frames = std::max(2, int(std::lround(m.seconds * 30)) + 1);
    for (const auto& [name, curve] : m.tracks) {
        MtnTrack t{name, {}};
        // Three decimals are kept, which also removes the tiny residue a float sine leaves where a
        // cycle should end at zero.
        for (int i = 0; i < frames; ++i) t.values.push_back(std::round(curve(i / 30.f) * 1000) / 1000);
        d.tracks.push_back(t);
    }
    return writeMtn(d);
}

// The settings of a facing, naming its files under `prefix`; `viewerGroups` adds the
// model viewer's "idle" and "tap_body".
std::string settingsFor(const Facing& f, const std::string& prefix = "", bool viewerGroups = false) {
    // Mirrored facings have no texture folder of their own: forward2 reads forward1's and back2
    // reads back1's.
    const std::string side = f.back ? "back1" : "forward1";
    std::string s = "{\n  \"name\": \"" + f.name + "\",\n  \"model\": \"" + prefix + f.name + ".moc\",\n";
    s += "  \"textures\": [\"" + prefix + side + ".512/texture_00.png\"],\n";
    s += "  \"pose\": \"" + prefix + "pose.json\",\n  \"physics\": \"" + prefix + "physics.json\",\n";
    s += "  \"hit_areas\": [{\"id\": \"HEAD\", \"name\": \"head\"}, {\"id\": \"TORSO\", \"name\": \"body\"}],\n";
    s += "  \"layout\": {\"center_x\": 0, \"center_y\": 0, \"width\": 2},\n";
    s += "  \"motions\": {";
    // Pairs of group name and motion file stem. They are separate so that the viewer's extra
    // groups can point at existing files: "idle" plays pause.mtn and "tap_body" plays run.mtn.
    std::vector<std::pair<std::string, std::string>> groups;
    for (const Motion& m : motions()) groups.push_back({m.group, m.group});
    if (viewerGroups) {
        groups.push_back({"idle", "pause"});
        groups.push_back({"tap_body", "run"});
    }
    bool first = true;
    for (const auto& [group, file] : groups) {
        s += std::string(first ? "\n" : ",\n") + "    \"" + group + "\": [{\"file\": \"" + prefix + "motions/" + file +
             ".mtn\", \"fade_in\": 200, \"fade_out\": 200}]";
        first = false;
    }
    s += "\n  }\n}\n";
    return s;
}

}  // namespace

// Built once from motions() on the first call, and returned by reference to a static that lives
// until the program ends.
const std::vector<std::string>& motionGroups() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Motion& m : motions()) n.push_back(m.group);
        return n;
    }();
    return names;
}

std::map<std::string, std::string> viewerModelSet() {
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : commonModelSet()) {
        // The plain settings lack the viewer's groups, so they are dropped here and written afresh
        // below; models, motions, pose and physics are copied unchanged under "100/".
        if (name.find(".model.json") != std::string::npos) continue;
        files["100/" + name] = bytes;
    }
    // Each facing gets two settings files for the same model. The one inside "100/" names its
    // neighbours directly, as "forward1.moc"; the one at the top reaches the same file as
    // "100/forward1.moc".
    for (const Facing& f : facings()) {
        files["100/" + f.name + ".512.model.json"] = settingsFor(f, "", true);
        files[f.name + ".512.model.json"] = settingsFor(f, "100/", true);
    }
    return files;
}

std::map<std::string, std::string> commonModelSet() {
    std::map<std::string, std::string> files;
    for (const Facing& f : facings()) {
        const std::vector<uint8_t> moc = modelFor(f);
        // The string serves as a byte buffer here. Building it from iterators keeps zero bytes in
        // the binary model, so consumers must go by its size.
        files[f.name + ".moc"] = std::string(moc.begin(), moc.end());
        files[f.name + ".512.model.json"] = settingsFor(f);
    }
    for (const Motion& m : motions()) files["motions/" + m.group + ".mtn"] = mtnFor(m);
    // Putting both arm parts in one group makes them alternatives: as one is shown, the other
    // fades out over 150 milliseconds.
    files["pose.json"] =
        "{\n  \"fade_in\": 150,\n  \"parts_visible\": [\n    {\"group\": [{\"id\": \"PARTS_ARM\"}, {\"id\": "
        "\"PARTS_ARM_UP\"}]}\n  ]\n}\n";
    // The back hair follows the head's turn and tilt.
    files["physics.json"] =
        "{\n  \"physics_hair\": [\n    {\n      \"setup\": {\"length\": 0.5, \"regist\": 0.5, \"mass\": 0.2},\n"
        "      \"src\": [\n        {\"id\": \"PARAM_ANGLE_X\", \"ptype\": \"x\", \"scale\": 0.1, \"weight\": 0.5},\n"
        "        {\"id\": \"PARAM_ANGLE_Z\", \"ptype\": \"angle\", \"scale\": 10, \"weight\": 0.5}\n      ],\n"
        "      \"targets\": [\n        {\"id\": \"PARAM_HAIR_BACK\", \"ptype\": \"angle\", \"scale\": 0.05, \"weight\": "
        "1}\n      ]\n    }\n  ]\n}\n";
    return files;
}

}  // namespace artset
