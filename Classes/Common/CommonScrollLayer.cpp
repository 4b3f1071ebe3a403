#include "Common/CommonScrollLayer.h"

bool CommonScrollLayer::init(int width, int height) {
    (void)width;
    (void)height;
    return Layer::init();
}
