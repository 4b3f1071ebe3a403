#include "renderer/CustomCommand.h"

namespace vantor {

void CustomCommand::init(float globalZ, const Mat4& transform, uint32_t flags) {
    setGlobalZ(globalZ);
    transform_ = transform;
    flags_ = flags;
}

void CustomCommand::execute(Renderer& renderer) {
    // The batch was drawn before this command (it does not join batches), and the
    // renderer re-applies its state after it.
    (void)renderer;
    if (onDraw_) onDraw_(transform_, flags_);
}

} // namespace vantor
