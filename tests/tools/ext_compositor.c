/* A tiny Wayland compositor for clipboard tests: a seat and ext_data_control_manager_v1,
 * nothing else. Each line on standard input sets a new selection of one or more formats,
 * each offered by a source that behaves as told:
 *   good MIME FILE    sends the file's bytes
 *   once MIME FILE    one write() of them on the pipe as it came, as Qt 5 does
 *   slow MIME FILE    sends them in small pieces, one every 50 ms
 *   late MIME FILE    sends nothing for 1.5 s, then all of them
 *   stall MIME FILE   keeps the pipe open and never sends
 *   huge MIME FILE    sends zeros without end
 *   clear             empties the selection; formats after it are a new selection sent
 *                     with the empty one at once, as a program replacing its own does
 * ("lie" is "good" with a file whose bytes are not of the type named.) Formats of one
 * selection follow each other on the line: "good image/png a.png late image/bmp b.bmp".
 * Usage: ext_compositor SOCKET-PATH; prints "ready" once clients can connect. */
#include "ext-data-control-v1-server-protocol.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wayland-server.h>

#define MAX_FORMATS 8

struct format {
    char mode[16];
    char mime[128];
    char* bytes;
    size_t length;
};

struct selection {
    struct format formats[MAX_FORMATS];
    int count;
    int refs;
};

struct transfer {
    struct selection* selection;
    struct format* format;
    int fd;
    size_t sent;
    struct wl_event_source* timer;
};

static struct wl_display* display;
static struct wl_list devices; /* resources of ext_data_control_device_v1 */
static struct selection* current;

static void release(struct selection* s) {
    if (s && --s->refs == 0) {
        for (int i = 0; i < s->count; ++i)
            free(s->formats[i].bytes);
        free(s);
    }
}

static void send_blocking(int fd, const char* bytes, size_t length) {
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    size_t sent = 0;
    while (sent < length) {
        ssize_t n = write(fd, bytes + sent, length - sent);
        if (n <= 0)
            break;
        sent += (size_t)n;
    }
}

/* Destroying the resource runs its destructor, such as offer_gone or device_gone. Those also run
   when a client disconnects, so the cleanup belongs there and not here. */
static void resource_destroy(struct wl_client* client, struct wl_resource* resource) {
    (void)client;
    wl_resource_destroy(resource);
}

static void end_transfer(struct transfer* t) {
    if (t->timer)
        wl_event_source_remove(t->timer);
    close(t->fd);
    release(t->selection);
    free(t);
}

static int slow_piece(void* data) {
    struct transfer* t = data;
    size_t piece = t->format->length - t->sent;
    if (piece > 64)
        piece = 64;
    if (piece == 0 || write(t->fd, t->format->bytes + t->sent, piece) < 0) {
        end_transfer(t);
        return 0;
    }
    t->sent += piece;
    wl_event_source_timer_update(t->timer, 50);
    return 0;
}

static int late_all(void* data) {
    struct transfer* t = data;
    send_blocking(t->fd, t->format->bytes, t->format->length);
    end_transfer(t);
    return 0;
}

static void offer_receive(struct wl_client* client, struct wl_resource* resource, const char* mime,
                          int32_t fd) {
    (void)client;
    struct selection* s = wl_resource_get_user_data(resource);
    struct format* f = NULL;
    for (int i = 0; s && i < s->count && !f; ++i) {
        if (strcmp(mime, s->formats[i].mime) == 0)
            f = &s->formats[i];
    }
    if (!f) {
        close(fd);
        return;
    }
    if (strcmp(f->mode, "good") == 0) {
        send_blocking(fd, f->bytes, f->length);
        close(fd);
    } else if (strcmp(f->mode, "once") == 0) {
        ssize_t written = write(fd, f->bytes, f->length);
        (void)written;
        close(fd);
    } else if (strcmp(f->mode, "huge") == 0) {
        int flags = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        static char zeros[65536];
        while (write(fd, zeros, sizeof zeros) > 0) {
        }
        close(fd);
    } else {
        struct transfer* t = calloc(1, sizeof *t);
        t->selection = s;
        t->format = f;
        s->refs++;
        t->fd = fd;
        if (strcmp(f->mode, "slow") == 0) {
            t->timer = wl_event_loop_add_timer(wl_display_get_event_loop(display), slow_piece, t);
            wl_event_source_timer_update(t->timer, 50);
        } else if (strcmp(f->mode, "late") == 0) {
            t->timer = wl_event_loop_add_timer(wl_display_get_event_loop(display), late_all, t);
            wl_event_source_timer_update(t->timer, 1500);
        }
        /* stall: the transfer is kept, with its pipe, until the compositor ends. */
    }
}

static const struct ext_data_control_offer_v1_interface offer_impl = {offer_receive,
                                                                      resource_destroy};

static void offer_gone(struct wl_resource* resource) {
    release(wl_resource_get_user_data(resource));
}

static void send_selection(struct wl_resource* device) {
    if (!current) {
        ext_data_control_device_v1_send_selection(device, NULL);
        return;
    }
    struct wl_resource* offer =
        wl_resource_create(wl_resource_get_client(device), &ext_data_control_offer_v1_interface,
                           wl_resource_get_version(device), 0);
    current->refs++;
    wl_resource_set_implementation(offer, &offer_impl, current, offer_gone);
    ext_data_control_device_v1_send_data_offer(device, offer);
    for (int i = 0; i < current->count; ++i)
        ext_data_control_offer_v1_send_offer(offer, current->formats[i].mime);
    ext_data_control_device_v1_send_selection(device, offer);
}

/* Serves both the selection and the primary selection request, and ignores them: clients cannot
   create a source here, so there is nothing to set. */
static void device_set_selection(struct wl_client* client, struct wl_resource* resource,
                                 struct wl_resource* source) {
    (void)client;
    (void)resource;
    (void)source;
}

static const struct ext_data_control_device_v1_interface device_impl = {
    device_set_selection, resource_destroy, device_set_selection};

/* Unlinks the device so that read_command does not walk over a freed resource. */
static void device_gone(struct wl_resource* resource) {
    wl_list_remove(wl_resource_get_link(resource));
}

static void manager_create_source(struct wl_client* client, struct wl_resource* resource,
                                  uint32_t id) {
    (void)client;
    /* A protocol error is fatal to the client's connection, so no resource is created for the id. */
    wl_resource_post_error(resource, 0, "sources are not supported here (id %u)", id);
}

static void manager_get_device(struct wl_client* client, struct wl_resource* resource, uint32_t id,
                               struct wl_resource* seat) {
    (void)seat;
    struct wl_resource* device = wl_resource_create(client, &ext_data_control_device_v1_interface,
                                                    wl_resource_get_version(resource), id);
    wl_resource_set_implementation(device, &device_impl, NULL, device_gone);
    wl_list_insert(&devices, wl_resource_get_link(device));
    /* A client that connects after a command still learns the selection at once, or null if there
       is none. */
    send_selection(device);
}

static const struct ext_data_control_manager_v1_interface manager_impl = {
    manager_create_source, manager_get_device, resource_destroy};

static void bind_manager(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* resource =
        wl_resource_create(client, &ext_data_control_manager_v1_interface, version, id);
    wl_resource_set_implementation(resource, &manager_impl, NULL, NULL);
}

static void seat_release(struct wl_client* client, struct wl_resource* resource) {
    resource_destroy(client, resource);
}

static void seat_no_device(struct wl_client* client, struct wl_resource* resource, uint32_t id) {
    (void)client;
    wl_resource_post_error(resource, 0, "this seat has no input devices (id %u)", id);
}

/* The seat has no devices; it is there for clients to pass to the manager's get_data_device
   request. */
static const struct wl_seat_interface seat_impl = {seat_no_device, seat_no_device, seat_no_device,
                                                   seat_release};

static void bind_seat(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* resource = wl_resource_create(client, &wl_seat_interface, version, id);
    wl_resource_set_implementation(resource, &seat_impl, NULL, NULL);
    wl_seat_send_capabilities(resource, 0);
}

static int read_command(int fd, uint32_t mask, void* data) {
    (void)fd;
    (void)data;
    char line[1024];
    if ((mask & WL_EVENT_HANGUP) || !fgets(line, sizeof line, stdin)) {
        wl_display_terminate(display);
        return 0;
    }
    const char* rest = line;
    struct wl_resource* device;
    if (strncmp(line, "clear", 5) == 0) {
        rest += 5;
        release(current);
        current = NULL;
        wl_resource_for_each(device, &devices) send_selection(device);
    }
    struct selection* next = NULL;
    if (strspn(rest, " \n") != strlen(rest)) {
        next = calloc(1, sizeof *next);
        next->refs = 1;
        char path[700];
        int used = 0;
        while (next->count < MAX_FORMATS) {
            struct format* f = &next->formats[next->count];
            if (sscanf(rest, "%15s %127s %699s%n", f->mode, f->mime, path, &used) != 3)
                break;
            rest += used;
            FILE* file = fopen(path, "rb");
            if (!file)
                break;
            fseek(file, 0, SEEK_END);
            f->length = (size_t)ftell(file);
            fseek(file, 0, SEEK_SET);
            f->bytes = malloc(f->length + 1);
            f->length = fread(f->bytes, 1, f->length, file);
            fclose(file);
            next->count++;
        }
        if (next->count == 0) {
            free(next);
            next = NULL;
        }
    }
    if (next) {
        release(current);
        current = next;
        wl_resource_for_each(device, &devices) send_selection(device);
    }
    wl_display_flush_clients(display);
    printf("set\n");
    fflush(stdout);
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    /* Without this, a reader that closes its pipe early would kill the compositor; now write
       returns an error and the transfer ends. */
    signal(SIGPIPE, SIG_IGN);
    /* fgets on a non-blocking stdin would lose lines: reads are one line per wake. */
    setvbuf(stdin, NULL, _IOLBF, 0);
    wl_list_init(&devices);
    display = wl_display_create();
    if (!display || wl_display_add_socket(display, argv[1]) != 0)
        return 3;
    wl_global_create(display, &wl_seat_interface, 1, NULL, bind_seat);
    wl_global_create(display, &ext_data_control_manager_v1_interface, 1, NULL, bind_manager);
    wl_event_loop_add_fd(wl_display_get_event_loop(display), 0, WL_EVENT_READABLE, read_command,
                         NULL);
    printf("ready\n");
    fflush(stdout);
    wl_display_run(display);
    wl_display_destroy(display);
    return 0;
}
