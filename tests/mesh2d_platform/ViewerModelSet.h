// A model set for the model viewer, written with the fixture writer, laid out as the
// viewer reads it from the writable path's Resources/Mesh2D/:
//   100/forward1.512.model.json   the first model, naming its files from its own folder
//   100/model.moc, tex.png, ...   one model with a head mesh (canvas 400x400, the head from
//                                 (100, 50) to (300, 250)), an 8x8 white texture, an idle
//                                 loop, a tap motion with a sound, a pose, an expression
//                                 "smile" and physics
//   forward1, forward2, back1, back2 .512.model.json
//                                 the facings a walking model is loaded again from, naming
//                                 the same files as "100/..."
// The viewer's suites, the host's viewer mode tests and the mesh2d_write_model_set tool
// (for trying the viewer by hand) all use it.
#pragma once

#include <string>

namespace mesh2d {
namespace fixture {

/// The first model's folder inside the set.
constexpr const char* kFirstModelFolder = "100/";

/// Writes the set into dir, which stands for Resources/Mesh2D/ (made with its parents when
/// missing). False, with nothing guaranteed about what was written, when a file cannot be
/// written.
bool writeViewerModelSet(const std::string& dir);

}  // namespace fixture
}  // namespace mesh2d
