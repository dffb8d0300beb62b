#pragma once
// The clipboard backend for Wayland sessions whose compositor offers data control: each
// selection is fetched in the background as soon as it comes and handed to capture whole,
// once per selection.
#include "platform/clipboard.h"
#include "platform/wayland/selection_fetcher.h"

#include <memory>
#include <optional>

namespace velamo {

class WaylandClipboard : public Clipboard {
    Q_OBJECT
  public:
    explicit WaylandClipboard(std::unique_ptr<DataControl> control, TransferLimits limits = {});

    // The first call also fetches what the clipboard holds already, waiting up to a few
    // seconds, so that the capture at start-up reads it.
    void setFetchChooser(FetchChooser chooser) override;

  protected:
    bool openNow() override { return true; }
    void closeNow() override {}
    ClipboardHolding fetchNow() override;

  private:
    SelectionFetcher fetcher_;
    std::optional<SelectionContent> initial_; // read at start, for the first capture
    std::size_t dropped_ = 0;
};

} // namespace velamo
