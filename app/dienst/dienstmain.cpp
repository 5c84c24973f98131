// kelvaro-dienst: what "kelvaro --headless" and "kelvaro --status" run.
#include "dienst/ohnefenster.h"

int main(int argc, char* argv[]) {
    return ohneFensterAusfuehren(argc, argv);
}
