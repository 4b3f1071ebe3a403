// The avatar's part pictures, as the composition layers them into one 512 x 512 texture
// per view, and the thumbnails of the dress-up and sign-up screens.
//
// The texture is laid out as the common model's meshes read it (see AvatarLayout): the
// body, clothes, face and front hair where the figure stands on the model's canvas, and
// three cells the model places itself: the back hair (moved left by kBackHairShift), the
// open eyes and the closed eyes (moved down by kEyeOpenShift and kEyeClosedShift).
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"

namespace artset {

namespace layout {
constexpr int kTexture = 512;
constexpr float kBackHairShift = -180;   // back hair cell: x + this
constexpr float kEyeOpenShift = 230;     // open eyes cell: y + this
constexpr float kEyeClosedShift = 270;   // closed eyes cell: y + this
// Regions of the figure where it stands (x0, y0, x1, y1), which the meshes cover.
struct Box {
    float x0, y0, x1, y1;
};
constexpr Box kHead{186, 86, 326, 214};
constexpr Box kBackHair{186, 100, 326, 306};
constexpr Box kTorso{225, 210, 287, 322};
constexpr Box kArmL{198, 222, 225, 308};
constexpr Box kArmR{287, 222, 314, 308};
constexpr Box kLegL{226, 296, 256, 360};
constexpr Box kLegR{256, 296, 286, 360};
constexpr Box kEyeL{216, 142, 255, 180};
constexpr Box kEyeR{257, 142, 296, 180};
// Joints: the neck (the head turns round it), shoulders, hips.
constexpr float kNeckX = 256, kNeckY = 212;
constexpr float kShoulderLX = 214, kShoulderRX = 298, kShoulderY = 230;
constexpr float kHipLX = 243, kHipRX = 269, kHipY = 302;
constexpr float kFeetY = 352;
// The model shows the figure drawn here at this scale, its feet where they are drawn: the
// places the screens give an avatar (the sign-up preview between its title and its strip,
// a town point under its name) leave room for a figure of about 250 points at scale 0.9.
constexpr float kFigureScale = 0.72f;
}  // namespace layout

enum class View { Forward, Back };
// Where the parts that the model moves on their own are drawn: in their atlas cells (part
// pictures) or where they sit on the figure (thumbnails and previews).
enum class Place { Atlas, Figure };

struct HairStyle {
    std::string name;
    float volume = 1.0f;    // size of the crown
    std::string bangs;      // "straight", "zigzag", "swept", "spiky", "parted"
    float bangDepth = 1.f;  // how far the fringe comes down
    float sideLength = 0;   // side locks below the ears, pixels
    std::string back;       // "none", "long", "bob", "twintails", "ponytail", "bun"
    float backLength = 0;   // pixels below the chin
    int spikes = 0;         // spikes on the crown
};

struct EyeStyle {
    std::string shape;  // "round", "almond", "narrow", "sparkle", "sleepy"
    uint32_t iris = 0x553322;
    bool lashes = false;
};

struct MouthStyle {
    std::string shape;  // "smile", "open", "small", "cat", "grin", "flat"
    uint32_t colour = 0xc0504d;
    bool blush = false;
};

struct Costume {
    int number = 0;
    bool setBody = false;
    std::string head;   // "none", "cap", "beanie", "ribbon", "hat", "headband", "crown", "flower", "bandana"
    uint32_t headColour = 0;
    std::string upper;  // "tee", "hoodie", "shirt", "jacket", "sweater", "blouse", "dress", "overalls"
    uint32_t upperColour = 0;
    uint32_t trimColour = 0xffffff;
    std::string lower;  // "trousers", "shorts", "skirt", "longskirt", "dress", "overalls"
    uint32_t lowerColour = 0;
    uint32_t shoeColour = 0x5a3a2a;
};

void drawBody(Canvas& c, View v);
void drawHair(Canvas& c, View v, Place p, const HairStyle& s, uint32_t colour);
void drawEyes(Canvas& c, Place p, const EyeStyle& s);
void drawMouth(Canvas& c, const MouthStyle& s);
void drawHead(Canvas& c, View v, const Costume& k);
// The mask of a head item that hides the hair above it; false when it has none.
bool drawHeadMask(Canvas& c, View v, const Costume& k);
void drawUpper(Canvas& c, View v, const Costume& k);
void drawLower(Canvas& c, View v, const Costume& k);

}  // namespace artset
