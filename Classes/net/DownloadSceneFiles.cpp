// The download scene's file work: the stored resource list and the two worker threads.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>

#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "net/DownloadScene.h"

namespace {

const char kImageListName[] = "image_list.txt";

// Tests one cell by its text alone. A NUL counts because c_str() would end there, and the path
// opened would differ from the one tested. ".." is found anywhere, so a name such as "a..b" is
// refused too. Empty text passes: an empty folder cell stands for the save folder itself, and
// isAcceptedRow turns away empty file names.
bool holdsForbiddenText(const std::string& text) {
    return text.find("..") != std::string::npos || text.find('\\') != std::string::npos ||
           text.find('\0') != std::string::npos || text.find(':') != std::string::npos ||
           (!text.empty() && text[0] == '/');
}

// lstat looks at the link itself where stat would follow it, so a link whose target is missing
// still counts as existing. exists lets the caller tell an ordinary entry from nothing at all,
// since both return false.
bool isSymbolicLink(const std::string& path, bool& exists) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        exists = false;
        return false;
    }
    exists = true;
    return S_ISLNK(info.st_mode);
}

// The list's size cells: unsigned for comparing and for the totals, signed for the
// downloaded bytes, as the two counters have always been kept.
uint32_t listSize(const std::string& cell) { return fromString<uint32_t>(cell); }
int32_t listSizeSigned(const std::string& cell) { return fromString<int>(cell); }

// The global set-up of libcurl belongs before its other calls and is not thread-safe in every
// build. call_once runs it a single time, however many fetch workers the process starts.
void ensureCurlReady() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where a fetched body goes: the temporary file, never more than the list's size.
struct BodySink {
    FILE* file = nullptr;
    uint64_t written = 0;
    uint64_t limit = 0;
    bool failed = false;
};

// libcurl calls this for each block it receives and ends the transfer when the returned count
// differs from the block's size. With limit 100 and 90 bytes written, a block of 20 would give
// 110: none of it is written, 0 is returned, and failed makes fetchInto drop the file.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t bytes = size * count;
    if (sink->written + bytes > sink->limit) {
        // More than the list promised: this is not the file, stop the transfer here.
        sink->failed = true;
        return 0;
    }
    const size_t put = std::fwrite(data, 1, bytes, sink->file);
    sink->written += put;
    if (put != bytes) sink->failed = true;
    return put;
}

// Fetches url into the file at target, which it replaces only after a complete transfer
// of exactly expected bytes with status 200. Returns the status code (0 when none came).
long fetchInto(const std::string& url, const std::string& target, uint32_t expected,
               const DownloadScene::FetchLimits& limits) {
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and swaps the file in one step.
    std::string temporary = target + ".dl-XXXXXX";
    // mkstemp writes the unique ending into the string itself, hence the pointer to its buffer. It
    // creates the file readable by its owner only; fchmod then widens that to 0644.
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0) {
        QelConsoleUtil::Log("file cannot open");
        return 0;
    }
    ::fchmod(fd, 0644);
    // From here on the stream owns fd, and fclose closes both. Only a failed fdopen leaves fd to
    // be closed by hand.
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temporary.c_str());
        QelConsoleUtil::Log("file cannot open");
        return 0;
    }

    BodySink sink;
    sink.file = file;
    sink.limit = expected;
    long status = 0;
    // Keeps this value when curl_easy_init gives no handle, so the untouched temporary file is not
    // taken for a result.
    CURLcode result = CURLE_FAILED_INIT;
    if (CURL* curl = curl_easy_init()) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        // The transfer runs on a worker thread, while a signal raised for a name look-up time-out
        // would concern the whole process.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
        // The base URL is taken from the list, so other schemes, file for example, are shut out
        // here.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        result = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
    }

    // The count must match exactly: writeBody stops a longer body, but a shorter one, say 90 of
    // 100 bytes, shows only here. A redirect is not followed, so its 3xx status fails the test as
    // well.
    bool good = result == CURLE_OK && status == 200 && !sink.failed && sink.written == expected;
    // written counts bytes handed to the stdio buffer, and a full disk may show only at flush,
    // sync or close. All three therefore come before the rename, and a failure in one of them
    // keeps the old file.
    if (std::fflush(file) != 0 || ::fsync(fileno(file)) != 0) good = false;
    if (std::fclose(file) != 0) good = false;
    if (good && ::rename(temporary.c_str(), target.c_str()) != 0) good = false;
    if (!good) {
        ::unlink(temporary.c_str());
        QelConsoleUtil::Log("download failed, the old file stays. url=%s result=%d bytes=%llu of %u", url.c_str(),
                            static_cast<int>(result), static_cast<unsigned long long>(sink.written), expected);
    }
    // The status is returned even when the file was dropped, so 200 does not mean that the target
    // was replaced.
    return status;
}

// Makes every folder of folder (a relative path ending in "/") under the save folder.
void makeFolders(const std::string& saveFolder, const std::string& folder) {
    const QelVector<std::string> pieces = split(folder, "/");
    std::string path = saveFolder;
    // Stops before the last piece, the text after the final "/". For "a/b" only "a" is made,
    // because "b" is then the beginning of the file name.
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        path += pieces.at(i);
        if (::access(path.c_str(), F_OK) != 0) {
            ::mkdir(path.c_str(), 0755);
            QelConsoleUtil::Log("####mkdir(%s)---(getImageFiles)", path.c_str());
        }
        path += "/";
    }
}

} // namespace

std::string DownloadScene::getDownloadSavePathAndMkdir() {
    const std::string path = Utility::getDownloadSavePath();
    QelConsoleUtil::Log("save_path:%s", path.c_str());
    if (::access(path.c_str(), F_OK) != 0) {
        ::mkdir(path.c_str(), 0755);
        QelConsoleUtil::Log("####mkdir(%s)---(getLocalSavePath)", path.c_str());
    }
    return path;
}

// An unreadable file gives 0 like a missing one, so a row with a non-zero list size is fetched
// again. Beyond 2 GiB the int turns negative; both workers cast it back to uint32_t before
// comparing, which restores the value.
int DownloadScene::getFileSize(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    struct stat info;
    int size = 0;
    if (::fstat(fd, &info) == 0) size = static_cast<int>(info.st_size);
    ::close(fd);
    return size;
}

bool DownloadScene::isAcceptedRow(const std::string& saveFolder, const std::string& folder,
                                  const std::string& filename) {
    if (filename.empty() || filename.find('/') != std::string::npos || holdsForbiddenText(folder) ||
        holdsForbiddenText(filename)) {
        return false;
    }
    // Lexically the path stays inside; a link on the way could still lead out of it. The
    // pieces are those of the joined path: a folder cell without its closing "/" runs into
    // the file name, so the folder's own pieces are not the ones the fetch writes through.
    const QelVector<std::string> pieces = split(folder + filename, "/");
    // saveFolder must end in "/", as the first piece is joined straight onto it. For "a/b.png" the
    // loop looks at "a" and then at "a/b.png", so the file itself must not be a link either.
    std::string path = saveFolder;
    for (int i = 0; i < pieces.size(); ++i) {
        path += pieces.at(i);
        bool exists = false;
        if (isSymbolicLink(path, exists)) return false;
        if (!exists) return true;  // nothing below a missing folder exists either
        path += "/";
    }
    return true;
}

bool DownloadScene::isFailureWord(const std::string& text) { return text == "not connect" || text == "response NG"; }

bool DownloadScene::isControlReply(const std::string& text) {
    return text == "maintenance" || text == "application_version_NG";
}

void DownloadScene::parseImageFileList(const std::string& text, QelList& table, std::string& baseUrl) {
    const QelVector<std::string> parts = split(text, "@@");
    table.setDelimiter(",", "@");
    table.import_tsv(parts.at(0));
    baseUrl = parts.at(3);
}

// Takes the folder as an argument and touches no member, so a worker can call it without the
// scene. A file that cannot be opened leaves the token empty, with no error reported.
std::string DownloadScene::readStoredImageFileList(const std::string& saveFolder) {
    std::ifstream in(saveFolder + kImageListName);
    std::string token;
    in >> token;
    return token;
}

// The members filled here serve the main thread; the workers read the stored file instead, so this
// must have returned before either of them starts. A refused text leaves both the members and the
// previously stored list as they were.
void DownloadScene::saveImageFileList(const std::string& text) {
    if (isFailureWord(text)) return;
    if (isControlReply(text)) {
        QelConsoleUtil::Log("not a resource list, not stored: %s", text.c_str());
        return;
    }
    _file_list = QelList();
    parseImageFileList(text, _file_list, _download_host);
    QelConsoleUtil::Log("image_list size=%d", _file_list.size());
    QelConsoleUtil::Log("download_host=%s", _download_host.c_str());

    if (_save_path.empty()) _save_path = getDownloadSavePathAndMkdir();
    _image_list_path = _save_path + kImageListName;
    QelConsoleUtil::Log("image_list_filename=%s", _image_list_path.c_str());
    FILE* file = std::fopen(_image_list_path.c_str(), "w");
    if (!file) {
        QelConsoleUtil::Log("file cannot open");
        return;
    }
    // The raw text is written, not the parsed table, so the workers can split it again by the same
    // rules.
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// The stored resource list of saveFolder, as the last list reply left it.
void DownloadScene::readStoredTable(const std::string& saveFolder, QelList& table, std::string& baseUrl) {
    const std::string text = readStoredImageFileList(saveFolder);
    QelConsoleUtil::Log("tsv=%s", text.c_str());
    parseImageFileList(text, table, baseUrl);
}

// Only rows that need work count towards the total. With rows of 100 (local size matches), 200
// (file missing) and 50 (refused), it adds 250 to totalBytes.
void DownloadScene::checkLocalFilesThread(DownloadCountersPtr counters) {
    const std::string saveFolder = getDownloadSavePathAndMkdir();
    QelList table;
    std::string baseUrl;
    readStoredTable(saveFolder, table, baseUrl);

    for (int i = 0; i < table.size(); ++i) {
        const std::string filename = table.getValue(i, "filename");
        const std::string folder = table.getValue(i, "folder");
        const uint32_t size = listSize(table.getValue(i, "size"));
        if (!isAcceptedRow(saveFolder, folder, filename)) {
            QelConsoleUtil::Log("####refused_row folder:%s filename:%s", folder.c_str(), filename.c_str());
            counters->totalBytes.fetch_add(static_cast<int32_t>(size));
            continue;
        }
        const int local = getFileSize(saveFolder + folder + filename);
        if (static_cast<uint32_t>(local) != size) {
            QelConsoleUtil::Log("####no_mach_filename:%s local:%ld sever:%ld", filename.c_str(), static_cast<long>(local),
                                static_cast<long>(size));
            counters->totalBytes.fetch_add(static_cast<int32_t>(size));
        }
    }
    // Set last, after every row has been added, so whoever sees kChecked finds the finished total.
    counters->checkState.store(DownloadCounters::kChecked);
}

// Must run after the check worker has ended, since the closing step reads totalBytes. It judges
// each row anew by the same tests, so its sum follows the check's: for rows of 100 (matching), 200
// (missing) and 50 (refused) it adds 200 and 50.
void DownloadScene::downloadFilesThread(DownloadCountersPtr counters, FetchLimits limits) {
    ensureCurlReady();
    const std::string saveFolder = getDownloadSavePathAndMkdir();
    QelList table;
    std::string baseUrl;
    readStoredTable(saveFolder, table, baseUrl);

    for (int i = 0; i < table.size(); ++i) {
        QelList::Row row = table[i];
        const std::string filename = row["filename"];
        const std::string folder = row["folder"];
        const std::string sizeCell = row["size"];
        const uint32_t size = listSize(sizeCell);
        if (!isAcceptedRow(saveFolder, folder, filename)) {
            QelConsoleUtil::Log("####refused_row folder:%s filename:%s", folder.c_str(), filename.c_str());
            counters->downloadedBytes.fetch_add(listSizeSigned(sizeCell));
            continue;
        }
        const std::string localPath = saveFolder + folder + filename;
        // Nothing is added for a matching file, because the check left it out of totalBytes.
        if (static_cast<uint32_t>(getFileSize(localPath)) == size) {
            QelConsoleUtil::Log("download passed");
            continue;
        }
        makeFolders(saveFolder, folder);
        const std::string url = baseUrl + folder + filename;
        QelConsoleUtil::Log("download start. url=%s", url.c_str());
        const long status = fetchInto(url, localPath, size, limits);
        QelConsoleUtil::Log("status_code: %d", static_cast<int>(status));
        // Counted after a failed fetch too, so the gauge moves on. The old file stays, still of
        // another size, and a later check against the same list finds the row again.
        counters->downloadedBytes.fetch_add(listSizeSigned(sizeCell));
    }
    // The running sum can miss the total, for instance when a file changed between the two
    // workers. Setting it equal lets the progress reach its end regardless.
    counters->downloadedBytes.store(counters->totalBytes.load());
}
