#pragma once
// How the process takes memory from the system and gives it back.

namespace velamo {

// Large blocks (clipboard bytes, decoder images) get pages of their own, mapped when
// allocated and unmapped when freed: memory goes back to the system after every capture
// instead of staying in the heap, and a new block never holds what an old one held.
void useFreshPagesForLargeBlocks();

// The pixel memory of a freed picture is kept for the next picture of its size (see
// pixel_pages.h), so that a capture neither faults in new pages nor frees old ones; the
// program gives it back with releaseSparePixelBlocks() when it is to hold as little as it
// can (its window hidden, no capture under way).
void reusePictureMemory();

// Gives the free pages of every heap back to the system: the heaps of the threads that
// encoded a picture keep their freed buffers otherwise, a few megabytes for a 4K JPEG.
void returnFreeHeapPages();

} // namespace velamo
