// A model set for the model viewer, written with the fixture writer: the four facing
// settings files (forward1, forward2, back1, back2 .512.model.json) over one model with
// a head mesh (canvas 400x400, the head from (100, 50) to (300, 250)) and an 8x8 white
// texture, an idle loop, a tap motion with a sound, a pose, an expression "smile" and
// physics. The viewer's suites, the host's viewer mode tests and the
// mesh2d_write_model_set tool (for trying the viewer by hand) all use it.
#pragma once

#include <string>

namespace mesh2d {
namespace fixture {

/// Writes the set into dir (made with its parents when missing). False, with nothing
/// guaranteed about what was written, when a file cannot be written.
bool writeViewerModelSet(const std::string& dir);

}  // namespace fixture
}  // namespace mesh2d
