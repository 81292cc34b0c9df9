// The lobby's look: black lists and fields with lime-green text over a stretched background.
#pragma once

#include <QString>

namespace quorvane::style {

QString mainWindowSheet();

}  // namespace quorvane::style
