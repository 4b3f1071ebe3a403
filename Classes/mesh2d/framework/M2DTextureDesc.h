// The base of the descriptors a texture load hands back: deleting one gives its texture
// back to whatever holds it (the game's texture cache).
#pragma once

namespace mesh2d {
namespace framework {

class M2DTextureDesc {
public:
    virtual ~M2DTextureDesc() {}
};

}  // namespace framework
}  // namespace mesh2d
