/*
 * Makes the singleton on first use, holds it by one reference of its own and gives that reference
 * back on reset.
 */
#include "net/HostManager.h"

HostManager* HostManager::_inst = nullptr;

HostManager* HostManager::create() {
    auto* manager = new HostManager();
    manager->autorelease();
    return manager;
}

HostManager* HostManager::getInstance() {
    if (!_inst) {
        _inst = create();
        _inst->retain();  // outlives the autorelease pool
    }
    return _inst;
}

void HostManager::resetInstance() {
    if (!_inst) return;
    HostManager* old = _inst;
    // Cleared before the release, so the static never points at a freed object.
    _inst = nullptr;
    old->release();
}
