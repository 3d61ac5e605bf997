#include "cli/CommandLine.h"
#include "dialogue/RunProgram.h"

int main(int argc, char** argv) {
    if (argc > 1) return keldran::runCommandLine(argc, argv);
    return keldran::runDialogue();
}
