#pragma once

// "Vislamp_" and the program's fixed GUID: on Linux the name of the lock file and,
// with ".socket", of the socket through which a second copy reaches the first; on
// Windows the name of the single-instance mutex.
inline constexpr const char* SingleInstanceName = "Vislamp_5B2E8C1A-7D43-4F69-9A0E-3C81D6B4F27A";
