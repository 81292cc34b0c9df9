// The ports every room uses unless its host chose others, and the one port that is fixed: the
// settings fill these in, the host opens them, port mapping forwards them and the map transfer
// listens on its own.
#pragma once

#include <QtGlobal>

namespace quorvane {

inline constexpr const char* kDesignedRoomPort = "8501";
inline constexpr const char* kDesignedGamePort = "23513";
inline constexpr quint16 kMapFilePort = 27020;

}  // namespace quorvane
