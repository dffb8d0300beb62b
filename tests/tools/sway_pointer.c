/* A pointer for a headless sway's seat, which has no input device of its own: a virtual
 * pointer moved and pressed as a user's, each step ended by its frame so that clients see
 * it at once (sway's own `seat - cursor set` sends none, and a client then sees a press
 * where the pointer was the step before).
 * Usage: sway_pointer WIDTH HEIGHT   (the layout's size), then on standard input one step a
 * line: "move X Y", "press" or "release" (the left button); "ok" answers each once the
 * compositor has it. Ends at the end of its input. */
#include "virtual-pointer-min-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

enum { kLeftButton = 0x110, kPressed = 1, kReleased = 0 };

static struct zwlr_virtual_pointer_manager_v1* manager;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0 && !manager)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: sway_pointer WIDTH HEIGHT\n");
        return 2;
    }
    const uint32_t width = (uint32_t)strtoul(argv[1], NULL, 10);
    const uint32_t height = (uint32_t)strtoul(argv[2], NULL, 10);
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "sway_pointer: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "sway_pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    /* On the compositor's default seat. */
    struct zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, NULL);
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);

    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        unsigned x = 0, y = 0;
        if (sscanf(line, "move %u %u", &x, &y) == 2)
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, width, height);
        else if (strncmp(line, "press", 5) == 0)
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), kLeftButton, kPressed);
        else if (strncmp(line, "release", 7) == 0)
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), kLeftButton, kReleased);
        else {
            fprintf(stderr, "sway_pointer: unknown step: %s", line);
            continue;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0)
            return 1;
        printf("ok\n");
        fflush(stdout);
    }
    return 0;
}
