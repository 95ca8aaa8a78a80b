// The vector sums agree with the plain ones on rows of every length and alignment, with
// samples at both ends of the range, where saturating arithmetic would show a slip.
#include "analysis/row_measures.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace analysis {
namespace {

TEST(RowMeasuresTest, VectorAndPlainAgree) {
  if (!rows::HaveSse2()) GTEST_SKIP() << "no SSE2 on this machine";
  std::mt19937 random(5);
  for (size_t n : {0u, 1u, 15u, 16u, 17u, 63u, 720u, 1921u, 70000u}) {
    for (size_t shift : {0u, 3u}) {
      std::vector<uint8_t> rows(3 * (n + shift) + 1);
      for (uint8_t& v : rows) {
        const uint32_t pick = random() % 4;
        v = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(random());
      }
      const uint8_t* up = rows.data() + shift;
      const uint8_t* mid = up + n + shift;
      const uint8_t* down = mid + n + shift;
      EXPECT_EQ(rows::CombSse2(up, mid, down, n), rows::CombPlain(up, mid, down, n)) << n;
      EXPECT_EQ(rows::ChangeSse2(up, down, n), rows::ChangePlain(up, down, n)) << n;
    }
  }
}

TEST(RowMeasuresTest, CombCountsOnlyRowsOutsideBothNeighbours) {
  const uint8_t up[] = {10, 10, 50, 200, 0};
  const uint8_t mid[] = {30, 20, 40, 100, 255};
  const uint8_t down[] = {20, 30, 45, 90, 255};
  // 10 above both, between, 5 below both, between, level with one neighbour.
  EXPECT_EQ(rows::CombPlain(up, mid, down, 5), 15u);
  EXPECT_EQ(rows::Comb(up, mid, down, 5), 15u);
  EXPECT_EQ(rows::ChangePlain(up, down, 5), 10u + 20u + 5u + 110u + 255u);
}

}  // namespace
}  // namespace analysis
