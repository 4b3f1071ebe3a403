// The game's entry for saving a picture into the gallery: hands everything unchanged to
// SaveGallery_android::saveImageIntoGallery.
#pragma once

#include <functional>
#include <string>

class SaveImageIntoCamerarollOrGallery {
public:
    static void saveImage(std::string path, std::function<void()> onSuccess, std::function<void()> onFailed,
                          const void* owner = nullptr);

private:
    SaveImageIntoCamerarollOrGallery() = delete;
};
