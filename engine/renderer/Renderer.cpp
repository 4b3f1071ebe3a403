#include "renderer/Renderer.h"

#include <algorithm>

namespace vantor {

Renderer& Renderer::instance() {
    static Renderer r;
    return r;
}

void Renderer::beginFrame() { queue_.clear(); }

void Renderer::addCommand(RenderCommand* command) {
    if (command) queue_.push_back(command);
}

void Renderer::endFrame() {
    std::stable_sort(queue_.begin(), queue_.end(), [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalZ() < b->getGlobalZ();
    });
    std::vector<RenderCommand*> batch;
    batch.swap(queue_);
    for (RenderCommand* c : batch) c->execute(*this);
}

} // namespace vantor
