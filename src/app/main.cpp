/*
 * Hands the command line to ProgramStart and exits with its result.
 */
#include "app/ProgramStart.h"

int main(int argc, char** argv) {
    return app::ProgramStart(argc, argv);
}
