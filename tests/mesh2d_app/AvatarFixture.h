// Small fixtures of the avatar suites: an avatar model set for the common folder
// written with the model writer, pictures made from a pixel function, and the
// environment every avatar suite starts from (a writable folder, the search path of the
// downloads, the director on a 720 x 1280 frame, the runtime with the game's platform
// manager).
//
// The model set: four facing settings (facing + ".512.model.json") over one 512 x 512
// canvas model with a single full-canvas mesh on texture 0 (the composed texture of the
// facing's side: "forward1.512/texture_00.png" for forward1 and forward2, "back1.512/..."
// for the backs), the motion groups "pause", "run" and "joy" (one motion each, with their
// fade times) and "pose.json" with one parts group.
#pragma once

#include <functional>
#include <string>

#include "renderer/PixelImage.h"

namespace avatar_fixture {

struct ModelSetOptions {
    /// Each facing names a model file of its own, "model_" + facing + ".moc", and motion
    /// files of its own, group + "_" + facing + ".mtn" (so one facing's file can be taken
    /// away).
    bool filesPerFacing = false;
};

/// Writes the set into dir (made when missing). False when a file cannot be written.
bool writeAvatarModelSet(const std::string& dir, const ModelSetOptions& options = {});

/// Writes a width x height PNG with alpha (straight), fn(x, y) giving each pixel, y from
/// the top row; missing folders are made.
bool writePng(const std::string& path, int width, int height,
              const std::function<vantor::PixelImage::Pixel(int x, int y)>& fn);
/// A picture of one colour.
bool writeSolidPng(const std::string& path, int width, int height, vantor::PixelImage::Pixel colour);

/// The environment of an avatar suite (see the header comment); the destructor undoes it.
class AvatarEnvironment {
public:
    AvatarEnvironment();
    ~AvatarEnvironment();
    AvatarEnvironment(const AvatarEnvironment&) = delete;
    AvatarEnvironment& operator=(const AvatarEnvironment&) = delete;

    /// The writable folder, ending in "/".
    const std::string& writable() const { return root; }
    /// writable + "Resources/Mesh2D/common/".
    std::string commonFolder() const { return root + "Resources/Mesh2D/common/"; }
    /// writable + "Resources/download/Avatar/" + view + "/".
    std::string pictureFolder(const std::string& view) const { return root + "Resources/download/Avatar/" + view + "/"; }

private:
    std::string root;
};

}  // namespace avatar_fixture
