#pragma once
// A clipboard double: offers whatever a test puts on it, can refuse to open (as when
// another program holds the clipboard), and counts what reached the "system".
#include "platform/qt/clipboard.h"

#include <utility>
#include <vector>

namespace velamo::test {

class FakeClipboard : public AskedClipboard {
  public:
    struct Offer {
        QString mimeType;
        QByteArray bytes;
    };

    // Replaces the content without a change notice.
    void setContent(std::vector<Offer> offers) { offers_ = std::move(offers); }
    // Replaces the content and reports the change, as the system would (read at once, or
    // once the capture under way has ended).
    void changeContent(std::vector<Offer> offers) {
        offers_ = std::move(offers);
        reportChange();
    }

    QStringList formats() const override {
        QStringList list;
        for (const Offer& o : offers_)
            list.push_back(o.mimeType);
        return withoutSystemTargets(list);
    }

    QByteArray data(const QString& mimeType) const override {
        dataRequests.push_back(mimeType);
        for (const Offer& o : offers_) {
            if (o.mimeType == mimeType)
                return o.bytes;
        }
        return {};
    }

    bool refuseOpen = false;
    int systemOpens = 0;  // opens that reached the system
    int systemCloses = 0; // closes that reached the system
    mutable QStringList dataRequests;

  protected:
    bool openNow() override {
        if (refuseOpen)
            return false;
        ++systemOpens;
        return true;
    }
    void closeNow() override { ++systemCloses; }

  private:
    std::vector<Offer> offers_;
};

} // namespace velamo::test
