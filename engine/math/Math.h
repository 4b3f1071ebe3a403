// Value types of the engine: points, sizes, rectangles, colours, blend functions and
// the 4x4 matrix of node transforms. Design units; y up; origin bottom-left.
#pragma once

#include <cmath>
#include <cstdint>

namespace vantor {

struct Vec2 {
    float x = 0.f, y = 0.f;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    // Exact float comparison without a tolerance: results that differ only by rounding are
    // unequal, and a NaN component makes a vector unequal even to itself.
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    static const Vec2 ZERO;
};
// The constant is defined after the struct because a constexpr object needs a complete type. As an
// inline variable it can sit in a header that several sources include.
inline constexpr Vec2 Vec2::ZERO{0.f, 0.f};

struct Vec3 {
    float x = 0.f, y = 0.f, z = 0.f;
};

struct Size {
    float width = 0.f, height = 0.f;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    Size operator*(float s) const { return {width * s, height * s}; }
    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0.f, 0.f};

// Stored as a corner plus a size; the far edges are computed on request, so moving origin moves
// the whole rectangle. Nothing normalises a negative size, which would put getMaxX() below
// getMinX().
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width / 2.f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height / 2.f; }
    /// Inclusive on all edges, as the game's hit tests expect.
    bool containsPoint(const Vec2& p) const {
        // Neighbouring rectangles share their common edge: (10, 5) is inside both Rect(0, 0, 10,
        // 10) and Rect(10, 0, 10, 10). A negative width or height contains no point.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const {
        // Tests for a gap on either axis and negates the result. The comparisons are strict, so
        // touching counts as intersecting: Rect(0, 0, 10, 10) and Rect(10, 0, 5, 5) meet because
        // 10 < 10 is false.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    bool operator==(const Rect& r) const { return equals(r); }
    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

struct Color3B {
    // A default colour is white, which leaves a texture unchanged when the colour is multiplied
    // with it.
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static const Color4B WHITE, BLACK, RED, GRAY;
};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::RED{255, 0, 0, 255};
inline constexpr Color4B Color4B::GRAY{166, 166, 166, 255};

// Channels run from 0 to 1 for values converted from bytes, but the float constructor does not
// clamp, so values outside that range are kept.
struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Dividing by 255 and not 256 makes a full byte exactly 1; 166 becomes about 0.651. The
    // constructor is explicit, so a byte colour does not turn into floats unnoticed.
    explicit Color4F(const Color4B& c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
};

/// Source and destination factors, as GL enums (GL_ONE, GL_ONE_MINUS_SRC_ALPHA, ...).
struct BlendFunc {
    uint32_t src = 1;       // GL_ONE
    uint32_t dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    /// Premultiplied alpha: ONE, ONE_MINUS_SRC_ALPHA (the default of textured nodes).
    static const BlendFunc ALPHA_PREMULTIPLIED;
    /// Straight alpha: SRC_ALPHA, ONE_MINUS_SRC_ALPHA.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    /// Additive: SRC_ALPHA, ONE.
    static const BlendFunc ADDITIVE;
    /// ONE, ZERO.
    static const BlendFunc DISABLE;
};
// The result is src + dst * (1 - srcAlpha). The colour must already be multiplied by its alpha, or
// translucent edges come out too bright.
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{1, 0x0303};
// Here the blend stage multiplies the source by its alpha, so a premultiplied texture would be
// darkened twice.
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{0x0302, 0x0303};
// The destination keeps its full weight, so overlapping sprites can only brighten what is below
// them.
inline constexpr BlendFunc BlendFunc::ADDITIVE{0x0302, 1};
inline constexpr BlendFunc BlendFunc::DISABLE{1, 0};

/// Column-major 4x4 matrix, as GL takes it: m[col * 4 + row].
struct Mat4 {
    // Starts as the identity, so the factories below set only the entries that differ from it.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return Mat4(); }
    static Mat4 translation(float x, float y, float z = 0.f) {
        // Entries 12 to 14 are the fourth column, which is added once to a point whose w is 1.
        Mat4 r; r.m[12] = x; r.m[13] = y; r.m[14] = z; return r;
    }
    static Mat4 scaling(float sx, float sy, float sz = 1.f) {
        Mat4 r; r.m[0] = sx; r.m[5] = sy; r.m[10] = sz; return r;
    }
    /// Rotation about z by an angle in radians, counter-clockwise for positive angles.
    static Mat4 rotationZ(float radians) {
        Mat4 r;
        float c = std::cos(radians), s = std::sin(radians);
        // The first column is where the x axis lands and the second where the y axis lands. At 90
        // degrees c is 0 and s is 1, so (1, 0) goes to (0, 1).
        r.m[0] = c; r.m[1] = s; r.m[4] = -s; r.m[5] = c;
        return r;
    }
    // Maps the given box to the range -1 to 1 on each axis. Opposite bounds must differ, because
    // their differences are divisors.
    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
        Mat4 r;
        // With left 0 and right 800, m[0] is 0.0025 and m[12] is -1, so x = 0 gives -1, x = 400
        // gives 0 and x = 800 gives 1.
        r.m[0] = 2.f / (right - left);
        r.m[5] = 2.f / (top - bottom);
        // The negative sign makes the view look down the negative z axis: z = -zNear maps to -1
        // and z = -zFar to 1.
        r.m[10] = -2.f / (zFar - zNear);
        r.m[12] = -(right + left) / (right - left);
        r.m[13] = -(top + bottom) / (top - bottom);
        r.m[14] = -(zFar + zNear) / (zFar - zNear);
        return r;
    }

    // The right-hand matrix acts on a point first. translation(10, 0) * scaling(2, 2) takes (1, 0)
    // to (12, 0), while the reverse order gives (22, 0), so a parent's transform belongs on the
    // left.
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0.f;
                // Multiplies a row of this matrix by a column of o. Since the layout is
                // column-major, k steps by 4 on the left and by 1 on the right.
                for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
                r.m[c * 4 + row] = s;
            }
        return r;
    }
    /// Applies the matrix to the point (x, y, 0, 1).
    Vec2 transformPoint(const Vec2& p) const {
        // The w row is not evaluated and nothing is divided by it, so this suits affine transforms
        // and not perspective ones.
        return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
    }
    /// The inverse; the identity when the matrix is singular (a node scaled to 0).
    Mat4 inverse() const;
    // Lets a caller tell a true inverse from the identity that inverse() falls back to.
    bool isInvertible() const;
};

/// The axis-aligned bounds of rect's four corners under t.
Rect transformedBounds(const Mat4& t, const Rect& rect);

// The factor is pi / 180, so 180 degrees gives about 3.14159, the unit rotationZ() expects.
inline float degreesToRadians(float d) { return d * 0.017453292519943295f; }
inline float radiansToDegrees(float r) { return r * 57.29577951308232f; }

} // namespace vantor
