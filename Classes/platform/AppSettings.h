// The settings given to the game at start-up rather than built into it: the server base
// URL, the production server's base URL (what Utility::isTest compares with), the
// request-checksum key of QelCrypto and the address of the game's web site (the link that
// a shared town capture carries).
//
// Each one is the host's option when the host set it (set...), else the environment
// variable named below, else empty. A base URL that is not empty is kept ending in "/",
// as every request URL is the base URL followed by a relative path.
#pragma once

#include <string>

class AppSettings {
public:
    static constexpr const char* kServerUrlVariable = "QUILLMOOR_SERVER_URL";
    static constexpr const char* kProductionServerUrlVariable = "QUILLMOOR_PRODUCTION_SERVER_URL";
    static constexpr const char* kChecksumKeyVariable = "QUILLMOOR_CHECKSUM_KEY";
    static constexpr const char* kWebSiteUrlVariable = "QUILLMOOR_WEB_SITE_URL";

    static void setServerUrl(const std::string& url);
    static std::string getServerUrl();

    static void setProductionServerUrl(const std::string& url);
    static std::string getProductionServerUrl();

    static void setChecksumKey(const std::string& key);
    static std::string getChecksumKey();

    /// The web site's address as given (no "/" is added: it is shared as it is).
    static void setWebSiteUrl(const std::string& url);
    static std::string getWebSiteUrl();

    /// Forgets the host's options (tests); the environment still counts.
    static void reset();

private:
    AppSettings() = delete;
};
