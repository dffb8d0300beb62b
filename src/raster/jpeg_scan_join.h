#pragma once
// Joins baseline JPEG files of horizontal strips of one picture (each encoded on its own,
// with the same settings, every strip but the last a multiple of 16 rows high, 4:2:0,
// no restart markers) into the one file a single encoding of the whole picture gives.
// Only the first DC difference of each component in each strip differs between the two,
// so those are coded again; every other bit of the strips is taken as it is.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velamo::jpeg {

// Huffman code and length of each DC category of one table.
struct DcCodes {
    std::array<std::uint16_t, 12> code{};
    std::array<std::uint8_t, 12> length{}; // 0: no code for the category
};

// What the joiner needs of one strip's file, learnt by walking its scan.
struct StripScan {
    // The file: its header up to the end of the SOS segment, then the entropy-coded data
    // with the byte stuffing removed, then some 1-bytes so that reads may run ahead.
    std::vector<std::uint8_t> bytes;
    std::size_t headerSize = 0;
    std::size_t heightAt = 0;   // offset of the frame height in the SOF0 segment
    std::uint64_t dataBits = 0; // exact length of the data, without the final padding
    struct FirstDc {
        std::uint64_t at = 0; // bit offset of its Huffman code in the data
        int bits = 0;         // length of code and extra bits
        int value = 0;        // the block's DC (its difference from a predictor of 0)
    };
    std::array<FirstDc, 3> first{}; // Y, Cb, Cr of the first MCU
    std::array<int, 3> last{};      // DC of each component's last block
    std::array<DcCodes, 3> dcCodes{};
};

// Reads a standalone encoding of a strip width pixels wide and height rows high; nothing
// when it is not a file this joiner can take whole (a marker inside the data, a code that
// does not decode, lengths that do not add up, other settings).
std::optional<StripScan> readStrip(std::vector<std::uint8_t> file, int width, int height);

// Strips added from the top down make the whole picture's file.
class ScanJoiner {
  public:
    explicit ScanJoiner(int height) : height_(height) {}
    // False when the strip cannot follow the previous ones (another header).
    bool add(const StripScan& strip);
    // The whole file, after the last strip.
    std::vector<std::uint8_t> finish();

  private:
    void put(std::uint32_t bits, int count);
    void copyBits(const std::uint8_t* data, std::uint64_t from, std::uint64_t to);
    void room(std::size_t bytes); // out_ holds at least this many bytes past size_

    int height_;
    std::vector<std::uint8_t> header_; // strip 0's, height patched
    std::size_t heightAt_ = 0;
    std::vector<std::uint8_t> out_;
    std::size_t size_ = 0;      // bytes of out_ in use
    std::uint64_t pending_ = 0; // bits not yet made into bytes, in the low pendingBits_
    int pendingBits_ = 0;
    std::array<int, 3> last_{};
    bool first_ = true;
};

} // namespace velamo::jpeg
