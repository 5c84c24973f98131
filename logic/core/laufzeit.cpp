/*
 * Creates the shared process state on the first call and keeps it.
 */
#include "core/laufzeit.h"

Laufzeit& laufzeit() {
    static Laufzeit l;
    return l;
}
