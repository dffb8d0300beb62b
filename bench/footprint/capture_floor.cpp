// The floor of a capture, for the desktop bench: a PNG file's pixel data inflated and
// unfiltered on one thread while another encodes an already decoded copy (JPEG on that one
// thread, BMP at 24 bits, or PNG) into memory, as a capture's two threads would at best. Prints the
// milliseconds of one such run; the clipboard transfer, measured beside it, is added by the bench.
#include "raster/bmp_writer.h"
#include "raster/jpeg_writer.h"
#include "raster/output_sink.h"
#include "raster/picture_limits.h"
#include "raster/png_decoder.h"
#include "raster/png_writer.h"

#include <QByteArray>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

int main(int argc, char** argv) {
    enum class Output { Jpeg, Bmp, Png };
    std::optional<Output> output;
    if (argc == 3)
        for (const auto& [name, kind] :
             {std::pair{"jpg", Output::Jpeg}, std::pair{"bmp", Output::Bmp},
              std::pair{"png", Output::Png}})
            if (std::strcmp(argv[2], name) == 0)
                output = kind;
    if (!output) {
        std::fprintf(stderr, "usage: capture_floor PNG jpg|bmp|png\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "capture_floor: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray png = file.readAll();
    const std::optional<velamo::Bitmap> decoded =
        velamo::decodeWholePng(png, velamo::kMaxPicturePixels);
    if (!decoded) {
        std::fprintf(stderr, "capture_floor: %s is no PNG the whole path decodes\n", argv[1]);
        return 1;
    }
    // A first run untimed: the code and the encoder's tables are loaded, as in a running
    // program.
    double ms = 0;
    for (int run = 0; run < 2; ++run) {
        velamo::MemorySink sink;
        sink.reserve(std::size_t(decoded->byteSize()));
        const auto start = std::chrono::steady_clock::now();
        std::thread encoder([&] {
            switch (*output) {
            case Output::Jpeg:
                velamo::writeJpeg(*decoded, sink, velamo::JpegThreads{1});
                break;
            case Output::Bmp:
                velamo::writeBmp(*decoded, sink, 24);
                break;
            case Output::Png:
                velamo::writePng(*decoded, sink);
                break;
            }
        });
        const std::optional<velamo::Bitmap> bitmap =
            velamo::decodeWholePng(png, velamo::kMaxPicturePixels);
        encoder.join();
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                 .count();
        if (!bitmap)
            return 1;
    }
    std::printf("%.0f\n", ms);
    return 0;
}
