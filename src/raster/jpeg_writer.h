#pragma once
// Baseline JFIF files through libjpeg: quality 90, floating-point DCT, 4:2:0, standard
// Huffman tables, no restart markers, density unit 0 with a 1:1 aspect.
#include "raster/bitmap.h"
#include "raster/output_sink.h"
#include "raster/row_progress.h"

#include <QString>

#include <array>
#include <cstdint>

namespace velamo {

// Reads a bitmap's rows as 8-bit R, G, B triples, whatever its pixel format; the encoder
// takes one row at a time, so no full copy of the picture is made.
class RgbRows {
  public:
    explicit RgbRows(const Bitmap& bitmap);
    // Row y (0 = top) into rgb, which holds width * 3 bytes.
    void read(int y, std::uint8_t* rgb) const;

  private:
    const Bitmap& bitmap_;
    std::array<std::uint8_t, 256 * 3> palette_{}; // R, G, B of each entry
};

// How a large picture is spread over threads: in horizontal strips, each encoded on a
// thread of its own (made for the encoding and ended with it), whose scans are then
// joined into one. The file is the same byte for byte whatever the split.
struct JpegThreads {
    int strips = 0;                   // 0: one per CPU this process may run on, at most 8
    std::int64_t minPixels = 1 << 20; // smaller pictures are encoded on one thread
};

// Encodes the bitmap through the sink (the caller commits). A bitmap with no width or
// height writes nothing. Encoder errors (e.g. a side over 65500 pixels) throw Error;
// errors of the sink are passed on as thrown.
void writeJpeg(const Bitmap& bitmap, OutputSink& sink, const JpegThreads& threads = {});

// Encodes a picture still being decoded, each strip as soon as the decoder has finished
// its rows. False when the rows never came whole (the decoding failed or took a way that
// does not tell its rows): the sink then holds nothing of use. Throws as writeJpeg.
bool writeJpegAsDecoded(RowProgress& progress, OutputSink& sink, const JpegThreads& threads = {});

// Writes path atomically (see AtomicFileSink); an empty bitmap gives an empty file.
void saveJpegFile(const Bitmap& bitmap, const QString& path, FileSinkOptions options = {});

} // namespace velamo
