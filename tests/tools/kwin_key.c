/* Presses and releases one key through KWin's fake-input protocol, as a remote-desktop tool
 * gives a headless KWin its input: the focused window gets a key event, and with it the
 * serial a clipboard copy must carry.
 * Usage: kwin_key [KEYCODE]   (a Linux input key code; left Shift when not given) */
#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

enum { kShiftLeft = 42, kPressed = 1, kReleased = 0, kKeysSince = 4 };

static struct org_kde_kwin_fake_input* input;
static uint32_t input_version;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && !input) {
        input_version = version < kKeysSince ? version : kKeysSince;
        input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface,
                                 input_version);
    }
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

int main(int argc, char** argv) {
    const uint32_t key = argc > 1 ? (uint32_t)strtoul(argv[1], NULL, 10) : kShiftLeft;
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin_key: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!input) {
        fprintf(stderr, "kwin_key: the compositor offers no org_kde_kwin_fake_input\n");
        return 1;
    }
    if (input_version < kKeysSince) {
        fprintf(stderr, "kwin_key: org_kde_kwin_fake_input version %u has no keys\n",
                input_version);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(input, "Velamo tests", "a key press for the copy");
    org_kde_kwin_fake_input_keyboard_key(input, key, kPressed);
    org_kde_kwin_fake_input_keyboard_key(input, key, kReleased);
    /* Handled in order: once the compositor answers, it has had the key. */
    const int ok = wl_display_roundtrip(display) >= 0;
    org_kde_kwin_fake_input_destroy(input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!ok)
        fprintf(stderr, "kwin_key: the compositor ended the connection\n");
    return ok ? 0 : 1;
}
