#pragma once
// The clipboard backend for Wayland sessions whose compositor offers data control: each
// selection is fetched in the background and reported as a change once its bytes are here;
// capture then reads them from memory. A content fetched while capture has the clipboard
// open is reported after the close.
#include "platform/clipboard.h"
#include "platform/wayland/selection_fetcher.h"

#include <deque>
#include <memory>

namespace velamo {

class WaylandClipboard : public Clipboard {
    Q_OBJECT
  public:
    explicit WaylandClipboard(std::unique_ptr<DataControl> control, TransferLimits limits = {});

    QStringList formats() const override { return current_.formats; }
    QByteArray data(const QString& mimeType) const override;
    // The first call also fetches what the clipboard holds already, waiting up to a few
    // seconds, so that the capture at start-up reads it.
    void setFetchChooser(FetchChooser chooser) override;

  protected:
    bool openNow() override { return true; }
    void closeNow() override;

  private:
    void deliverReady();

    SelectionFetcher fetcher_;
    std::deque<SelectionContent> ready_; // fetched, waiting for capture, oldest first
    SelectionContent current_;           // what capture reads
};

} // namespace velamo
