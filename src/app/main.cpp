#include "app/entry.h"

int main(int argc, char** argv) {
    return velamo::runVelamo(argc, argv);
}
