// The program's name as its main window and its message boxes show it.
#pragma once

namespace quorvane {

inline constexpr const char* kProgramTitle = "Quorvane Alpha Version 3836";

}  // namespace quorvane
