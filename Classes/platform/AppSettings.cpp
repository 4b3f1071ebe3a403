/*
 * Keeps four start-up values in one mutex-guarded struct and resolves each of them at the moment
 * it is read. A setter stores the text as given; a getter takes the lock, picks the stored option
 * or the environment variable, and returns a copy. The two server URLs also pass through withSlash
 * on the way out, so an added slash is never stored.
 */
#include "platform/AppSettings.h"

#include <cstdlib>
#include <mutex>
#include <optional>

namespace {

struct Options {
    std::mutex mutex;
    std::optional<std::string> serverUrl;
    std::optional<std::string> productionServerUrl;
    std::optional<std::string> checksumKey;
    std::optional<std::string> webSiteUrl;
};

// Built on first use, so a setter may run during another file's static initialisation.
Options& options() {
    static Options o;
    return o;
}

// getenv gives null for an unset variable, which must not reach the std::string constructor.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// "a/b" becomes "a/b/" and "a/b/" stays as it is; an empty text stays empty, so an unset URL does
// not turn into "/".
std::string withSlash(std::string url) {
    if (!url.empty() && url.back() != '/') url += '/';
    return url;
}

// Presence decides, not content: an option set to "" still hides the environment variable until
// reset().
std::string read(const std::optional<std::string>& option, const char* variable) {
    return option ? *option : environment(variable);
}

} // namespace

void AppSettings::setServerUrl(const std::string& url) {
    std::lock_guard<std::mutex> lock(options().mutex);
    options().serverUrl = url;
}

std::string AppSettings::getServerUrl() {
    std::lock_guard<std::mutex> lock(options().mutex);
    return withSlash(read(options().serverUrl, kServerUrlVariable));
}

void AppSettings::setProductionServerUrl(const std::string& url) {
    std::lock_guard<std::mutex> lock(options().mutex);
    options().productionServerUrl = url;
}

std::string AppSettings::getProductionServerUrl() {
    std::lock_guard<std::mutex> lock(options().mutex);
    return withSlash(read(options().productionServerUrl, kProductionServerUrlVariable));
}

void AppSettings::setChecksumKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(options().mutex);
    options().checksumKey = key;
}

std::string AppSettings::getChecksumKey() {
    std::lock_guard<std::mutex> lock(options().mutex);
    return read(options().checksumKey, kChecksumKeyVariable);
}

void AppSettings::setWebSiteUrl(const std::string& url) {
    std::lock_guard<std::mutex> lock(options().mutex);
    options().webSiteUrl = url;
}

std::string AppSettings::getWebSiteUrl() {
    std::lock_guard<std::mutex> lock(options().mutex);
    return read(options().webSiteUrl, kWebSiteUrlVariable);
}

void AppSettings::reset() {
    std::lock_guard<std::mutex> lock(options().mutex);
    options().serverUrl.reset();
    options().productionServerUrl.reset();
    options().checksumKey.reset();
    options().webSiteUrl.reset();
}
