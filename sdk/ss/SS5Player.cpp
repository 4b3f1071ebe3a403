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

std::vector<Player*>& players() {
    static std::vector<Player*> list;
    return list;
}

std::string dataNameOf(const std::string& path) {
    std::string name = path;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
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
            const int fps = doc["fps"].int_value() > 0 ? doc["fps"].int_value() : kDefaultFps;
            for (const auto& item : doc["animations"].object_items()) {
                Animation animation;
                animation.fps = fps;
                const int frames = item.second["frames"].int_value();
                animation.frames = frames > 0 ? frames : kDefaultFrames;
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
    out = Animation();
    auto data = data_.find(dataName);
    if (data == data_.end()) return false;
    auto animation = data->second.animations.find(animationName);
    if (animation == data->second.animations.end()) return false;
    out = animation->second;
    return true;
}

std::vector<std::string> ResourceManager::dataNames() const {
    std::vector<std::string> names;
    for (const auto& item : data_) names.push_back(item.first);
    return names;
}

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
    player->autorelease();
    return player;
}

Player::Player() { players().push_back(this); }

Player::~Player() {
    auto& list = players();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (vantor::Director::hasInstance()) vantor::Director::getInstance()->removeFrameStep(this);
}

bool Player::initWithResourceManager(ResourceManager* resourceManager) {
    if (!Node::init()) return false;
    resourceManager_ = resourceManager ? resourceManager : ResourceManager::getInstance();
    return true;
}

void Player::onEnter() {
    Node::onEnter();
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
    dataName_ = dataName;
}

void Player::play(const std::string& animationName, int loop, int startFrameNo) {
    if (!resourceManager_->findAnimation(dataName_, animationName, animation_)) {
        vantor::log("ss::Player: no animation %s in data %s; playing it with the default length",
                    animationName.c_str(), dataName_.c_str());
    }
    animationName_ = animationName;
    loop_ = std::max(0, loop);
    loopsDone_ = 0;
    position_ = std::min(std::max(0, startFrameNo), animation_.frames - 1);
    playing_ = true;
    paused_ = false;
}

void Player::pause() { paused_ = true; }

void Player::resume() { paused_ = false; }

void Player::stop() {
    playing_ = false;
    paused_ = false;
}

int Player::getFrameNo() const {
    const int frame = static_cast<int>(std::floor(position_ + kFrameEpsilon));
    return std::min(std::max(0, frame), animation_.frames - 1);
}

void Player::stepAnimation(float dt) {
    if (!playing_ || paused_ || dt <= 0.f) return;
    position_ += static_cast<double>(dt) * animation_.fps;
    const double frames = animation_.frames;
    while (position_ + kFrameEpsilon >= frames) {
        if (loop_ == 0) {
            position_ -= frames;
            continue;
        }
        ++loopsDone_;
        if (loopsDone_ >= loop_) {
            end();
            return;
        }
        position_ -= frames;
    }
    if (position_ < 0.0) position_ = 0.0;
}

bool Player::finishNow() {
    if (!playing_ || loop_ == 0) return false;
    loopsDone_ = loop_;
    end();
    return true;
}

void Player::end() {
    position_ = animation_.frames - 1;
    playing_ = false;
    paused_ = false;
    if (!endCallback_) return;
    // Held while the callback runs: it may remove the player from its parent.
    vantor::RefPtr<Player> hold(this);
    PlayEndCallback callback = endCallback_;
    callback(this);
}

std::vector<Player*> Player::livePlayers() { return players(); }

} // namespace ss
