/*
 * Replaces the clipboard's text with the shared one, then logs the type and subject but leaves the
 * text itself out of the message.
 */
#include "engine/platform/share_sheet.h"

#include <string>

#include "engine/platform/platform.h"
#include "engine/runtime/log.h"

namespace kivo {

void DesktopShareSheet::ShareText(std::string_view subject, std::string_view text,
                                  std::string_view mimeType) {
  Platform::clipboard().SetText(text);
  log::Info("Share requested (" + std::string(mimeType) + ", subject \"" + std::string(subject) +
            "\"): no share sheet on the desktop, the text is on the clipboard");
}

}  // namespace kivo
