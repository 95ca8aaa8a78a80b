// The vector sums agree with the plain ones on rows of every length and alignment, with
// samples at both ends of the range, where saturating arithmetic would show a slip; the sums
// of one pass agree with the sums taken one by one.
#include "analysis/row_measures.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace analysis {
namespace {

template <typename Sample>
void ExpectVectorAndPlainAgree() {
  std::mt19937 random(5);
  constexpr uint32_t kTop = sizeof(Sample) == 1 ? 255 : 65535;
  for (size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 720u, 1921u, 70000u}) {
    for (size_t shift : {0u, 3u}) {
      std::vector<Sample> rows(6 * (n + shift) + 1);
      for (Sample& v : rows) {
        const uint32_t pick = random() % 4;
        v = static_cast<Sample>(pick == 0 ? 0 : pick == 1 ? kTop : random() % (kTop + 1));
      }
      const Sample* up = rows.data() + shift;
      const Sample* mid = up + n + shift;
      const Sample* down = mid + n + shift;
      if constexpr (sizeof(Sample) == 2) {
        EXPECT_EQ(rows::CombSse2(up, mid, down, n), rows::CombPlain(up, mid, down, n)) << n;
      }
      const rows::RowTrio<Sample> current{up, mid, down};
      const rows::RowTrio<Sample> previous{down + n + shift, down + 2 * (n + shift),
                                           down + 3 * (n + shift)};
      for (uint32_t level : {0u, 8u, kTop / 32, kTop}) {
        EXPECT_EQ(rows::ChangeSse2(up, down, n, level), rows::ChangePlain(up, down, n, level))
            << n << " " << level;
        const rows::RowSums plain = rows::SumsPlain(current, previous, n, level);
        EXPECT_EQ(rows::SumsSse2(current, previous, n, level), plain) << n << " " << level;
#if VELBRIN_HAVE_AVX2
        if constexpr (sizeof(Sample) == 1) {
          if (rows::HaveAvx2()) {
            EXPECT_EQ(rows::SumsAvx2(current, previous, n, level), plain) << n << " " << level;
          }
        }
#endif
      }
    }
  }
}

TEST(RowMeasuresTest, VectorAndPlainAgree) {
  if (!rows::HaveSse2()) GTEST_SKIP() << "no SSE2 on this machine";
  ExpectVectorAndPlainAgree<uint8_t>();
  ExpectVectorAndPlainAgree<uint16_t>();
}

TEST(RowMeasuresTest, CombCountsOnlyRowsOutsideBothNeighbours) {
  const uint8_t up[] = {10, 10, 50, 200, 0};
  const uint8_t mid[] = {30, 20, 40, 100, 255};
  const uint8_t down[] = {20, 30, 45, 90, 255};
  // 10 above both, between, 5 below both, between, level with one neighbour.
  EXPECT_EQ(rows::CombPlain(up, mid, down, 5), 15u);
  EXPECT_EQ(rows::ChangePlain(up, down, 5, 8), (rows::RowChange{10u + 20u + 5u + 110u + 255u, 4u}));
  // Each frame's middle row between the other's neighbours, and the move of the middle rows.
  const rows::RowSums s = rows::Sums({up, mid, down}, {down, up, mid}, 5, 8);
  EXPECT_EQ(
      s, (rows::RowSums{15u, rows::CombPlain(up, up, down, 5), rows::CombPlain(down, mid, mid, 5),
                        rows::ChangePlain(up, mid, 5, 8)}));
}

// A sample moved where it changed by more than the level, not by as much.
TEST(RowMeasuresTest, OnlyChangesAboveTheLevelCountAsMoved) {
  const uint8_t a[] = {0, 0, 0, 255, 100};
  const uint8_t b[] = {8, 9, 0, 246, 91};
  EXPECT_EQ(rows::Change(a, b, 5, 8), (rows::RowChange{8u + 9u + 9u + 9u, 3u}));
  const uint16_t wa[] = {0, 0, 65535};
  const uint16_t wb[] = {2048, 2049, 0};
  EXPECT_EQ(rows::Change(wa, wb, 3, 2048), (rows::RowChange{2048u + 2049u + 65535u, 2u}));
}

// Words reach past what a byte holds and a sum past 32 bits.
TEST(RowMeasuresTest, WordsSumInFull) {
  const uint16_t up[] = {0, 65535, 1000};
  const uint16_t mid[] = {65535, 0, 1020};
  const uint16_t down[] = {0, 65535, 1010};
  EXPECT_EQ(rows::Sums({up, mid, down}, {up, mid, down}, 3, 0).asIs, 65535u + 65535u + 10u);
  EXPECT_EQ(rows::Change(up, mid, 3, 0).sum, 65535u + 65535u + 20u);
  const std::vector<uint16_t> high(70000, 65535), low(70000, 0);
  EXPECT_EQ(rows::Change(high.data(), low.data(), high.size(), 0),
            (rows::RowChange{70000ull * 65535, 70000}));
}

}  // namespace
}  // namespace analysis
