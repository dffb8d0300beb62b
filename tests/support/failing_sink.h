#pragma once
// A sink that takes bytes until its limit, then fails the way a full disk would.
#include "raster/output_sink.h"

namespace velamo::test {

class FailingSink : public MemorySink {
  public:
    struct Full : Error {
        Full() : Error("disk full") {}
    };
    explicit FailingSink(std::size_t limit) : limit_(limit) {}
    void write(const void* data, std::size_t size) override {
        if (bytes().size() + size > limit_)
            throw Full();
        MemorySink::write(data, size);
    }

  private:
    std::size_t limit_;
};

} // namespace velamo::test
