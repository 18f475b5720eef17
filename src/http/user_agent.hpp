#pragma once
// How the program names itself to the servers it asks: the product and the version it was
// built as, and what is asking ("Ondalume/0.2.8 (title follower)"). A few services were told
// an agent of their own once and keep it; those are written where they are used.
#include <string>
#include <string_view>

namespace ondalume {

// "Ondalume/<version>", followed by " (<purpose>)" when a purpose is given.
std::string product_user_agent(std::string_view purpose = {});

}  // namespace ondalume
