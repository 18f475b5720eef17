// Semantic version order, which decides whether an update is offered.
#include "update/version.hpp"

#include <gtest/gtest.h>

using ondalume::update::compare_versions;
using ondalume::update::parse_version;

TEST(Version, OrdersAsSemanticVersions) {
  struct Case {
    const char* a;
    const char* b;
    int expected;  // sign of compare(a, b)
  };
  const Case cases[] = {
      {"0.2.9", "0.2.8", 1},
      {"0.2.8", "0.2.8", 0},
      {"0.2.10", "0.2.9", 1},  // numbers, not text
      {"0.10.0", "0.9.99", 1},
      {"1.0.0", "0.99.99", 1},
      {"0.2.7", "0.2.8", -1},
      {"v0.3.0", "0.2.8", 1},
      {"0.2.8+build.7", "0.2.8", 0},
      {"1.0.0-alpha", "1.0.0", -1},
      {"0.3.0-rc.1", "0.2.8", 1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-beta", "1.0.0-alpha", 1},
  };
  for (const auto& c : cases) {
    auto a = parse_version(c.a), b = parse_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(compare_versions(*a, *b)), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(compare_versions(*b, *a)), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(Version, RefusesTextThatIsNotASemanticVersion) {
  for (const char* text :
       {"", "0.2", "0.2.8.1", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "1.2.3-01", " 1.2.3",
        "1.2.3 ", "-1.2.3", "1.2.3+", "99999999999999999999.0.0", "latest"}) {
    EXPECT_FALSE(parse_version(text)) << '"' << text << '"';
  }
}
