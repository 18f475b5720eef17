#pragma once
// The calendar time of the user's time zone.
#include <ctime>

namespace ondalume {

// `when` as the user's clock and calendar show it.
std::tm local_time(std::time_t when);

}  // namespace ondalume
