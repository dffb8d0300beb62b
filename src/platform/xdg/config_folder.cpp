#include "platform/config_folder.h"

#include "platform/xdg/autostart.h"

namespace velamo {

QString configFolder() {
    return xdgConfigHome();
}

} // namespace velamo
