#include "raster/jpeg_writer.h"

#include "raster/jpeg_scan_join.h"
#include "raster/pixel_convert.h"
#include "raster/pixel_shuffle.h"

#include <sched.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace velamo {

namespace {

constexpr std::size_t kOutputChunk = 64 * 1024;

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back
// to the setjmp in encode(), whose frame holds nothing that needs destroying.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    std::exception_ptr sinkError; // what the sink threw, passed on after cleaning up
};

struct Destination {
    jpeg_destination_mgr pub;
    OutputSink* sink;
    JOCTET* buffer;
    std::size_t size;
};

ErrorManager& errorsOf(j_common_ptr cinfo) {
    return *reinterpret_cast<ErrorManager*>(cinfo->err);
}

void errorExit(j_common_ptr cinfo) {
    std::longjmp(errorsOf(cinfo).jump, 1);
}

void outputMessage(j_common_ptr) {} // warnings are not logged

Destination& destinationOf(j_compress_ptr cinfo) {
    return *reinterpret_cast<Destination*>(cinfo->dest);
}

void initDestination(j_compress_ptr cinfo) {
    Destination& d = destinationOf(cinfo);
    d.pub.next_output_byte = d.buffer;
    d.pub.free_in_buffer = d.size;
}

// Hands bytes to the sink; an exception cannot cross libjpeg's C frames, so it is kept
// and turned into a libjpeg error, which unwinds by longjmp once this frame is done.
void passOn(j_compress_ptr cinfo, std::size_t count) {
    Destination& d = destinationOf(cinfo);
    ErrorManager& e = errorsOf(reinterpret_cast<j_common_ptr>(cinfo));
    try {
        if (count > 0)
            d.sink->write(d.buffer, count);
    } catch (...) {
        e.sinkError = std::current_exception();
    }
    if (e.sinkError) {
        cinfo->err->msg_code = JERR_FILE_WRITE;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

boolean emptyOutputBuffer(j_compress_ptr cinfo) {
    // libjpeg asks for the whole buffer to be emptied, whatever free_in_buffer says.
    passOn(cinfo, destinationOf(cinfo).size);
    initDestination(cinfo);
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    const Destination& d = destinationOf(cinfo);
    passOn(cinfo, d.size - d.pub.free_in_buffer);
}

// How the encoder gets its rows: device rows (B, G, R, X) as they are, or R, G, B.
enum class Input { Bgrx, Rgb };

void configure(jpeg_compress_struct& cinfo, int width, int height, Input input) {
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    // The same colour conversion either way, so the same file.
    cinfo.input_components = input == Input::Bgrx ? 4 : 3;
    cinfo.in_color_space = input == Input::Bgrx ? JCS_EXT_BGRX : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&cinfo, 90, TRUE);
    // The defaults already say so; kept explicit because the file format depends on them.
    cinfo.write_JFIF_header = TRUE;
    cinfo.JFIF_major_version = 1;
    cinfo.JFIF_minor_version = 1;
    cinfo.density_unit = 0;
    cinfo.X_density = 1;
    cinfo.Y_density = 1;
    cinfo.optimize_coding = FALSE;
    cinfo.arith_code = FALSE;
    cinfo.restart_interval = 0;
    cinfo.restart_in_rows = 0;
    cinfo.smoothing_factor = 0;
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
}

// The rows of a picture: row y (0 = top) either straight from the picture or made in
// scratch (which holds a row); nullptr when the row will never come.
struct RowSource {
    int width = 0;
    int height = 0;
    Input input = Input::Rgb;
    std::function<const std::uint8_t*(int y, std::uint8_t* scratch)> row;
    bool allThere = true; // false: rows are waited for as a decoder finishes them
};

enum class Encoded { Done, Failed, RowsGone };

// Encodes rows [top, top + height) as a picture of their own. Failed when libjpeg gave up
// (the error is in cinfo.err / errors.sinkError). Everything with a destructor lives in
// the caller, as the longjmp skips this frame.
Encoded encode(jpeg_compress_struct& cinfo, Destination& destination, const RowSource& rows,
               int top, int height, std::uint8_t* scratch) {
    if (setjmp(errorsOf(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return Encoded::Failed;
    jpeg_create_compress(&cinfo);
    cinfo.dest = &destination.pub;
    configure(cinfo, rows.width, height, rows.input);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg only reads the rows it is given.
        JSAMPROW row = const_cast<JSAMPROW>(rows.row(top + int(cinfo.next_scanline), scratch));
        if (!row)
            return Encoded::RowsGone;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return Encoded::Done;
}

} // namespace

RgbRows::RgbRows(const Bitmap& bitmap) : bitmap_(bitmap) {
    const std::vector<Colour>& palette = bitmap.palette();
    for (std::size_t i = 0; i < palette.size() && i < 256; ++i) {
        palette_[i * 3 + 0] = std::uint8_t(redOf(palette[i]));
        palette_[i * 3 + 1] = std::uint8_t(greenOf(palette[i]));
        palette_[i * 3 + 2] = std::uint8_t(blueOf(palette[i]));
    }
}

void RgbRows::read(int y, std::uint8_t* rgb) const {
    const std::uint8_t* src = bitmap_.scanLine(y);
    const int w = bitmap_.width();
    const auto fromPalette = [&](int index, std::uint8_t* out) {
        std::memcpy(out, palette_.data() + index * 3, 3);
    };
    switch (bitmap_.pixelFormat()) {
    case PixelFormat::Device:
    case PixelFormat::Bits32:
        bgrxToRgb(src, w, rgb);
        break;
    case PixelFormat::Bits24:
        for (int x = 0; x < w; ++x, src += 3, rgb += 3) {
            rgb[0] = src[2];
            rgb[1] = src[1];
            rgb[2] = src[0];
        }
        break;
    case PixelFormat::Bits16:
    case PixelFormat::Bits15: {
        const bool is16 = bitmap_.pixelFormat() == PixelFormat::Bits16;
        for (int x = 0; x < w; ++x, src += 2, rgb += 3) {
            const unsigned v = unsigned(src[0]) | (unsigned(src[1]) << 8);
            const unsigned r = is16 ? (v >> 11) & 31 : (v >> 10) & 31;
            const unsigned g = is16 ? (v >> 5) & 63 : (v >> 5) & 31;
            const unsigned b = v & 31;
            rgb[0] = std::uint8_t(expand5(int(r)));
            rgb[1] = std::uint8_t(is16 ? expand6(int(g)) : expand5(int(g)));
            rgb[2] = std::uint8_t(expand5(int(b)));
        }
        break;
    }
    case PixelFormat::Bits8:
        for (int x = 0; x < w; ++x, rgb += 3)
            fromPalette(src[x], rgb);
        break;
    case PixelFormat::Bits4:
        for (int x = 0; x < w; ++x, rgb += 3)
            fromPalette((x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4, rgb);
        break;
    case PixelFormat::Bits1:
        for (int x = 0; x < w; ++x, rgb += 3)
            fromPalette((src[x >> 3] >> (7 - (x & 7))) & 1, rgb);
        break;
    }
}

namespace {

// Encodes rows [top, top + height) through the sink; false when the rows stopped coming.
// Throws Error as writeJpeg.
bool writeRows(const RowSource& rows, int top, int height, OutputSink& sink) {
    std::vector<std::uint8_t> scratch(std::size_t(rows.width) * 4);
    std::vector<JOCTET> output(kOutputChunk);

    ErrorManager errors{};
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = errorExit;
    errors.pub.output_message = outputMessage;

    Destination destination{};
    destination.pub.init_destination = initDestination;
    destination.pub.empty_output_buffer = emptyOutputBuffer;
    destination.pub.term_destination = termDestination;
    destination.sink = &sink;
    destination.buffer = output.data();
    destination.size = output.size();

    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo); // a failed create leaves nothing to destroy
    cinfo.err = &errors.pub;
    const Encoded result = encode(cinfo, destination, rows, top, height, scratch.data());
    char message[JMSG_LENGTH_MAX] = {};
    if (result == Encoded::Failed && !errors.sinkError)
        errors.pub.format_message(reinterpret_cast<j_common_ptr>(&cinfo), message);
    jpeg_destroy_compress(&cinfo);
    if (errors.sinkError)
        std::rethrow_exception(errors.sinkError);
    if (result == Encoded::Failed)
        throw Error(QStringLiteral("JPEG hatası: %1").arg(QString::fromLocal8Bit(message)));
    return result == Encoded::Done;
}

int usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

// Strips of whole MCU rows, or fewer than two when the picture stays on one thread.
int stripRows(const RowSource& rows, const JpegThreads& threads, int& count) {
    count = 0;
    // A picture too high for the format fails as a whole, though its strips would not.
    if (rows.height > JPEG_MAX_DIMENSION ||
        std::int64_t(rows.width) * rows.height < threads.minPixels)
        return 0;
    const int mcuRows = (rows.height + 15) / 16;
    const int wanted = threads.strips > 0 ? threads.strips : std::min(usableCpus(), 8);
    const int perStrip = (mcuRows + wanted - 1) / std::max(1, wanted);
    count = (mcuRows + perStrip - 1) / perStrip;
    return perStrip * 16;
}

struct Strip {
    std::optional<jpeg::StripScan> scan;
    bool rowsGone = false;
};

enum class Split { Done, RowsGone, NotDone };

// Encodes each strip on a thread of its own and joins their files into the sink;
// NotDone (the sink untouched) when the picture is not split or a strip cannot be joined.
Split writeInStrips(const RowSource& rows, const JpegThreads& threads, OutputSink& sink) {
    int count = 0;
    const int height = stripRows(rows, threads, count);
    if (count < 2)
        return Split::NotDone;
    std::vector<Strip> strips(static_cast<std::size_t>(count));
    std::vector<std::thread> workers(strips.size());
    std::function<void(int)> encodeStrip;
    const auto start = [&workers, &encodeStrip](int k) {
        try {
            workers[std::size_t(k)] = std::thread(std::ref(encodeStrip), k);
        } catch (...) {
            // No thread: the strips are encoded again on one thread.
        }
    };
    // Rows still being decoded: a strip's thread is made once the strip above has taken
    // its first row. It then waits for its own, but no longer for the strip above to have
    // caught up with the decoder; and at most two threads wait for the decoder, which wakes
    // every waiting thread at each group of rows it finishes.
    encodeStrip = [&rows, &strips, &start, height, count](int k) {
        Strip& strip = strips[std::size_t(k)];
        const int top = k * height;
        const int rowsHere = std::min(height, rows.height - top);
        RowSource mine = rows;
        if (!rows.allThere && k + 1 < count)
            mine.row = [&rows, &start, k, top](int y, std::uint8_t* scratch) {
                const std::uint8_t* row = rows.row(y, scratch);
                if (row && y == top)
                    start(k + 1);
                return row;
            };
        try {
            MemorySink file;
            file.reserve(std::size_t(rows.width) * std::size_t(rowsHere) / 4);
            if (!writeRows(mine, top, rowsHere, file)) {
                strip.rowsGone = true;
                return;
            }
            strip.scan = jpeg::readStrip(file.take(), rows.width, rowsHere);
        } catch (...) {
            // Left without a scan: the whole picture is encoded again on one thread.
        }
    };
    for (int k = 0; k < (rows.allThere ? count : 1); ++k)
        start(k);
    // Each strip is joined as soon as it is done, while the later ones are still encoded;
    // the thread of a strip has been made (or failed to be) once the one before it ended.
    bool joined = true;
    bool rowsGone = false;
    jpeg::ScanJoiner joiner(rows.height);
    for (std::size_t k = 0; k < workers.size(); ++k) {
        if (!workers[k].joinable()) {
            joined = false;
            continue;
        }
        workers[k].join();
        Strip& strip = strips[k];
        rowsGone = rowsGone || strip.rowsGone;
        try {
            joined = joined && strip.scan && joiner.add(*strip.scan);
        } catch (...) {
            joined = false;
        }
        strip.scan.reset();
    }
    if (rowsGone)
        return Split::RowsGone;
    if (!joined)
        return Split::NotDone;
    const std::vector<std::uint8_t> file = joiner.finish();
    for (std::size_t at = 0; at < file.size(); at += kOutputChunk)
        sink.write(file.data() + at, std::min(kOutputChunk, file.size() - at));
    return Split::Done;
}

bool writePicture(const RowSource& rows, const JpegThreads& threads, OutputSink& sink) {
    switch (writeInStrips(rows, threads, sink)) {
    case Split::Done:
        return true;
    case Split::RowsGone:
        return false;
    case Split::NotDone:
        break;
    }
    return writeRows(rows, 0, rows.height, sink);
}

} // namespace

void writeJpeg(const Bitmap& bitmap, OutputSink& sink, const JpegThreads& threads) {
    if (bitmap.isEmpty())
        return;
    const RgbRows rgb(bitmap);
    RowSource rows{bitmap.width(), bitmap.height(), Input::Rgb, {}};
    if (bitmap.pixelFormat() == PixelFormat::Device || bitmap.pixelFormat() == PixelFormat::Bits32)
        rows = {bitmap.width(), bitmap.height(), Input::Bgrx,
                [&](int y, std::uint8_t*) { return bitmap.scanLine(y); }};
    else
        rows.row = [&](int y, std::uint8_t* scratch) {
            rgb.read(y, scratch);
            return static_cast<const std::uint8_t*>(scratch);
        };
    writePicture(rows, threads, sink);
}

bool writeJpegAsDecoded(RowProgress& progress, OutputSink& sink, const JpegThreads& threads) {
    const std::optional<RowProgress::Rows> decoded = progress.waitStarted();
    if (!decoded || decoded->width <= 0 || decoded->height <= 0)
        return false;
    const std::size_t rowBytes = std::size_t(decoded->width) * 4;
    const RowSource rows{decoded->width, decoded->height, Input::Bgrx,
                         [&](int y, std::uint8_t* scratch) -> const std::uint8_t* {
                             // Copied: the row may be freed once readRow is over.
                             const bool came = progress.readRow(y, [&](const std::uint8_t* row) {
                                 std::memcpy(scratch, row, rowBytes);
                             });
                             return came ? scratch : nullptr;
                         },
                         false};
    return writePicture(rows, threads, sink);
}

void saveJpegFile(const Bitmap& bitmap, const QString& path, FileSinkOptions options) {
    writeFileAtomically(path, options, [&](OutputSink& sink) { writeJpeg(bitmap, sink); });
}

} // namespace velamo
