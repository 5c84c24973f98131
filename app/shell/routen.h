// The table of named screens.
#pragma once

class Navigator;

void registriereRouten(Navigator& navigator);
