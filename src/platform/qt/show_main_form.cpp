/*
 * Keeps one process-wide flag, which starts as true.
 */
#include "platform/show_main_form.h"

namespace velamo {
namespace {
bool flag = true;
}

bool showMainForm() {
    return flag;
}
void setShowMainForm(bool on) {
    flag = on;
}

} // namespace velamo
