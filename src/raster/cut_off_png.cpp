// PNG: the chunks are walked by their lengths. libpng refuses a stream that ends early, but
// only after the picture's memory is taken; the walk refuses one cut in or before its
// image data from the chunk headers alone. Where the image data may be complete (the data
// ends after an image data chunk, or in a chunk after them), libpng's verdict stands.
#include "raster/cut_off_formats.h"
#include "raster/png_chunks.h"

namespace velamo::cutoff {

bool pngCutOff(ByteReader b) {
    bool imageData = false, afterImageData = false;
    PngChunks chunks(b);
    while (const std::optional<PngChunk> chunk = chunks.next()) {
        if (chunk->length > 0x7FFFFFFFu)
            return false; // not a stream libpng reads
        const bool isImageData = chunk->is("IDAT");
        if (chunk->is("IEND"))
            return false;
        imageData = imageData || isImageData;
        afterImageData = afterImageData || (imageData && !isImageData);
        if (!chunk->bodyThere) // the chunk's data ends early (its CRC may be missing)
            return !afterImageData;
    }
    return !imageData; // between chunks, or in a chunk's length and type
}

} // namespace velamo::cutoff
