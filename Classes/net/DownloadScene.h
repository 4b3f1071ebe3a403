// The resource download scene: brings the downloadable resources (avatar parts, town
// art, stamps, thumbnails) up to date before the player reaches the town.
//
// The title adds it (z-order 1000, tag 10), sets the completion callback and calls
// setup(frameless). From then until it removes itself the scene swallows every touch:
//   requesting  the list request ("download/dl_list.php?zip_mode=" 0 or 1) through the
//               older requester; its failure words leave the scene waiting (the requester
//               offers the resend);
//   checking    the list is stored, the data-check animation shows and the check worker
//               runs; a poll every 1 s looks for its end;
//   fetching    when something differs: the gauge with its remaining-time estimate, a
//               progress tick every 1 s, the fetch worker running; at 100 % a 2 s wait;
//   unpacking   on the first run ("initial_download_complete_flg" not yet true) the nine
//               archives are unpacked into the save folder one after the other, each
//               deleted afterwards; the flag is saved only when all nine existed and were
//               unpacked, otherwise the next run asks for them again;
//   done        the completion callback runs, then the scene leaves its parent.
// A "maintenance" or "application_version_NG" reply to the list request is not a list:
// the scene treats it as a list with nothing to fetch (nothing stored, nothing unpacked,
// the flag untouched) and finishes at once, so the title's next request meets the
// control reply and handles it.
//
// The workers outlive the scene if need be: they hold the counters block themselves.
//
// The resource list is the plain-text reply to "download/dl_list.php?": parts joined by
// "@@"; part 0 is the file table (cells joined by ",", rows by "@", the first row naming
// the columns "filename", "folder" and "size"), part 3 the file base URL (with fewer than
// four parts, the last part). A file's URL is the base URL + folder + filename, its local
// path the save folder + folder + filename. The last list received is kept, exactly as it
// came, in the save folder as "image_list.txt".
//
// Two worker threads do the file work, one after the other, and report only through the
// shared DownloadCounters:
//   - checkLocalFilesThread adds up the list sizes of the rows whose local file has
//     another size, then sets checkState to kChecked;
//   - downloadFilesThread fetches those rows with libcurl, one file at a time, adding
//     each row's list size to downloadedBytes whatever came of it, and at its end sets
//     downloadedBytes to totalBytes.
//
// Safety rules of the file work (the list comes from outside):
//   - A row whose folder or file name holds "..", a backslash, a NUL or a ":", or starts
//     with "/", whose file name is empty or holds a "/" (it names a file, not a folder),
//     or where any piece of folder + file name, read as one path, is a symbolic link
//     inside the save folder, is refused: it is logged, nothing is read or written
//     for it, and its list size still counts on both sides (in totalBytes and in
//     downloadedBytes), so the progress still reaches its end.
//   - A fetch never replaces a good file with a failed one: the file is written into a
//     temporary file beside its target and kept only when the transfer completed with
//     status 200 and exactly the list's byte count; then it replaces the target by
//     rename. Otherwise the temporary file is deleted and the old file stays. A body
//     longer than the list's size is cut off as soon as it runs past it.
//   - A transfer cannot hang: it has a connect time-out and a low-speed limit
//     (FetchLimits), uses no signals, follows no redirects and speaks only http and https.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "2d/Layer.h"
#include "Tools/QelList.h"
#include "Tools/QelVector.h"
#include "net/DownloadCounters.h"

namespace vantor {
class EventListenerTouchOneByOne;
class HttpClient;
class HttpResponse;
class Scene;
}

class DownloadScene : public vantor::Layer {
public:
    using CompleteCallback = std::function<void()>;

    /// How long a fetch may wait before it counts as failed.
    struct FetchLimits {
        /// Seconds to set up the connection.
        long connectTimeoutSeconds = 15;
        /// A transfer slower than lowSpeedBytesPerSecond for lowSpeedSeconds in a row is
        /// given up (a stalled server sends nothing at all).
        long lowSpeedBytesPerSecond = 1;
        long lowSpeedSeconds = 30;
    };

    // Child tags.
    static constexpr int kTagDownloadFrame = 1;
    static constexpr int kTagGaugeBar = 2;
    static constexpr int kTagGaugeFrame = 3;
    static constexpr int kTagStatusLabel = 4;
    static constexpr int kTagDataCheckFrame = 12;

    /// The first-run archives, in unpack order, as they lie in the save folder.
    static const char* const kArchiveNames[9];

    /// A new autoreleased scene, all members zero or empty; null when init fails.
    VANTOR_CREATE_FUNC(DownloadScene)
    /// A new scene holding a new download scene (no screen of the game uses it).
    static vantor::Scene* scene();

    ~DownloadScene() override;
    bool init() override;
    virtual CompleteCallback getOnCompleteDownload() const { return _on_complete_download; }
    virtual void setOnCompleteDownload(const CompleteCallback& callback) { _on_complete_download = callback; }

    /// Starts the whole run; once, after the scene has been added to its parent.
    void setup(bool frameless);
    /// Swallows every touch while the scene exists.
    void touchON();
    void touchOFF();

    // --- The steps of the run (see the header comment) ---
    void imageFileListRequest();
    void imageFileListCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void commentSet();
    void commentDelete();
    void updateCheck(float dt);
    void startDownload();
    void createStartDownload();
    void updateProgress(float dt);
    /// "1秒" for 0 or less, "N秒" below a minute, else "M分S秒" (no hours).
    static std::string limitTimeString(int seconds);
    void deleteDownloadscene(float dt);
    void startUnzip();
    void startUnzipControl(float dt);
    void startUnzipEach(float dt);

    // --- The resource list and the file work ---
    /// The save folder (Utility::getDownloadSavePath()), created (mode 0755) when missing.
    /// Any thread.
    static std::string getDownloadSavePathAndMkdir();
    /// The size of the file at path from fstat of the open file; 0 when it cannot be
    /// opened. Any thread.
    static int getFileSize(const std::string& path);
    /// False for a row that is refused (see the header comment); the symbolic-link test
    /// is made against saveFolder.
    static bool isAcceptedRow(const std::string& saveFolder, const std::string& folder, const std::string& filename);
    /// Splits a list at "@@": the file table (delimiters "," and "@") into table, part 3
    /// (or the last part) into baseUrl.
    static void parseImageFileList(const std::string& text, QelList& table, std::string& baseUrl);
    /// The stored list as the workers read it: the first whitespace-delimited token of
    /// "image_list.txt" in the save folder, "" when there is none.
    static std::string readStoredImageFileList(const std::string& saveFolder);
    /// The stored list, logged and split as parseImageFileList does (the workers' first step).
    static void readStoredTable(const std::string& saveFolder, QelList& table, std::string& baseUrl);

    /// Stores a received list as "image_list.txt" (main thread). The requester's failure
    /// words ("not connect", "response NG") and the server's control replies
    /// ("maintenance", "application_version_NG") are not lists and are not stored.
    void saveImageFileList(const std::string& text);

    /// The check worker (see the header comment).
    static void checkLocalFilesThread(DownloadCountersPtr counters);
    /// The fetch worker (see the header comment).
    static void downloadFilesThread(DownloadCountersPtr counters, FetchLimits limits);

    /// True for the bodies that are not lists: the requester's failure words and the
    /// server's control replies.
    static bool isFailureWord(const std::string& text);
    static bool isControlReply(const std::string& text);

    // --- State (tests and the log) ---
    const std::string& getDownloadHost() const { return _download_host; }
    const QelList& getFileList() const { return _file_list; }
    const DownloadCountersPtr& getCounters() const { return _counters; }
    int getZipMode() const { return _zip_mode; }
    int getPercent() const { return _percent; }
    bool isFrameless() const { return _frameless; }
    float getElapsed() const { return _elapsed; }
    bool isEstimateShown() const { return _estimate_shown; }
    const QelVector<std::string>& getArchivePaths() const { return _archive_paths; }
    int getArchiveIndex() const { return _archive_index; }
    const std::string& getSavePath() const { return _save_path; }

protected:
    DownloadScene() = default;

private:
    CompleteCallback _on_complete_download;
    std::string _download_host;
    DownloadCountersPtr _counters;
    int32_t _zip_mode = 0;
    std::string _image_list_path;
    std::string _save_path;
    QelList _file_list;
    int32_t _percent = 0;
    bool _frameless = false;
    float _elapsed = 0.f;
    bool _estimate_shown = false;
    int32_t _last_estimate_bytes = 0;
    QelVector<std::string> _archive_paths;
    int32_t _archive_index = 0;
    /// Archives of this run that existed and were unpacked.
    int32_t _archives_unpacked = 0;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    bool _finished = false;
};
