/*
 * Tries the lean program first for windowless modes, otherwise continues here.
 */
#include "programm/dienstprogramm.h"
#include "programm/programm.h"

int main(int argc, char* argv[]) {
    if (ohneFenster(argc, argv)) {
        wechsleZumDienstprogramm(argv);
    }
    return kelvaroProgramm(argc, argv);
}
