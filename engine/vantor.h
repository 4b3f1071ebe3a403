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
#include "2d/Layer.h"
#include "2d/Node.h"
#include "2d/NodeTools.h"
#include "2d/Scene.h"
#include "2d/Transition.h"
#include "2d/Animation.h"
#include "2d/NineSliceSprite.h"
#include "2d/Sprite.h"

#include "input/Event.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/HitTest.h"
#include "input/Touch.h"
#include "input/TouchInjector.h"

#include "actions/Action.h"
#include "actions/ActionManager.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/Animate.h"
