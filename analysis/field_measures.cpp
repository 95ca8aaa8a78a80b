#include "analysis/field_measures.h"

#include <algorithm>

#include "analysis/row_measures.h"

namespace analysis {

template <typename Sample>
FrameMeasures MeasureFrame(const LumaPlane<Sample>& previous, const LumaPlane<Sample>& current) {
  FrameMeasures m;
  const int32_t h = current.height;
  const size_t w = static_cast<size_t>(current.width);
  if (w == 0 || h == 0) return m;

  // A level of 8 bits is 2^(bits - 8) levels of the clip's depth: a power of two, so 8-bit
  // samples shifted up to any depth measure exactly as they do at 8 bits.
  const double level = static_cast<double>(1u << (current.bits - 8));
  const uint32_t movedLevel = rows::kMovedLevel << (current.bits - 8);
  // Rows 1 to h - 2 have both neighbours. In the woven pictures a row and its neighbours
  // come from different frames; which is which alternates from row to row.
  uint64_t asIs = 0;
  uint64_t woven[2] = {0, 0};
  uint64_t change[2] = {0, 0};
  uint64_t moved[2] = {0, 0};
  const auto addChange = [&](int32_t r, rows::RowChange c) {
    change[r % 2] += c.sum;
    moved[r % 2] += c.moved;
  };
  for (int32_t r = 1; r + 1 < h; ++r) {
    const rows::RowSums s =
        rows::Sums({current.Row(r - 1), current.Row(r), current.Row(r + 1)},
                   {previous.Row(r - 1), previous.Row(r), previous.Row(r + 1)}, w, movedLevel);
    asIs += s.asIs;
    const bool even = r % 2 == 0;
    woven[0] += even ? s.previousMid : s.currentMid;  // previous frame's field in the even rows
    woven[1] += even ? s.currentMid : s.previousMid;
    addChange(r, s.change);
  }
  addChange(0, rows::Change(previous.Row(0), current.Row(0), w, movedLevel));
  if (h > 1) addChange(h - 1, rows::Change(previous.Row(h - 1), current.Row(h - 1), w, movedLevel));

  const double combPixels = static_cast<double>(w) * std::max(h - 2, 1);
  m.combAsIs = static_cast<double>(asIs) / combPixels / level;
  m.combWoven[0] = static_cast<double>(woven[0]) / combPixels / level;
  m.combWoven[1] = static_cast<double>(woven[1]) / combPixels / level;
  const double evenRows = (h + 1) / 2;
  const double oddRows = std::max(h / 2, 1);
  m.evenChange = static_cast<double>(change[0]) / (static_cast<double>(w) * evenRows) / level;
  m.oddChange = static_cast<double>(change[1]) / (static_cast<double>(w) * oddRows) / level;
  m.evenMoved = static_cast<double>(moved[0]) / (static_cast<double>(w) * evenRows);
  m.oddMoved = static_cast<double>(moved[1]) / (static_cast<double>(w) * oddRows);
  return m;
}

template <typename Sample>
std::array<double, 2> ColourChange(const LumaPlane<Sample>& previous,
                                   const LumaPlane<Sample>& current) {
  const int32_t h = current.height;
  const size_t w = static_cast<size_t>(current.width);
  if (w == 0 || h == 0) return {0, 0};
  const uint32_t movedLevel = rows::kMovedLevel << (current.bits - 8);
  uint64_t change[2] = {0, 0};
  for (int32_t r = 0; r < h; ++r)
    change[r % 2] += rows::Change(previous.Row(r), current.Row(r), w, movedLevel).sum;
  const double level = static_cast<double>(1u << (current.bits - 8));
  const double evenRows = (h + 1) / 2;
  const double oddRows = std::max(h / 2, 1);
  return {static_cast<double>(change[0]) / (static_cast<double>(w) * evenRows) / level,
          static_cast<double>(change[1]) / (static_cast<double>(w) * oddRows) / level};
}

template FrameMeasures MeasureFrame(const LumaPlane<uint8_t>&, const LumaPlane<uint8_t>&);
template std::array<double, 2> ColourChange(const LumaPlane<uint8_t>&, const LumaPlane<uint8_t>&);
template std::array<double, 2> ColourChange(const LumaPlane<uint16_t>&, const LumaPlane<uint16_t>&);
template FrameMeasures MeasureFrame(const LumaPlane<uint16_t>&, const LumaPlane<uint16_t>&);

}  // namespace analysis
