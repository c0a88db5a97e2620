/*
 * Decides once, at start, whether its object stays active, from the screen's height divided by its
 * width.
 */
#include "accounts/responsive_text.h"

#include <sstream>

#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/ui/rect_transform.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ResponsiveText)

void ResponsiveText::Start() {
  Vec2 size = screenSize ? screenSize() : ui::kReferenceSize;
  if (size.x <= 0) return;
  const float ratio = size.y / size.x;
  std::ostringstream line;
  line << "Aspect Ratio: " << ratio;
  log::Info(line.str());
  // 1440 x 2560 gives about 1.78 and stays; 1536 x 2048 gives about 1.33 and hides.
  if (ratio <= kMinAspectRatio) object().SetActive(false);
}

}  // namespace kivo
