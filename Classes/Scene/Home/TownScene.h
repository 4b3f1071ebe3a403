// The town scene (node name "TownScene"): the screen of one town. It holds the map layer
// TownLayer and lets the player pan the map with one finger, zoom it with two, and tap
// boards, other players and points on it.
//
// Children (z, tag), built when the entry transition has finished:
//   map layer TownLayer   0, -    position (0, 75), anchor (0, 0), scale 0.6
//   top layer             0, -    holds the coin widget (z 1, tag 1) and the map button
//                                 "init/Main/bt_map.png" at (66, 1185) (z 1)
//   event banner          1, -    showEventInfo
//   launcher menu         3, 18   TownMenuLayer
//   thread list           7, 7    addChildThreadListLayer
//   thread detail         8, 8 (backdrop) and 9, 9
//   talk drawer           10, 10  added by the town layer once the area socket is in
//   review prompt         14, 14
//   footer                15, 16
//   purchase screen       18, 17  the coin widget's plus button
//   login bonus           19, -
//   tutorial overlay      20, -   the town layer
//   tap effect            22, 19
//
// Touches: the scene's own swallowing listener hands every touch to the gesture
// recognizer (pinch), pans the map (a single move longer than 100 points does not pan;
// the map stays inside its bounds), and on a touch-up that moved the map by 20 points
// or less, with no pinch in between, tries a board, then another player (to the talk
// drawer's user callback), then a point to walk to (at most one walk per 0.5 s). While
// an animated zoom runs or the map is zoomed onto a board, touches do nothing.
//
// The map button leaves for the town category map (a 1.0 s fade) only once the talk
// drawer is there (setIsCreateFinish(true)); before that it only plays its sound.
//
// Main thread only.
#pragma once

#include <optional>
#include <string>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "Tools/QelVector.h"
#include "Tools/TGesture.h"
#include "json11.hpp"
#include "math/Math.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Label;
class Sprite;
}
class CoinLayer;
class FooterLayer;
class TownLayer;
class TSimpleGestureRecognizer;

class TownScene : public vantor::Layer, public TGestureHandler {
public:
    static constexpr int kFooterTag = 16, kFooterZ = 15;
    static constexpr int kTopCoinTag = 1;
    static constexpr int kMenuTag = 18, kMenuZ = 3;
    static constexpr int kThreadListTag = 7, kThreadListZ = 7;
    static constexpr int kThreadBackTag = 8, kThreadBackZ = 8;
    static constexpr int kThreadReplyTag = 9, kThreadReplyZ = 9;
    static constexpr int kReviewTag = 14, kReviewZ = 14;
    static constexpr int kPurchaseTag = 17, kPurchaseZ = 18;
    static constexpr int kLoginBonusZ = 19;
    static constexpr int kTapEffectTag = 19, kTapEffectZ = 22;
    static constexpr float kMapLayerY = 75.f;
    /// A single move longer than this does not pan.
    static constexpr float kPanJumpLimit = 100.f;
    /// A touch that moved the map by more than this is a drag.
    static constexpr float kDragDistance = 20.f;
    /// Walk taps closer together than this start one walk.
    static constexpr double kMoveTapInterval = 0.5;
    static constexpr float kZoomStepFactor = 1.02f;
    static constexpr float kZoomStepDelay = 0.01f;
    const vantor::Vec2 kMapButtonPosition{66.f, 1185.f};

    /// A new autoreleased scene holding a new town scene layer, centred on the visible area.
    static vantor::Scene* createScene();
    VANTOR_CREATE_FUNC(TownScene)

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    virtual std::string getMapFilename() const { return _map_filename; }
    virtual void setMapFilename(std::string name) { _map_filename = std::move(name); }
    virtual int getMapWidth() const { return _map_width; }
    virtual void setMapWidth(int width) { _map_width = width; }
    virtual int getMapHeight() const { return _map_height; }
    virtual void setMapHeight(int height) { _map_height = height; }
    virtual bool getIsCreateFinish() const { return _is_create_finish; }
    virtual void setIsCreateFinish(bool finished) { _is_create_finish = finished; }
    bool onGesturePinch(TGesturePinch* gesture) override;
    bool onGestureSwipe(TGestureSwipe* gesture) override;

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    // --- services ---
    /// The map layer (null before the entry transition has finished).
    TownLayer* getTownLayer() const { return _map_layer; }
    /// The launcher menu shows the stored channel again.
    void setChannelNo();
    bool isBoardMove() const { return _banner_shown; }
    void showEventInfo(const std::string& title, const std::string& endTime);
    void hideEventInfo(float delay);
    /// The animated zoom onto a map point (map units), and back.
    void zoomIn(vantor::Vec2 mapPoint);
    void resetZoom();
    void zoomOut();
    /// Brings the map back inside its bounds (and zoom range) over duration seconds;
    /// false when nothing had to move or a correction is running.
    bool checkBoundary(float duration);
    /// The pan bounds applied to a candidate map position.
    vantor::Vec2 getCheckBoundaryPoint(vantor::Vec2 candidate) const;
    /// Multiplies the map's scale by factor within the zoom range, keeping the map's
    /// centre where it is on screen.
    void scale(float factor);
    void addChildThreadListLayer(int categorySubId, const std::string& name);
    void addChildThreadReplyLayer(const std::string& threadId);
    void createLoginBonus(json11::Json loginBonus);
    CoinLayer* createCoinLayer();
    void onFinishPurchase(bool purchased);
    void onChangeCoinCount();
    FooterLayer* createFooterLayer();
    /// The motion picker; a chosen motion goes out as the own avatar's "motion:".
    vantor::Node* createMotionLayer();
    vantor::Node* createChannelListLayer();
    /// The players of the town area; no screen opens it yet.
    vantor::Node* createAreaUserListLayer();
    vantor::Node* createPresentListLayer();
    /// The footer's and the motion picker's may-touch answer: the own avatar is not in
    /// the town or idle.
    bool canTouchFooter() const;
    /// The map button's touch-up.
    void onTouchMapButton();
    void setupBGM();

    // --- state, for tests ---
    float getInitialZoom() const { return _initial_zoom; }
    bool isZooming() const { return _zooming; }
    bool isZoomedIn() const { return _zoomed_in; }
    int getZoomStepCount() const { return _zoom_step_count; }
    const QelVector<float>& getZoomFactors() const { return _zoom_factors; }
    vantor::Layer* getTopLayer() const { return _top_layer; }
    vantor::Sprite* getBanner() const { return _banner; }
    double getLastMoveTap() const { return _last_move_tap; }
    void setLastMoveTap(double t) { _last_move_tap = t; }
    float getPanDistance() const { return _pan_distance; }

protected:
    TownScene() = default;

    /// The motion the own avatar plays, or nothing while it is not in the town.
    virtual std::optional<std::string> getOwnAvatarMotion() const;
    /// Reloads the own avatar in the town after a dress-up.
    virtual void changeAvatar();
    void setup();
    void zoomInStep(vantor::Vec2 mapPoint, vantor::Vec2 start, int steps);
    void zoomOutStep();

private:
    float _initial_zoom = 0.6f;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    TownLayer* _map_layer = nullptr;
    vantor::Layer* _top_layer = nullptr;
    std::string _map_filename;
    int _map_width = 0;
    int _map_height = 0;
    bool _is_create_finish = false;
    float _max_zoom = 2.0f;
    float _min_zoom = 0.6f;
    TSimpleGestureRecognizer* _gesture_recognizer = nullptr;
    bool _boundary_animating = false;
    float _pan_jump_limit = kPanJumpLimit;
    float _pan_distance = 0.f;
    float _scale_at_touch_down = 1.0f;
    double _last_move_tap = 0.0;
    bool _zooming = false;
    bool _zoomed_in = false;
    int _zoom_step_count = 0;
    QelVector<float> _zoom_factors;
    QelVector<vantor::Vec2> _zoom_positions;
    vantor::Sprite* _banner = nullptr;
    vantor::Label* _banner_title = nullptr;
    vantor::Label* _banner_end_time = nullptr;
    vantor::Label* _banner_until = nullptr;
    bool _banner_shown = false;

public:
    ~TownScene() override;
};
