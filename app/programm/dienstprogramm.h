// The lean program "kelvaro-dienst": the modes without a window, linked
// without the widget and display libraries, so that the service holds a
// good deal less memory than the window.
#pragma once

// Replaces this process by the lean program, with the same arguments and
// environment, when it is found beside this one (build tree) or at its
// installed place relative to it. Returns when it is not found; the caller
// then runs the mode itself. When it is found but cannot be started, the
// process ends with status 127: the database driver is already cleaned up
// for the hand-over and cannot be set up again here.
void wechsleZumDienstprogramm(char* argv[]);
