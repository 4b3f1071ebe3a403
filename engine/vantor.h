// The engine in one include: every public header of the engine stand-in.
#pragma once

#include "base/Director.h"
#include "base/Log.h"
#include "base/MainThreadQueue.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "math/Math.h"
#include "renderer/Renderer.h"

#include "2d/Camera.h"
#include "2d/ClippingNode.h"
#include "2d/ClippingRectangleNode.h"
#include "2d/DrawNode.h"
#include "2d/Layer.h"
#include "2d/Node.h"
#include "2d/NodeTools.h"
#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "2d/ScreenCapture.h"
#include "2d/Transition.h"

#include "actions/Action.h"
#include "actions/ActionManager.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"

#include "ui/EditBox.h"
#include "ui/ScrollView.h"
#include "ui/VideoPlayer.h"
#include "ui/WebView.h"
