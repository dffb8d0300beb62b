#pragma once
// The one application id: the desktop file's name, the metainfo id, the Wayland app id and
// the id the portal knows us by.
namespace velamo {

inline constexpr char kAppId[] = "org.velamo.Velamo";

} // namespace velamo
