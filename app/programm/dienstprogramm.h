// The lean program "kelvaro-dienst": the modes without a window, linked
// without the widget and display libraries, so that the service holds a
// good deal less memory than the window.
#pragma once

// Replaces this process by the lean program, with the same arguments and
// environment, when it is found beside this one (build tree) or at its
// installed place relative to it. Returns only when it cannot; the caller
// then runs the mode itself.
void wechsleZumDienstprogramm(char* argv[]);
