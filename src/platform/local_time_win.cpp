#include <time.h>

#include "platform/local_time.hpp"

namespace ondalume {

std::tm local_time(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);  // std::localtime shares one result between threads
  return local;
}

}  // namespace ondalume
