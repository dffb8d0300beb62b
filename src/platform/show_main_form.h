#pragma once
// The application's show-main-window flag: off for a hidden start; whatever brings the
// main window up turns it on again.
namespace velamo {

bool showMainForm();
void setShowMainForm(bool on);

} // namespace velamo
