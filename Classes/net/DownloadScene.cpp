// The download scene's run: the list request, the data-check popup, the gauge, the
// first-run archives and the completion. The file work is in DownloadSceneFiles.cpp.
#include "net/DownloadScene.h"

#include <unistd.h>

#include <climits>
#include <thread>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "ss/SS5Player.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "platform/AppHomeManager.h"

namespace {

// Saved as true only once every archive has been unpacked; until then setup asks for the archives
// again.
const char kCompleteFlag[] = "initial_download_complete_flg";
const char kPopupFrame[] = "init/Common/popup_620_300.png";

// The text of the status label while no estimate has been made.
const char kMeasuring[] = "ダウンロード時間の目安　計測中";
const char kEstimate[] = "ダウンロード時間の目安　あと";

vantor::Label* blackLabel(const std::string& text, float size) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", size);
    label->setTextColor(vantor::Color4B::BLACK);
    return label;
}

// An animation player of the shared store, looping without end from frame 0.
ss::Player* loopingPlayer(const char* ssbpPath, const char* dataName, const char* animation) {
    // The data has to be in the store before setData can find it by name.
    ss::ResourceManager::getInstance()->addData(ssbpPath);
    ss::Player* player = ss::Player::create();
    player->setData(dataName);
    player->play(animation, 0, 0);
    return player;
}

} // namespace

// The files of a first run, looked for directly under the save path. The completion flag depends
// on all of them, so a name that never arrives keeps each later run in archive mode.
const char* const DownloadScene::kArchiveNames[9] = {
    "other.zip",           "avatar_forward_clothes.zip", "avatar_forward_other.zip",
    "avatar_back_clothes.zip", "avatar_back_other.zip",  "avatar_thumbnail.zip",
    "stamp.zip",           "town1.zip",                  "town2.zip",
};

// Only builds the scene. Nothing is requested or shown until setup is called on the layer.
vantor::Scene* DownloadScene::scene() {
    vantor::Scene* scene = vantor::Scene::create();
    if (DownloadScene* layer = DownloadScene::create()) scene->addChild(layer);
    return scene;
}

DownloadScene::~DownloadScene() = default;

bool DownloadScene::init() {
    if (!vantor::Layer::init()) return false;
    // Created here so that setup and both workers can rely on the block being there.
    _counters = std::make_shared<DownloadCounters>();
    return true;
}

void DownloadScene::setup(bool frameless) {
    _frameless = frameless;
    touchON();
    _save_path = getDownloadSavePathAndMkdir();
    QelConsoleUtil::Log("save_path=%s(Downloadscene::init)", _save_path.c_str());
    _elapsed = 0.f;
    _counters->downloadedBytes.store(0);
    _counters->totalBytes.store(0);
    // The mode must be settled before imageFileListRequest, which puts it into the URL. Mode 1
    // also makes deleteDownloadscene unpack the archives before it finishes.
    _zip_mode = 0;

    const bool complete = SaveData::loadBool(kCompleteFlag);
    QelConsoleUtil::Log("initial_download_complete_flg=%d", complete ? 1 : 0);
    if (!complete) {
        _zip_mode = 1;
        for (const char* name : kArchiveNames) _archive_paths.insert(_save_path + name);
    }
    imageFileListRequest();
}

void DownloadScene::touchON() {
    if (_touch_listener) return;
    _touch_listener = vantor::EventListenerTouchOneByOne::create();
    // Claiming and swallowing each touch keeps it from reaching nodes below while the download
    // runs.
    _touch_listener->setSwallowTouches(true);
    _touch_listener->onTouchBegan = [](vantor::Touch*, vantor::Event*) { return true; };
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touch_listener, this);
}

void DownloadScene::touchOFF() {
    if (!_touch_listener) return;
    vantor::Director::getInstance()->getEventDispatcher()->removeEventListener(_touch_listener);
    // Clearing the pointer lets touchON register a new listener later.
    _touch_listener = nullptr;
}

void DownloadScene::imageFileListRequest() {
    const std::string url =
        HostManager::getInstance()->getHostName() + "download/dl_list.php?" + "zip_mode=" + toString(_zip_mode);
    QelConsoleUtil::Log("url=%s", url.c_str());
    HttpConnect::sendHttpRequest(this, url, &DownloadScene::imageFileListCallback);
}

void DownloadScene::imageFileListCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string text = HttpConnect::getHttpResponse(client, response);
    if (isFailureWord(text)) return;
    if (isControlReply(text)) {
        // Not a list: nothing to store, check, fetch or unpack. The title's next request
        // meets the same reply and handles it.
        QelConsoleUtil::Log("response:%s (not a resource list)", text.c_str());
        // With mode 1 still set, deleteDownloadscene would start unpacking instead of ending the
        // scene.
        _zip_mode = 0;
        deleteDownloadscene(0);
        return;
    }
    QelConsoleUtil::Log("response:%s", text.c_str());
    // The list is saved before the check starts, because the worker compares the local files with
    // it.
    saveImageFileList(text);
    commentSet();
    // This has to come before the thread starts. Stored later, it could overwrite the worker's
    // kChecked, and updateCheck would wait for good.
    _counters->checkState.store(DownloadCounters::kChecking);
    schedule(VANTOR_SCHEDULE_SELECTOR(DownloadScene::updateCheck), 1.0f);
    // The detached worker gets its own copy of the shared pointer and no pointer to the scene, so
    // the scene may be destroyed while it runs.
    std::thread(&DownloadScene::checkLocalFilesThread, _counters).detach();
}

void DownloadScene::commentSet() {
    vantor::Sprite* frame = vantor::Sprite::create(kPopupFrame);
    // An empty sprite stands in for a missing image, since the animation needs a parent that
    // commentDelete can find by tag.
    if (!frame) frame = vantor::Sprite::create();
    frame->setPosition(360, 246);
    addChild(frame, 1, kTagDataCheckFrame);
    ss::Player* player = loopingPlayer("init/Loading/data_check.ssbp", "data_check", "data_check/anime_1");
    const vantor::Size size = frame->getContentSize();
    player->setPosition(size.width / 2, size.height / 2);
    frame->addChild(player);
    // The frame is made transparent rather than left out, because the animation is its child.
    if (_frameless) frame->setOpacity(0);
}

void DownloadScene::commentDelete() { removeChildByTag(kTagDataCheckFrame); }

void DownloadScene::updateCheck(float) {
    // Polled once a second on the scene's thread, so the node changes that follow do not happen on
    // the worker.
    if (_counters->checkState.load() != DownloadCounters::kChecked) return;
    _counters->checkState.store(DownloadCounters::kFetchStarted);
    startDownload();
}

void DownloadScene::startDownload() {
    unschedule(VANTOR_SCHEDULE_SELECTOR(DownloadScene::updateCheck));
    commentDelete();
    // No file differs from the list, so there is nothing to fetch. In mode 1 the archives left
    // from an earlier run are still unpacked, without the gauge or status label having been
    // created.
    if (_counters->totalBytes.load() < 1) {
        deleteDownloadscene(0);
        return;
    }
    createStartDownload();
    schedule(VANTOR_SCHEDULE_SELECTOR(DownloadScene::updateProgress), 1.0f);
    std::thread(&DownloadScene::downloadFilesThread, _counters, FetchLimits()).detach();
}

void DownloadScene::createStartDownload() {
    if (!_frameless) {
        if (vantor::Sprite* frame = vantor::Sprite::create(kPopupFrame)) {
            frame->setPosition(360, 246);
            addChild(frame, 1, kTagDownloadFrame);
        }
    }
    vantor::Sprite* bar = vantor::Sprite::create("init/Title/gauge_green.png");
    if (!bar) bar = vantor::Sprite::create();
    // Anchored at its left edge, the bar grows to the right as updateProgress raises its x scale
    // from 0 to 1.
    bar->setAnchorPoint(vantor::Vec2(0, 0.5f));
    bar->setPosition(142, 299);
    bar->setScaleX(0.f);
    addChild(bar, 2, kTagGaugeBar);
    if (vantor::Sprite* gaugeFrame = vantor::Sprite::create("init/Title/gauge_fr.png")) {
        gaugeFrame->setPosition(360, 299);
        addChild(gaugeFrame, 3, kTagGaugeFrame);
    }
    ss::Player* player = loopingPlayer("init/Loading/download.ssbp", "download", "download/anime_1");
    player->setPosition(360, 349);
    addChild(player, 4);

    // Starts empty; the first tick of updateProgress fills in the text.
    vantor::Label* status = blackLabel("", 22);
    status->setVerticalAlignment(vantor::TextVAlignment::Center);
    status->setPosition(360, 254);
    addChild(status, 5, kTagStatusLabel);

    vantor::Label* first = blackLabel("※通信環境の良いところで通信を行ってください。", 16);
    first->setAnchorPoint(vantor::Vec2(0, 1));
    first->setPosition(140, 209);
    addChild(first, 5);

    vantor::Label* second = blackLabel(
        "※端末のデータ容量に空きがない場合ダウンロードが\n　強制終了する場合があります。\n"
        "　空き容量は「設定 → ストレージ」から確認できます。",
        16);
    second->setHorizontalAlignment(vantor::TextHAlignment::Left);
    second->setAnchorPoint(vantor::Vec2(0, 1));
    second->setPosition(140, 189);
    addChild(second, 5);
}

void DownloadScene::updateProgress(float dt) {
    _elapsed += dt;
    const int32_t downloaded = _counters->downloadedBytes.load();
    const int32_t total = _counters->totalBytes.load();
    // The fetch worker sets both counters equal when it ends, so this branch marks the end of the
    // fetch as well as a full count.
    if (downloaded >= total) {
        _percent = 100;
    } else {
        // Multiplying as double avoids overflowing 32 bits, which would happen above about 21
        // million bytes. The cast cuts off the fraction: 999 of 1000 bytes gives 99, so 100 is
        // reached only through the branch above.
        const double share = static_cast<double>(downloaded) * 100.0 / static_cast<double>(total);
        _percent = share < 0 ? 0 : static_cast<int32_t>(share);
    }
    QelConsoleUtil::Log("####now=%d,max=%d,percent:%d", downloaded, total, _percent);

    auto* status = dynamic_cast<vantor::Label*>(getChildByTag(kTagStatusLabel));
    // No estimate is made in the first ten seconds or while no new bytes have arrived; during a
    // stall the label keeps its last estimate.
    if (_elapsed > 10.0f && downloaded > _last_estimate_bytes) {
        _estimate_shown = true;
        // Assumes the average speed so far continues. After 12 seconds with 30 of 120 million
        // bytes, 12 / 30 * 90 leaves 36 seconds.
        const double remaining = static_cast<double>(_elapsed) / static_cast<double>(downloaded) *
                                 static_cast<double>(total - downloaded);
        // A slow start of a large download can estimate beyond what an int holds.
        const int seconds = remaining >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(remaining);
        if (status) status->setString(kEstimate + limitTimeString(seconds));
        _last_estimate_bytes = downloaded;
    } else if (!_estimate_shown) {
        if (status) status->setString(kMeasuring);
    }

    if (vantor::Node* bar = getChildByTag(kTagGaugeBar)) bar->setScaleX(static_cast<float>(_percent) / 100.f);

    if (_percent == 100) {
        // Stopping the ticks makes this branch run once, and the full gauge stays visible for two
        // seconds before the scene moves on.
        unschedule(VANTOR_SCHEDULE_SELECTOR(DownloadScene::updateProgress));
        scheduleOnce(VANTOR_SCHEDULE_SELECTOR(DownloadScene::deleteDownloadscene), 2.0f);
    }
}

std::string DownloadScene::limitTimeString(int seconds) {
    // An estimate of zero or less is shown as one second. Otherwise 59 gives "59秒", 60 gives
    // "1分0秒" and 125 gives "2分5秒".
    if (seconds <= 0) return "1秒";
    if (seconds < 60) return toString(seconds) + "秒";
    return toString(seconds / 60) + "分" + toString(seconds % 60) + "秒";
}

// Can be passed twice in a first run: in mode 1 it hands over to the unpacking, which sets the
// mode to 0 and calls it again to finish.
void DownloadScene::deleteDownloadscene(float) {
    if (_zip_mode == 1) {
        startUnzip();
        return;
    }
    if (_finished) return;
    // Set before the callback, so a call made from inside it returns early and completion is
    // reported once.
    _finished = true;
    // The callback may take the title's flow anywhere, its parent's removal included.
    vantor::RefPtr<DownloadScene> hold(this);
    if (_on_complete_download) _on_complete_download();
    removeFromParentAndCleanup(true);
}

void DownloadScene::startUnzip() {
    QelConsoleUtil::Log("startUnzip()");
    startUnzipControl(0);
}

// Alternates with startUnzipEach through the scheduler, one archive per round, so the loop can
// draw between archives. The label may be absent when nothing had to be fetched. The first of nine
// archives shows as (1/9).
void DownloadScene::startUnzipControl(float) {
    if (auto* status = dynamic_cast<vantor::Label*>(getChildByTag(kTagStatusLabel))) {
        status->setString("データを展開中です(" + toString(_archive_index + 1) + "/" + toString(_archive_paths.size()) +
                          ")");
    }
    // Lets a frame with the new text be drawn before the unzip blocks the loop.
    scheduleOnce(VANTOR_SCHEDULE_SELECTOR(DownloadScene::startUnzipEach), 0.1f);
}

void DownloadScene::startUnzipEach(float) {
    const std::string archive = _archive_paths.at(_archive_index);
    const int size = getFileSize(archive);
    QelConsoleUtil::Log("zip_filename=%s, file_size=%ld", archive.c_str(), static_cast<long>(size));
    // A missing or broken archive is logged and left out of the count, but the run goes on with
    // the next one.
    if (::access(archive.c_str(), F_OK) != 0) {
        QelConsoleUtil::Log("zip file is missing, not unpacked: %s", archive.c_str());
    } else if (AppHomeManager::unzip(_save_path, archive)) {
        ++_archives_unpacked;
    } else {
        QelConsoleUtil::Log("unzip failed: %s", archive.c_str());
    }
    // A broken archive goes too: the next run fetches it again.
    is_file_delete(archive.c_str());
    ++_archive_index;

    if (_archive_index >= _archive_paths.size()) {
        // With 8 of 9 unpacked the flag stays unset, yet the scene still completes normally.
        if (_archives_unpacked == _archive_paths.size()) {
            SaveData::saveBool(kCompleteFlag, true);
        } else {
            QelConsoleUtil::Log("%d of %d archives unpacked; the next run tries again", _archives_unpacked,
                                _archive_paths.size());
        }
        // Must be cleared before the call below; otherwise deleteDownloadscene would start
        // unpacking again with an index past the last archive.
        _zip_mode = 0;
        deleteDownloadscene(0);
        return;
    }
    scheduleOnce(VANTOR_SCHEDULE_SELECTOR(DownloadScene::startUnzipControl), 0.1f);
}
