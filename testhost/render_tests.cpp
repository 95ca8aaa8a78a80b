// RenderFrame against pictures fenced by canaries and inaccessible pages: which source pictures
// it asks for, in which order, and every byte it writes.
#include <string>
#include <vector>

#include "fake_host.h"
#include "harness.h"
#include "host_layout.h"
#include "plugin.h"
#include "render_check.h"
#include "test_cases.h"

namespace testhost {
namespace {

constexpr int32_t kFrame = 10;

struct PhaseRow {
  uint8_t stored;
  bool fieldOrderSwapped;
  Build expected;
};

// Stored phases 0 and 1 weave, anything from 2 up to 255 passes through, in either field order.
const PhaseRow kPhaseRows[] = {
    {0, false, Build::kWoven},         {0, true, Build::kWoven},
    {1, false, Build::kWoven},         {1, true, Build::kWoven},
    {2, false, Build::kPassThrough},   {2, true, Build::kPassThrough},
    {3, false, Build::kPassThrough},   {4, true, Build::kPassThrough},
    {5, false, Build::kPassThrough},   {7, true, Build::kPassThrough},
    {128, false, Build::kPassThrough}, {255, true, Build::kPassThrough},
};

void BuildFollowsStoredPhase() {
  StartSession();
  for (const PhaseRow& row : kPhaseRows) {
    std::vector<uint8_t> entries = DefaultPattern();
    entries[kFrame] = row.stored;
    WriteTable(entries);
    RenderAndCheck(kFrame, row.expected, row.fieldOrderSwapped, {},
                   "phase " + std::to_string(row.stored) +
                       (row.fieldOrderSwapped ? ", field order swapped" : ""));
  }
}

struct ShapeRow {
  const char* label;
  RenderShape shape;
};

const ShapeRow kShapeRows[] = {
    {"odd height, padded rows", {5, 7, 8, 2}},
    {"even height, padded rows", {5, 6, 9, 1}},
    {"rows without padding, last row at the guard", {5, 6, 5, 0}},
    {"odd height, last row at the guard", {4, 5, 4, 0}},
    {"padded rows, last row at the guard", {3, 3, 7, 0}},
    {"one pixel", {1, 1, 1, 0}},
    {"one row", {9, 1, 12, 1}},
    {"wide picture", {720, 31, 736, 1}},
    // Rows without padding and more than a mebibyte in all: one run, which is copied in one
    // string move where the processor makes those fast.
    {"packed picture of over a mebibyte", {256, 683, 256, 0}},
    {"height 0", {5, 0, 8, 2}},
    {"width 0", {0, 4, 3, 1}},
};

void EveryShapeOnlyInsideThePicture() {
  StartSession();
  WriteTable(DefaultPattern());
  for (const ShapeRow& row : kShapeRows) {
    RenderAndCheck(5, Build::kWoven, false, row.shape, std::string(row.label) + ", woven");
    RenderAndCheck(6, Build::kWoven, true, row.shape, std::string(row.label) + ", woven swapped");
    RenderAndCheck(7, Build::kPassThrough, false, row.shape, std::string(row.label) + ", passed");
  }
}

// Frame 0 has phase 0 in the default pattern, so the picture before it is woven in.
void FrameZeroWeavesThePictureBefore() {
  StartSession();
  HandleMessage(message::kEditOpened, 0);
  RenderAndCheck(0, Build::kWoven);
  RenderAndCheck(0, Build::kWoven, true, {4, 4, 4, 0});
}

void FreshTableWeavesEveryFrame() {
  StartSession();
  for (int32_t frame : {0, 2, 3, 4, 2047, 4095})
    Check(ObservedBuild(frame) == Build::kWoven,
          "frame " + std::to_string(frame) + " of a fresh table not woven");
  // Past the end the last entry's cycle runs on: 0 then 1, 2, 3, 4.
  Check(ObservedBuild(4096) == Build::kWoven, "frame 4096 of a fresh table not woven");
  Check(ObservedBuild(4097) == Build::kPassThrough,
        "frame 4097 of a fresh table not passed through");
}

struct PastEndRow {
  uint8_t last;
  int32_t frame;
  Build expected;
};

// Entry 4095 holds `last`; frame 4096 + k takes (last + k + 1) mod 5.
const PastEndRow kPastEndRows[] = {
    {0, 4096, Build::kWoven},         {0, 4097, Build::kPassThrough},
    {0, 4100, Build::kWoven},         {4, 4096, Build::kWoven},
    {4, 4097, Build::kWoven},         {4, 4098, Build::kPassThrough},
    {9, 4096, Build::kWoven},         {9, 4097, Build::kWoven},
    {9, 4098, Build::kPassThrough},   {9, 4100, Build::kPassThrough},
    {9, 4101, Build::kWoven},         {7, 4096, Build::kPassThrough},
    {7, 4097, Build::kPassThrough},   {7, 4098, Build::kWoven},
    {255, 4096, Build::kWoven},       {255, 4100, Build::kWoven},
    {255, 4102, Build::kPassThrough},
};

void PastTheEndLastEntryRunsOn() {
  StartSession();
  for (const PastEndRow& row : kPastEndRows) {
    std::vector<uint8_t> entries = DefaultPattern();
    entries[4095] = row.last;
    WriteTable(entries);
    RenderAndCheck(
        row.frame, row.expected, false, {},
        "last entry " + std::to_string(row.last) + ", frame " + std::to_string(row.frame));
  }
}

const TestCase kCases[] = {
    {"RenderFrame weaves phases 0 and 1 and passes every other stored byte",
     BuildFollowsStoredPhase},
    {"RenderFrame writes only the picture, in every shape", EveryShapeOnlyInsideThePicture},
    {"RenderFrame of frame 0 weaves in the picture before it", FrameZeroWeavesThePictureBefore},
    {"RenderFrame on a fresh table weaves every frame", FreshTableWeavesEveryFrame},
    {"RenderFrame past the end follows the last entry's cycle", PastTheEndLastEntryRunsOn},
};

}  // namespace

std::span<const TestCase> RenderCases() { return kCases; }

}  // namespace testhost
