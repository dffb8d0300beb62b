#include "platform/wayland/data_source.h"

#include <unistd.h>

namespace velamo {

WaylandDataSource::WaylandDataSource(DataControl& control) : control_(control) {
    control_.ownsSelection = [this] { return owns(); };
}

WaylandDataSource::~WaylandDataSource() {
    control_.ownsSelection = nullptr;
    dropSource();
}

void WaylandDataSource::dropSource() {
    if (source_)
        control_.destroySource(source_);
    source_ = nullptr;
    picture_.reset();
}

void WaylandDataSource::offer(std::shared_ptr<const OfferedPicture> picture) {
    if (!picture)
        return;
    dropSource();
    static const DataControl::SourceEvents events{&WaylandDataSource::send,
                                                  &WaylandDataSource::cancelled};
    source_ = control_.setOwnSelection(OfferedPicture::formats(), &events, this);
    if (source_)
        picture_ = std::move(picture);
}

void WaylandDataSource::send(void* data, wl_proxy* source, const char* mimeType, int32_t fd) {
    auto* self = static_cast<WaylandDataSource*>(data);
    if (source != self->source_ || !self->picture_) {
        ::close(fd);
        return;
    }
    // The writer keeps the picture while it writes, also when a new copy replaces it.
    self->writers_.start(fd, [picture = self->picture_, type = QString::fromUtf8(mimeType)] {
        return picture->bytes(type);
    });
}

void WaylandDataSource::cancelled(void* data, wl_proxy* source) {
    auto* self = static_cast<WaylandDataSource*>(data);
    // A source replaced by our next copy was destroyed then, and tells nothing more.
    if (source == self->source_)
        self->dropSource();
}

} // namespace velamo
