/* Test tool: a CLIPBOARD owner that misbehaves on purpose, the way real programs sometimes do.
 * Usage: bad_owner MODE MIME FILE [ARG]
 *   good            answers like any program (INCR above 256 KB)
 *   silent          takes the clipboard and never answers
 *   refuse          answers every request with a refusal
 *   die-after-targets  answers TARGETS, then exits at the request for the data
 *   die-mid-incr    sends the data in INCR pieces and exits after two of them
 *   slow-incr       INCR pieces of ARG bytes (default 65536), 300 ms apart
 *   wrong-format    answers TARGETS as text, the data as 32-bit integers
 *   huge-targets    a TARGETS list of ARG entries (default 100000), MIME first
 *   burst           takes the clipboard ARG times, 27 ms apart, each time with the next
 *                   of the files FILE-0 .. FILE-<ARG-1>; answers a request by its time
 *   retake          once the data was sent, takes the clipboard again with the same window
 *                   and the same data (as a bridge of another clipboard does)
 *   answer-newest   at the first request, takes the clipboard again with the data of the
 *                   file ARG, and answers every request with that, whatever its time
 *   busy            takes the clipboard, then reads no event for ARG ms (default 6000), as
 *                   a program whose event loop is blocked; answers like "good" afterwards
 *   manager         a clipboard manager: owns CLIPBOARD_MANAGER, and when the clipboard's
 *                   owner goes away takes the clipboard over with FILE's data (prints
 *                   "took"), answering like "good"
 *   keeper          the same without owning CLIPBOARD_MANAGER, ARG ms after the owner went
 *                   away (as a compositor keeps the clipboard of a program that quit)
 *   current-time    answers like "good", but every answer carries CurrentTime (0)
 *   huge-claim      sends its data in INCR pieces under a claim of 2 GB, and serves one
 *                   request at a time: none is heard until the pieces are taken to the
 *                   end (prints "incr done" then)
 *   twice           takes the clipboard twice at once, with the same window and time (as
 *                   Mutter announces many copies), answering like "good"
 * Prints "ready" once it owns the clipboard, "incr" when an INCR transfer starts; exits when it loses it, unless an
 * INCR transfer is under way. */
#include <xcb/xcb.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static xcb_connection_t* c;
static xcb_window_t win;
static xcb_atom_t CLIPBOARD, TARGETS, INCR, MIME;
static int answerWithCurrentTime;

static xcb_atom_t intern(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : 0;
    free(r);
    return a;
}

static void notify(const xcb_selection_request_event_t* req, xcb_atom_t property) {
    xcb_selection_notify_event_t ev;
    memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_SELECTION_NOTIFY;
    ev.time = answerWithCurrentTime ? XCB_CURRENT_TIME : req->time;
    ev.requestor = req->requestor;
    ev.selection = req->selection;
    ev.target = req->target;
    ev.property = property;
    xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, (const char*)&ev);
    xcb_flush(c);
}

static void sleep_ms(int ms) {
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static long now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

static unsigned char* read_file(const char* path, long* size);

/* Takes the clipboard with a real timestamp, from a property change of our own. Events
 * met on the way are dropped. */
static xcb_timestamp_t taken_at = XCB_CURRENT_TIME; /* of the last take */

static int take_clipboard(void) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 9,
                        "bad owner");
    xcb_flush(c);
    xcb_timestamp_t now = XCB_CURRENT_TIME;
    xcb_generic_event_t* e;
    while ((e = xcb_wait_for_event(c))) {
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            ((xcb_property_notify_event_t*)e)->window == win) {
            now = ((xcb_property_notify_event_t*)e)->time;
            free(e);
            break;
        }
        free(e);
    }
    xcb_set_selection_owner(c, win, CLIPBOARD, now);
    taken_at = now;
    xcb_get_selection_owner_reply_t* o =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, CLIPBOARD), NULL);
    const int ok = o && o->owner == win;
    free(o);
    return ok;
}

/* One owner for a whole burst: holding k starts at own[k]; a request is answered with the
 * picture that was on the clipboard at its time, as the rules for owners ask. */
static int burst(const char* prefix, int count) {
    unsigned char** data = calloc((size_t)count, sizeof *data);
    long* sizes = calloc((size_t)count, sizeof *sizes);
    xcb_timestamp_t* own = calloc((size_t)count, sizeof *own);
    for (int i = 0; i < count; ++i) {
        char path[4096];
        snprintf(path, sizeof path, "%s-%d", prefix, i);
        if (!(data[i] = read_file(path, &sizes[i])))
            return 2;
    }
    printf("ready\n");
    fflush(stdout);
    int held = -1;     /* the holding last taken */
    int stamping = 0;  /* a property change is on its way to give the next time stamp */
    long next = now_ms();
    const int fd = xcb_get_file_descriptor(c);
    for (;;) {
        if (!stamping && held + 1 < count && now_ms() >= next) {
            xcb_change_property(c, XCB_PROP_MODE_APPEND, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                                8, 0, "");
            xcb_flush(c);
            stamping = 1;
        }
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            if (xcb_connection_has_error(c))
                return 1;
            struct pollfd p = {fd, POLLIN, 0};
            long wait = held + 1 < count && !stamping ? next - now_ms() : 1000;
            poll(&p, 1, wait < 0 ? 0 : (int)wait);
            continue;
        }
        const int type = e->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY && stamping &&
            ((xcb_property_notify_event_t*)e)->window == win) {
            stamping = 0;
            ++held;
            own[held] = ((xcb_property_notify_event_t*)e)->time;
            xcb_set_selection_owner(c, win, CLIPBOARD, own[held]);
            xcb_flush(c);
            next += 27;
        } else if (type == XCB_SELECTION_REQUEST) {
            xcb_selection_request_event_t* r = (xcb_selection_request_event_t*)e;
            xcb_atom_t property = r->property ? r->property : r->target;
            int k = held;
            while (r->time != XCB_CURRENT_TIME && k > 0 && own[k] > r->time)
                --k;
            if (k < 0) {
                notify(r, XCB_NONE);
            } else if (r->target == TARGETS) {
                xcb_atom_t list[2] = {TARGETS, MIME};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property,
                                    XCB_ATOM_ATOM, 32, 2, list);
                notify(r, property);
            } else if (r->target == MIME) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property, MIME, 8,
                                    (uint32_t)sizes[k], data[k]);
                notify(r, property);
            } else {
                notify(r, XCB_NONE);
            }
        }
        free(e);
    }
}

static unsigned char* read_file(const char* path, long* size) {
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    fseek(f, 0, SEEK_END);
    *size = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* data = malloc(*size > 0 ? (size_t)*size : 1);
    if (fread(data, 1, (size_t)*size, f) != (size_t)*size) {
        fclose(f);
        free(data);
        return NULL;
    }
    fclose(f);
    return data;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: bad_owner MODE MIME FILE [ARG]\n");
        return 2;
    }
    const char* mode = argv[1];
    long arg = argc > 4 ? atol(argv[4]) : 0;
    long size = 0;
    unsigned char* data = NULL;
    const int isBurst = strcmp(mode, "burst") == 0;
    if (!isBurst && !(data = read_file(argv[3], &size))) {
        fprintf(stderr, "bad_owner: cannot read %s\n", argv[3]);
        return 2;
    }

    c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return 2;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    win = xcb_generate_id(c);
    uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &mask);
    CLIPBOARD = intern("CLIPBOARD");
    TARGETS = intern("TARGETS");
    INCR = intern("INCR");
    MIME = intern(argv[2]);
    if (isBurst)
        return burst(argv[3], arg > 0 ? (int)arg : 100);

    const int keeper = strcmp(mode, "keeper") == 0;
    if (strcmp(mode, "manager") == 0 || keeper) {
        if (!keeper)
            xcb_set_selection_owner(c, win, intern("CLIPBOARD_MANAGER"), XCB_CURRENT_TIME);
        printf("ready\n");
        fflush(stdout);
        /* An owner comes, then goes. */
        for (int owned = 0;;) {
            xcb_get_selection_owner_reply_t* o =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, CLIPBOARD), NULL);
            const int none = o && o->owner == XCB_NONE;
            free(o);
            if (none && owned)
                break;
            owned = owned || !none;
            sleep_ms(5);
        }
        if (keeper)
            sleep_ms((int)arg);
        if (!take_clipboard())
            return 3;
        printf("took\n");
        fflush(stdout);
    } else {
        if (!take_clipboard())
            return 3;
        if (strcmp(mode, "twice") == 0) {
            xcb_set_selection_owner(c, win, CLIPBOARD, taken_at);
            xcb_flush(c);
        }
        printf("ready\n");
        fflush(stdout);
        if (strcmp(mode, "busy") == 0)
            sleep_ms(arg > 0 ? (int)arg : 6000);
    }
    int retaken = 0;
    xcb_generic_event_t* e;

    answerWithCurrentTime = strcmp(mode, "current-time") == 0;
    const int hugeClaim = strcmp(mode, "huge-claim") == 0;
    const int incr = strcmp(mode, "slow-incr") == 0 || strcmp(mode, "die-mid-incr") == 0 ||
                     hugeClaim || size > 256 * 1024;
    const long chunk = strcmp(mode, "slow-incr") == 0 && arg > 0 ? arg : 65536;
    const int delay = strcmp(mode, "slow-incr") == 0 ? 300 : 0;
    xcb_window_t incrWindow = 0;
    xcb_atom_t incrProperty = 0;
    long offset = 0;
    int pieces = 0;

    while ((e = xcb_wait_for_event(c))) {
        const int type = e->response_type & 0x7f;
        /* Lost: the transfer under way is still completed, as real programs do. */
        if (type == XCB_SELECTION_CLEAR && !incrWindow)
            return 0;
        if (type == XCB_PROPERTY_NOTIFY) {
            xcb_property_notify_event_t* p = (xcb_property_notify_event_t*)e;
            if (incrWindow && p->window == incrWindow && p->atom == incrProperty &&
                p->state == XCB_PROPERTY_DELETE) {
                if (strcmp(mode, "die-mid-incr") == 0 && pieces == 2)
                    _exit(0);
                if (delay)
                    sleep_ms(delay);
                long n = size - offset < chunk ? size - offset : chunk;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, incrWindow, incrProperty, MIME, 8,
                                    (uint32_t)n, data + offset);
                offset += n;
                ++pieces;
                xcb_flush(c);
                if (n == 0) {
                    incrWindow = 0;
                    if (hugeClaim) {
                        printf("incr done\n");
                        fflush(stdout);
                    }
                }
            }
        } else if (type == XCB_SELECTION_REQUEST && hugeClaim && incrWindow) {
            /* Busy with the pieces: the request is never heard. */
        } else if (type == XCB_SELECTION_REQUEST) {
            xcb_selection_request_event_t* r = (xcb_selection_request_event_t*)e;
            xcb_atom_t property = r->property ? r->property : r->target;
            if (strcmp(mode, "answer-newest") == 0 && !retaken) {
                /* The newer content answers the older request. */
                retaken = 1;
                free(data);
                if (!(data = read_file(argv[4], &size)) || !take_clipboard())
                    return 3;
            }
            if (strcmp(mode, "silent") == 0) {
                /* never answers */
            } else if (strcmp(mode, "refuse") == 0) {
                notify(r, XCB_NONE);
            } else if (r->target == TARGETS) {
                if (strcmp(mode, "wrong-format") == 0) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property,
                                        XCB_ATOM_STRING, 8, (uint32_t)strlen(argv[2]), argv[2]);
                } else if (strcmp(mode, "huge-targets") == 0) {
                    long count = arg > 0 ? arg : 100000;
                    xcb_atom_t* list = malloc(sizeof(xcb_atom_t) * (size_t)count);
                    xcb_intern_atom_cookie_t cookies[2000];
                    for (int i = 0; i < 2000; ++i) {
                        char name[32];
                        snprintf(name, sizeof name, "JUNK_%d", i);
                        cookies[i] = xcb_intern_atom(c, 0, strlen(name), name);
                    }
                    xcb_atom_t junk[2000];
                    for (int i = 0; i < 2000; ++i) {
                        xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c, cookies[i], NULL);
                        junk[i] = a ? a->atom : TARGETS;
                        free(a);
                    }
                    list[0] = MIME;
                    for (long i = 1; i < count; ++i)
                        list[i] = junk[i % 2000];
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property,
                                        XCB_ATOM_ATOM, 32, (uint32_t)count, list);
                    free(list);
                } else {
                    xcb_atom_t list[2] = {TARGETS, MIME};
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property,
                                        XCB_ATOM_ATOM, 32, 2, list);
                }
                notify(r, property);
            } else if (r->target == MIME) {
                if (strcmp(mode, "die-after-targets") == 0)
                    _exit(0);
                if (strcmp(mode, "wrong-format") == 0) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property,
                                        XCB_ATOM_INTEGER, 32, (uint32_t)(size / 4), data);
                    notify(r, property);
                } else if (incr) {
                    uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(c, r->requestor, XCB_CW_EVENT_MASK, &events);
                    uint32_t total = hugeClaim ? 0x7fffffffu : (uint32_t)size;
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property, INCR,
                                        32, 1, &total);
                    incrWindow = r->requestor;
                    incrProperty = property;
                    offset = 0;
                    pieces = 0;
                    notify(r, property);
                    printf("incr\n");
                    fflush(stdout);
                } else {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property, MIME,
                                        8, (uint32_t)size, data);
                    notify(r, property);
                    if (strcmp(mode, "retake") == 0 && !retaken) {
                        retaken = 1;
                        if (!take_clipboard())
                            return 3;
                    }
                }
            } else {
                notify(r, XCB_NONE);
            }
        }
        free(e);
    }
    return 0;
}
