#include "dienst/programm.h"

int main(int argc, char* argv[]) {
    return kelvaroProgramm(argc, argv);
}
