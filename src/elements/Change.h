// Setters of the elements signal only real changes; this is the one place that decides it.
#pragma once

namespace quorvane {

// Stores value in member and returns whether that changed it.
template <typename T, typename U>
bool changeValue(T& member, const U& value) {
    if (member == value) {
        return false;
    }
    member = value;
    return true;
}

}  // namespace quorvane
