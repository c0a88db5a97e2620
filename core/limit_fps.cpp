/*
 * Registers the LimitFps component, whose behaviour is written in its header.
 */
#include "core/limit_fps.h"

#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(LimitFps)

}  // namespace kivo
