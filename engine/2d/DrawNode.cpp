/*
 * Turns round-ended segments into coloured triangles, and those into renderer commands.
 * drawSegment works out the geometry once, with addCap and addDisc for the round parts, and
 * appends it to triangles_, which grows until clear(). Each draw expands that list into fresh
 * vertices, so opacity and blending take effect at draw time and the stored triangles keep their
 * original colours.
 */
#include "2d/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "renderer/Renderer.h"
#include "renderer/TrianglesCommand.h"

namespace vantor {

namespace {
// Triangles per half circle of a round end; enough for the thin lines drawn here.
constexpr int kCapSteps = 8;
constexpr float kPi = 3.14159265358979f;
} // namespace

DrawNode* DrawNode::create(float defaultLineWidth) {
    auto* node = new DrawNode();
    return autoreleaseIfInit(node, node->initWithLineWidth(defaultLineWidth));
}

bool DrawNode::initWithLineWidth(float lineWidth) {
    if (!Node::init()) return false;
    lineWidth_ = lineWidth;
    return true;
}

void DrawNode::clear() {
    triangles_.clear();
    segmentCount_ = 0;
}

void DrawNode::addCap(const Vec2& centre, const Vec2& outward, float radius, const Color4F& color) {
    // Half a circle on the side outward points to, as a fan around centre.
    float base = std::atan2(outward.y, outward.x) - kPi / 2.f;
    for (int i = 0; i < kCapSteps; ++i) {
        // Each step covers 22.5 degrees. For outward (1, 0) the base is -90 degrees, so the eight
        // steps sweep from -90 to 90.
        float a0 = base + kPi * float(i) / kCapSteps;
        float a1 = base + kPi * float(i + 1) / kCapSteps;
        triangles_.push_back({centre, centre + Vec2(std::cos(a0), std::sin(a0)) * radius,
                              centre + Vec2(std::cos(a1), std::sin(a1)) * radius, color});
    }
}

void DrawNode::addDisc(const Vec2& centre, float radius, const Color4F& color) {
    addCap(centre, Vec2(1.f, 0.f), radius, color);
    addCap(centre, Vec2(-1.f, 0.f), radius, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    // Counted before the radius check: a segment with radius 0 or less raises the count but adds
    // no triangles.
    ++segmentCount_;
    if (radius <= 0.f) return;
    Vec2 d = to - from;
    float len = d.length();
    // Equal points give no direction and would divide by zero below, so two half circles stand in
    // for the band.
    if (len <= 0.f) {
        addDisc(from, radius, color);
        return;
    }
    Vec2 dir = d / len;
    Vec2 normal(-dir.y * radius, dir.x * radius);
    // From (0, 0) to (10, 0) with radius 1 the normal is (0, 1), so a is (0, 1), b (0, -1), c (10,
    // -1) and e (10, 1). The two triangles meet along a-c and the caps start at the band's short
    // ends, so a translucent segment is not blended twice over itself.
    Vec2 a = from + normal, b = from - normal, c = to - normal, e = to + normal;
    triangles_.push_back({a, b, c, color});
    triangles_.push_back({a, c, e, color});
    addCap(from, -dir, radius, color);
    addCap(to, dir, radius, color);
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (triangles_.empty()) return;
    queueTriangles(renderer, transform);
}

void DrawNode::queueTriangles(Renderer* renderer, const Mat4& transform) {
    // One command per draw: a node drawn twice in a frame (into a render texture and on
    // screen) queues two.
    const float opacity = getDisplayedOpacity() / 255.f;
    std::vector<Vertex> vertices;
    vertices.reserve(triangles_.size() * 3);
    auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::min(std::max(v, 0.f), 1.f) * 255.f)); };
    for (const Triangle& t : triangles_) {
        // Opacity goes into alpha before premultiplying, so it dims the colour channels too. An
        // alpha of 0.5 at displayed opacity 128 becomes 64.
        Color4B c = premultiplied(Color4B(channel(t.color.r), channel(t.color.g), channel(t.color.b),
                                          channel(t.color.a * opacity)));
        for (const Vec2& p : {t.a, t.b, t.c}) {
            Vertex v;
            v.x = p.x;
            v.y = p.y;
            v.color = c;
            vertices.push_back(v);
        }
    }
    // Each command indexes at most 65536 vertices; long drawings go in several.
    const size_t perCommand = 65535 - 65535 % 3;
    // 65535 is a multiple of 3, so a full batch holds 21845 whole triangles and its highest index,
    // 65534, fits uint16_t. No triangle is split between two commands.
    for (size_t first = 0; first < vertices.size(); first += perCommand) {
        size_t count = std::min(perCommand, vertices.size() - first);
        std::vector<uint16_t> indices(count);
        for (size_t i = 0; i < count; ++i) indices[i] = static_cast<uint16_t>(i);
        auto command = std::make_unique<TrianglesCommand>();
        command->init(getGlobalZOrder(), 0, blend_, vertices.data() + first, count, indices.data(), count, transform);
        renderer->addCommand(std::move(command));
    }
}

} // namespace vantor
