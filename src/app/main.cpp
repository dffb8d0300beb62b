#include "app/entry.h"
#include "raster/memory_policy.h"

int main(int argc, char** argv) {
    velamo::useFreshPagesForLargeBlocks();
    velamo::reusePictureMemory();
    return velamo::runVelamo(argc, argv);
}
