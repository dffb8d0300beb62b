/*
 * Sets the memory policy before runVelamo allocates anything, then returns its exit code.
 */
#include "app/entry.h"
#include "raster/memory_policy.h"

int main(int argc, char** argv) {
    velamo::useFreshPagesForLargeBlocks();
    return velamo::runVelamo(argc, argv);
}
