// The user's commands as data, so a test row can list the keys pressed in turn.
#pragma once

#include <cstdint>
#include <vector>

#include "cadence/phase_commands.h"
#include "cadence/phase_table.h"

namespace cadence::test {

enum class Key { kHome, kInsert, kDelete, kResetAll };

struct Step {
  Key key;
  int32_t currentFrame;  // not read by kResetAll
  bool ctrlHeld;
};

inline void Run(PhaseTable& table, const Step& step) {
  switch (step.key) {
    case Key::kHome:
      RestartCycleAt(table, step.currentFrame, step.ctrlHeld);
      break;
    case Key::kInsert:
      ShiftPhasesFrom(table, step.currentFrame, 1, step.ctrlHeld);
      break;
    case Key::kDelete:
      ShiftPhasesFrom(table, step.currentFrame, 4, step.ctrlHeld);
      break;
    case Key::kResetAll:
      table.Reset();
      break;
  }
}

inline void RunAll(PhaseTable& table, const std::vector<Step>& steps) {
  for (const Step& step : steps) Run(table, step);
}

}  // namespace cadence::test
