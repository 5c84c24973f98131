#include "dienst/dienstprogramm.h"
#include "dienst/programm.h"

int main(int argc, char* argv[]) {
    if (ohneFenster(argc, argv)) {
        wechsleZumDienstprogramm(argv);
    }
    return kelvaroProgramm(argc, argv);
}
