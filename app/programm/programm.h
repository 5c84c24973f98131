// The program's entry: the window, or one of the modes without it.
#pragma once

#include "dienst/ohnefenster.h"

// Without options the window starts; the options of ohneFenster() run
// without a window, in this process.
int kelvaroProgramm(int argc, char* argv[], const Pruefvorgaben& vorgaben = {});
