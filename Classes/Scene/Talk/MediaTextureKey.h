// The keys under which fetched media live in the engine's texture cache and sprite-frame
// cache. The media fetchers of TalkScene write them; every screen that shows such media
// may look them up. Links go into their keys as they stand (not encoded), so a chat
// message and a thread comment with the same link use two keys ("url_" and "url2_").
#pragma once

#include <string>

#include "Tools/Helpers.h"

struct MediaTextureKey {
    /// The avatar thumbnail of a user.
    static std::string avatar(int userMasterId) { return "avatar_" + toString(userMasterId) + ".png"; }
    /// An uploaded picture.
    static std::string uploadImage(const std::string& uploadImageReferenceId) {
        return "upload_image_reference_" + uploadImageReferenceId + ".png";
    }
    /// The still image of an uploaded movie.
    static std::string uploadMovieImage(const std::string& uploadImageReferenceId) {
        return "upload_movie_image_reference_" + uploadImageReferenceId + ".png";
    }
    /// The preview image of a link in a chat message.
    static std::string urlImage(const std::string& link) { return "url_" + link + ".png"; }
    /// The preview image of a link in a thread comment.
    static std::string urlImageForComment(const std::string& link) { return "url2_" + link + ".png"; }
};
