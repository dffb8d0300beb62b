/* A misbehaving owner of the Wayland clipboard, through wlr data control: it offers a
 * file's bytes under a MIME type, and when asked for them either never writes and never
 * closes ("stall"), or writes half of them and dies ("die").
 * Usage: wl_source stall|die MIME FILE */
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wayland-client.h>

static struct wl_seat* seat;
static struct zwlr_data_control_manager_v1* manager;
static const char* mode;
static char* bytes;
static size_t length;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static void send(void* data, struct zwlr_data_control_source_v1* source, const char* mime, int fd) {
    (void)data;
    (void)source;
    (void)mime;
    if (strcmp(mode, "die") == 0) {
        ssize_t written = write(fd, bytes, length / 2);
        (void)written;
        _exit(0);
    }
    /* stall: the descriptor is kept open, and nothing is ever written to it. */
}

static void cancelled(void* data, struct zwlr_data_control_source_v1* source) {
    (void)data;
    (void)source;
    /* A stalled owner keeps its descriptor even once replaced: only the reader's patience
     * ends the transfer. */
    if (strcmp(mode, "stall") != 0)
        exit(0);
}

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    mode = argv[1];
    FILE* file = fopen(argv[3], "rb");
    if (!file)
        return 2;
    fseek(file, 0, SEEK_END);
    length = (size_t)ftell(file);
    fseek(file, 0, SEEK_SET);
    bytes = malloc(length ? length : 1);
    if (fread(bytes, 1, length, file) != length)
        return 2;
    fclose(file);

    struct wl_display* display = wl_display_connect(NULL);
    if (!display)
        return 3;
    static const struct wl_registry_listener registry_listener = {global, global_remove};
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!seat || !manager)
        return 3;
    struct zwlr_data_control_device_v1* device =
        zwlr_data_control_manager_v1_get_data_device(manager, seat);
    struct zwlr_data_control_source_v1* source =
        zwlr_data_control_manager_v1_create_data_source(manager);
    static const struct zwlr_data_control_source_v1_listener source_listener = {send, cancelled};
    zwlr_data_control_source_v1_add_listener(source, &source_listener, NULL);
    zwlr_data_control_source_v1_offer(source, argv[2]);
    zwlr_data_control_device_v1_set_selection(device, source);
    /* Said before the answer comes: a dying source may be asked, and die, within it. */
    wl_display_flush(display);
    printf("ready\n");
    fflush(stdout);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
