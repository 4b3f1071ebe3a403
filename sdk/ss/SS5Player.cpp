/*
 * Loads animation descriptions and plays them as timed placeholders. ResourceManager parses a data
 * file into animations kept under the file's base name; a Player picks a data name with setData(),
 * and play() copies the animation out and builds a picture or a labelled box for it. While the
 * player is on stage the director's frame step advances the position, and draw() shows the frame
 * it has reached. Missing data is logged rather than fatal, so timing and end callbacks still run.
 */
#include "ss/SS5Player.h"

#include <algorithm>
#include <cmath>

#include "base/Director.h"
#include "base/Log.h"
#include "json11.hpp"
#include "platform/FileUtils.h"

namespace ss {

namespace {

// Frame positions within this of a loop's end have reached it (float frame times).
constexpr double kFrameEpsilon = 1e-6;

// The list of existing players: the constructor adds to it and the destructor removes, so it holds
// plain pointers and owns nothing.
std::vector<Player*>& players() {
    static std::vector<Player*> list;
    return list;
}

// The placeholder's letters: as large as this, smaller where the canvas is small.
constexpr float kTextSize = 16.f, kMinTextSize = 6.f, kMargin = 4.f, kBorder = 2.f, kBarHeight = 4.f;

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A light colour of the data's own, the same on every run (FNV-1a of the name).
vantor::Color3B colourOf(const std::string& key) {
    uint32_t h = 2166136261u;
    for (unsigned char c : key) h = (h ^ c) * 16777619u;
    // Hue runs from 0 up to, not including, 6, one unit per switch case. A remainder of 150 gives
    // hue 2.5, x 0.5 and case 2, so (0, 1, 0.5), which light() turns into (183, 255, 219).
    const float hue = static_cast<float>(h % 360u) / 60.f;
    const float x = 1.f - std::fabs(std::fmod(hue, 2.f) - 1.f);
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0: r = 1, g = x; break;
        case 1: r = x, g = 1; break;
        case 2: g = 1, b = x; break;
        case 3: g = x, b = 1; break;
        case 4: r = x, b = 1; break;
        default: r = 1, b = x; break;
    }
    // Mostly white: the text must stay legible on it.
    auto light = [](float c) { return static_cast<uint8_t>(255.f * (0.72f + 0.28f * c)); };
    return vantor::Color3B(light(r), light(g), light(b));
}

vantor::Color3B shade(const vantor::Color3B& c, float f) {
    return vantor::Color3B(static_cast<uint8_t>(c.r * f), static_cast<uint8_t>(c.g * f), static_cast<uint8_t>(c.b * f));
}

// A solid rectangle from (x, y), w x h, in colour.
vantor::Sprite* box(float x, float y, float w, float h, const vantor::Color3B& colour) {
    vantor::Sprite* s = vantor::Sprite::create();
    s->setTextureRect(vantor::Rect(0, 0, std::max(0.f, w), std::max(0.f, h)));
    // Anchored at its corner, so a bar that is widened later grows to the right only.
    s->setAnchorPoint(vantor::Vec2(0, 0));
    s->setPosition(x, y);
    s->setColor(colour);
    return s;
}

std::string dataNameOf(const std::string& path) {
    std::string name = path;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    // "anim/hero.ssbp" becomes "hero"; a name whose only dot is its first character is kept whole.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

} // namespace

// --- SS5Manager ---

SS5Manager* SS5Manager::getInstance() {
    static SS5Manager manager;
    return &manager;
}

bool SS5Manager::createEffectBuffer(int size) {
    effectBufferSize_ = std::max(0, size);
    return true;
}

void SS5Manager::releaseEffectBuffer() { effectBufferSize_ = 0; }

// --- ResourceManager ---

ResourceManager* ResourceManager::getInstance() {
    static ResourceManager manager;
    return &manager;
}

// Registers the name even when the file cannot be read or parsed: the entry then has a path but no
// animations. Files with the same base name in different folders share one key, and the later one
// replaces the earlier.
std::string ResourceManager::addData(const std::string& ssbpPath) {
    addedPaths_.push_back(ssbpPath);
    const std::string name = dataNameOf(ssbpPath);
    Data data;
    data.path = ssbpPath;

    bool ok = false;
    const std::string text = vantor::FileUtils::instance().readString(ssbpPath, &ok);
    if (!ok) {
        vantor::log("ss::ResourceManager: cannot read %s; its animations play with the default length",
                    ssbpPath.c_str());
    } else {
        std::string err;
        const json11::Json doc = json11::Json::parse(text, err);
        if (!err.empty() || doc["format"].string_value() != "quillmoor-ssbp") {
            vantor::log("ss::ResourceManager: %s is not an animation file; its animations play with the default length",
                        ssbpPath.c_str());
        } else {
            // json11 reads a missing or non-numeric field as 0, so the checks for a positive value
            // here and below also cover absent fields.
            const int fps = doc["fps"].int_value() > 0 ? doc["fps"].int_value() : kDefaultFps;
            for (const auto& item : doc["animations"].object_items()) {
                Animation animation;
                animation.fps = fps;
                const int frames = item.second["frames"].int_value();
                animation.frames = frames > 0 ? frames : kDefaultFrames;
                const int width = item.second["width"].int_value();
                const int height = item.second["height"].int_value();
                animation.width = width > 0 ? width : kDefaultWidth;
                animation.height = height > 0 ? height : kDefaultHeight;
                // Only a plain file name beside the data: the file never reaches elsewhere.
                const std::string picture = item.second["picture"].string_value();
                if (!picture.empty() && picture.find('/') == std::string::npos && picture != "." && picture != "..") {
                    const size_t slash = ssbpPath.find_last_of('/');
                    // Data "anim/hero.ssbp" with picture "hero.png" gives "anim/hero.png".
                    animation.picture = (slash == std::string::npos ? std::string() : ssbpPath.substr(0, slash + 1)) + picture;
                }
                data.animations[item.first] = animation;
            }
        }
    }
    data_[name] = data;
    return name;
}

void ResourceManager::removeData(const std::string& dataName) { data_.erase(dataName); }

void ResourceManager::removeAllData() { data_.clear(); }

bool ResourceManager::isDataKeyExists(const std::string& dataName) const { return data_.count(dataName) != 0; }

bool ResourceManager::findAnimation(const std::string& dataName, const std::string& animationName,
                                    Animation& out) const {
    // Cleared first so that a failed lookup leaves a default animation in out; play() relies on
    // this to carry on after a miss.
    out = Animation();
    auto data = data_.find(dataName);
    if (data == data_.end()) return false;
    auto animation = data->second.animations.find(animationName);
    if (animation == data->second.animations.end()) return false;
    out = animation->second;
    return true;
}

std::string ResourceManager::dataPath(const std::string& dataName) const {
    auto data = data_.find(dataName);
    return data == data_.end() ? std::string() : data->second.path;
}

std::vector<std::string> ResourceManager::dataNames() const {
    std::vector<std::string> names;
    for (const auto& item : data_) names.push_back(item.first);
    return names;
}

// Also forgets the list of added paths, which removeAllData() keeps.
void ResourceManager::reset() {
    data_.clear();
    addedPaths_.clear();
}

// --- Player ---

Player* Player::create(ResourceManager* resourceManager) {
    auto* player = new Player();
    if (!player->initWithResourceManager(resourceManager)) {
        delete player;
        return nullptr;
    }
    // The caller gets no reference of its own and must add the player to a parent or retain it.
    player->autorelease();
    return player;
}

Player::Player() { players().push_back(this); }

Player::~Player() {
    auto& list = players();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The check lets a player be destroyed after the director without calling getInstance() again.
    if (vantor::Director::hasInstance()) vantor::Director::getInstance()->removeFrameStep(this);
}

bool Player::initWithResourceManager(ResourceManager* resourceManager) {
    if (!Node::init()) return false;
    resourceManager_ = resourceManager ? resourceManager : ResourceManager::getInstance();
    return true;
}

void Player::onEnter() {
    Node::onEnter();
    // The step captures a plain this, so it has to be removed in onExit() and again in the
    // destructor. Off stage the position stands still, even after play().
    vantor::Director::getInstance()->addFrameStep(this, [this](float dt) { stepAnimation(dt); });
}

void Player::onExit() {
    vantor::Director::getInstance()->removeFrameStep(this);
    Node::onExit();
}

void Player::setData(const std::string& dataName) {
    if (!resourceManager_->isDataKeyExists(dataName)) {
        vantor::log("ss::Player: no data named %s", dataName.c_str());
    }
    // Stored even when unknown, since the lookup happens in play(). An animation already playing
    // keeps its own copy and goes on unchanged.
    dataName_ = dataName;
}

void Player::play(const std::string& animationName, int loop, int startFrameNo) {
    if (!resourceManager_->findAnimation(dataName_, animationName, animation_)) {
        vantor::log("ss::Player: no animation %s in data %s; playing it with the default length",
                    animationName.c_str(), dataName_.c_str());
    }
    animationName_ = animationName;
    // 0 loops for ever, and a negative count is treated the same.
    loop_ = std::max(0, loop);
    loopsDone_ = 0;
    // With 30 frames, a start at 45 becomes 29 and one at -3 becomes 0.
    position_ = std::min(std::max(0, startFrameNo), animation_.frames - 1);
    playing_ = true;
    paused_ = false;
    buildPlaceholder();
}

// Replaces the previous placeholder on each play(). The new one is not added as a child: the
// player holds it and draw() visits it by hand.
void Player::buildPlaceholder() {
    const float w = static_cast<float>(animation_.width), h = static_cast<float>(animation_.height);
    const vantor::Color3B fill = colourOf(dataName_ + "/" + animationName_);
    const vantor::Color3B edge = shade(fill, 0.55f), ink = shade(fill, 0.3f);

    placeholder_ = vantor::RefPtr<vantor::Node>(vantor::Node::create());
    placeholder_->setCascadeOpacityEnabled(true);
    placeholder_->setContentSize(vantor::Size(w, h));
    // Puts the middle of the canvas on the player's own origin.
    placeholder_->setPosition(-w / 2, -h / 2);
    // Both belong to the old placeholder and must be cleared before the picture branch returns; a
    // null bar_ is how updatePlaceholder() knows there is nothing to refresh.
    frameText_ = nullptr;
    bar_ = nullptr;
    if (vantor::Sprite* picture = animation_.picture.empty() ? nullptr : vantor::Sprite::create(animation_.picture)) {
        const vantor::Size own = picture->getContentSize();
        picture->setAnchorPoint(vantor::Vec2(0, 0));
        // Stretches the picture to the animation's canvas; an empty picture is left unscaled to
        // avoid dividing by zero.
        if (own.width > 0 && own.height > 0) picture->setScale(w / own.width, h / own.height);
        placeholder_->addChild(picture);
        shownFrame_ = -1;
        return;
    }
    placeholder_->addChild(box(0, 0, w, h, fill));
    placeholder_->addChild(box(0, 0, w, kBorder, edge));
    placeholder_->addChild(box(0, h - kBorder, w, kBorder, edge));
    placeholder_->addChild(box(0, 0, kBorder, h, edge));
    placeholder_->addChild(box(w - kBorder, 0, kBorder, h, edge));
    bar_ = box(kBorder, kBorder, 0, kBarHeight, edge);
    placeholder_->addChild(bar_);

    // Up to three lines in the middle: the file, the animation, the frame; a small canvas
    // keeps the first ones that fit.
    const float room = h - 2 * (kBorder + kBarHeight + kMargin);
    // For a height of 40, room is 20, which holds 2 lines at the smallest size (20 / 7.5). They
    // get size 8 and step 10, centred at heights 25 and 15. On a very low canvas room is negative
    // and no label is made.
    const int lines = std::min(3, static_cast<int>(room / (kMinTextSize * 1.25f)));
    const float size = lines > 0 ? std::min(kTextSize, room / (lines * 1.25f)) : 0.f;
    const float step = size * 1.25f;
    const std::string path = resourceManager_->dataPath(dataName_);
    const std::string texts[3] = {path.empty() ? dataName_ : fileNameOf(path), animationName_, ""};
    for (int i = 0; i < lines; ++i) {
        vantor::Label* label = vantor::Label::createWithSystemFont(texts[i], "", size);
        label->setTextColor(vantor::Color4B(ink.r, ink.g, ink.b, 255));
        label->setPosition(w / 2, h / 2 + step * ((lines - 1) / 2.f - i));
        const float width = label->getContentSize().width;
        const float fit = w - 2 * (kBorder + kMargin);
        if (width > fit && width > 0) label->setScale(std::max(0.f, fit) / width);
        placeholder_->addChild(label);
        // Only the third line shows the frame, so frameText_ stays null when fewer lines fit.
        if (i == 2) frameText_ = label;
    }
    // getFrameNo() does not go below 0, so -1 forces the first refresh.
    shownFrame_ = -1;
    updatePlaceholder();
}

void Player::updatePlaceholder() {
    const int frame = getFrameNo();
    // Drawing happens more often than the frame number changes, so the bar and text are only
    // touched on a new frame.
    if (frame == shownFrame_) return;
    shownFrame_ = frame;
    const float inner = static_cast<float>(animation_.width) - 2 * kBorder;
    // Counts the current frame as done, so the last one fills the bar: frame 14 of 30 on a canvas
    // 104 wide gives 50 of 100.
    const float done = static_cast<float>(frame + 1) / static_cast<float>(animation_.frames);
    if (bar_ == nullptr) return;
    bar_->setTextureRect(vantor::Rect(0, 0, std::max(0.f, inner * done), kBarHeight));
    if (frameText_) frameText_->setString(std::to_string(frame) + " / " + std::to_string(animation_.frames));
}

void Player::draw(vantor::Renderer* renderer, const vantor::Mat4& transform, uint32_t flags) {
    if (!isPlaceholderShown()) return;
    updatePlaceholder();
    // As the placeholder is outside the child list, the player's opacity has to be handed down
    // here before the visit.
    placeholder_->updateDisplayedOpacity(getDisplayedOpacity());
    placeholder_->visit(renderer, transform, flags);
}

void Player::pause() { paused_ = true; }

void Player::resume() { paused_ = false; }

// Keeps the position, so the last frame stays on show, and does not run the end callback.
void Player::stop() {
    playing_ = false;
    paused_ = false;
}

int Player::getFrameNo() const {
    // The epsilon makes a position of 2.9999995 count as frame 3 instead of 2.
    const int frame = static_cast<int>(std::floor(position_ + kFrameEpsilon));
    return std::min(std::max(0, frame), animation_.frames - 1);
}

void Player::stepAnimation(float dt) {
    if (!playing_ || paused_ || dt <= 0.f) return;
    // The position is in frames, not seconds: 0.5 s at 30 fps adds 15.
    position_ += static_cast<double>(dt) * animation_.fps;
    const double frames = animation_.frames;
    // One long step may cross several loop ends. With 10 frames and position 21, an endless
    // animation wraps to 11 and then 1, while one with loop 2 counts two passes and ends.
    while (position_ + kFrameEpsilon >= frames) {
        if (loop_ == 0) {
            position_ -= frames;
            continue;
        }
        ++loopsDone_;
        if (loopsDone_ >= loop_) {
            // The callback in end() may drop the last reference to this player, so no member may
            // be used after it returns.
            end();
            return;
        }
        position_ -= frames;
    }
    // The epsilon can wrap slightly early: 9.9999995 of 10 frames leaves a tiny negative position.
    if (position_ < 0.0) position_ = 0.0;
}

// Jumps to the end as if all loops had run, callback included. False when nothing is playing or
// the animation is endless and so has no end.
bool Player::finishNow() {
    if (!playing_ || loop_ == 0) return false;
    loopsDone_ = loop_;
    end();
    return true;
}

void Player::end() {
    // Rests on the last frame. The flags are cleared before the callback, so it can call play()
    // and have that new state stand.
    position_ = animation_.frames - 1;
    playing_ = false;
    paused_ = false;
    if (!endCallback_) return;
    // Held while the callback runs: it may remove the player from its parent.
    vantor::RefPtr<Player> hold(this);
    // Runs a copy, so the callback may replace endCallback_ without destroying the function that
    // is executing.
    PlayEndCallback callback = endCallback_;
    callback(this);
}

// Returns a copy, so players made or destroyed while the caller walks it do not disturb the loop;
// the pointers keep nothing alive.
std::vector<Player*> Player::livePlayers() { return players(); }

} // namespace ss
