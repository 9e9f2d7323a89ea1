#include "platform/font_config.h"

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#endif

namespace verdolina::platform {

void load_font_configuration() noexcept
{
#ifndef _WIN32
    // The configuration becomes the process's current one, which the
    // toolkit's font database then takes instead of reading its own.
    FcInit();
#endif
}

} // namespace verdolina::platform
