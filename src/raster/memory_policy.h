#pragma once
// How the process takes memory from the system and gives it back.

namespace velamo {

// Large blocks (clipboard bytes, decoder images) get pages of their own, mapped when
// allocated and unmapped when freed: memory goes back to the system after every capture
// instead of staying in the heap, and a new block never holds what an old one held.
void useFreshPagesForLargeBlocks();

} // namespace velamo
