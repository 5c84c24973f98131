#pragma once

#include <array>

// Enumerations of the records, in index order; the charge evaluation compares
// LadeProgrammArt by index. The name tables give the stored text forms.
enum class DaciaKontaktMode { An, Aus, Stunden };
inline constexpr std::array<const char*, 3> daciaKontaktModeNamen{"An", "Aus", "Stunden"};

enum class LadeProgrammArt { Kein_Programm, Beginnen_am, Beenden_am, Beenden80_am };
inline constexpr std::array<const char*, 4> ladeProgrammArtNamen{"Kein_Programm", "Beginnen_am",
                                                                 "Beenden_am", "Beenden80_am"};

enum class KlimaProgramm { Kein_Programm, Beginnen_am };
inline constexpr std::array<const char*, 2> klimaProgrammNamen{"Kein_Programm", "Beginnen_am"};

// Program variant; not stored.
enum class Programmart { Handy, PC, Proxy };

// Pending-command level of the minute cycle; not stored.
enum class Befehle { keine, wenig, viel };
