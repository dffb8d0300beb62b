#pragma once
// The clipboard backend for Wayland sessions whose compositor offers data control: each
// selection is fetched in the background as soon as it comes and handed to capture whole,
// once per selection.
#include "platform/clipboard.h"
#include "platform/wayland/selection_fetcher.h"

#include <memory>

namespace velamo {

class WaylandClipboard : public Clipboard {
    Q_OBJECT
  public:
    explicit WaylandClipboard(std::unique_ptr<DataControl> control, TransferLimits limits = {});

    // The first call also starts fetching: what the clipboard holds already comes as a
    // change.
    void setFetchChooser(FetchChooser chooser) override;
    void setTextChooser(TextChooser chooser) override;
    void readCurrent() override { fetcher_.readNow(); }

    bool fetches() const override { return true; }

    // Selections skipped so far: replaced while no more could be held, or given up while
    // read to keep the bound.
    int skipped() const { return fetcher_.skipped(); }

    // The connection, for our own copies to be offered on (data_source.h).
    DataControl& dataControl() { return fetcher_.control(); }

  protected:
    void roomMade() override { fetcher_.roomMade(); }

  private:
    SelectionFetcher fetcher_;
};

} // namespace velamo
