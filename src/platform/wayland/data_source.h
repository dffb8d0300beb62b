#pragma once
// Velamo's own copy in a Wayland session: a data-control source on the watch's connection,
// so that it needs no focus (a hidden Velamo copies too). Each request is answered by a
// blocking write of its own beside the window.
#include "platform/clipboard_offer.h"
#include "platform/wayland/data_control.h"
#include "platform/wayland/pipe_write.h"

namespace velamo {

class WaylandDataSource : public ClipboardOffer {
  public:
    explicit WaylandDataSource(DataControl& control);
    ~WaylandDataSource() override;
    WaylandDataSource(const WaylandDataSource&) = delete;
    WaylandDataSource& operator=(const WaylandDataSource&) = delete;

    void offer(std::shared_ptr<const OfferedPicture> picture) override;
    bool owns() const override { return source_ != nullptr; }

  private:
    static void send(void* data, wl_proxy* source, const char* mimeType, int32_t fd);
    static void cancelled(void* data, wl_proxy* source);
    void dropSource();

    DataControl& control_;
    wl_proxy* source_ = nullptr;
    std::shared_ptr<const OfferedPicture> picture_;
    // Last: the writers are stopped before the picture they may still read goes.
    PipeWriters writers_;
};

} // namespace velamo
