// The resource download scene: brings the downloadable resources (avatar parts, town
// art, stamps, thumbnails) up to date before the player reaches the town.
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
//     with "/", whose file name is empty, or whose path would run through a symbolic
//     link inside the save folder, is refused: it is logged, nothing is read or written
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
#include <string>

#include "2d/Layer.h"
#include "Tools/QelList.h"
#include "net/DownloadCounters.h"

class DownloadScene : public vantor::Layer {
public:
    /// How long a fetch may wait before it counts as failed.
    struct FetchLimits {
        /// Seconds to set up the connection.
        long connectTimeoutSeconds = 15;
        /// A transfer slower than lowSpeedBytesPerSecond for lowSpeedSeconds in a row is
        /// given up (a stalled server sends nothing at all).
        long lowSpeedBytesPerSecond = 1;
        long lowSpeedSeconds = 30;
    };

    VANTOR_CREATE_FUNC(DownloadScene)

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

    // --- What the last stored list held (logged only) ---
    const std::string& getDownloadHost() const { return _download_host; }
    const QelList& getFileList() const { return _file_list; }

protected:
    DownloadScene() = default;

    std::string _download_host;
    std::string _image_list_path;
    std::string _save_path;
    QelList _file_list;
};
