#include "emu/plugin_machine.h"

#include <gtest/gtest.h>

#include <cstring>

namespace emu {
namespace {

TEST(PluginMachine, LoadsThePlugin) {
  std::string error;
  auto machine = PluginMachine::Load(VELBRIN_QVF_PATH, error);
  ASSERT_NE(machine, nullptr) << error;
  const uint32_t get = machine->Export("GetFilterTable");
  ASSERT_NE(get, 0u);
  const uint32_t table = machine->Call("GetFilterTable", get, {});
  for (const auto& f : machine->TakeFailures()) ADD_FAILURE() << f.what;
  for (const auto& v : machine->TakeViolations()) ADD_FAILURE() << v.ToString();
  uint32_t flags = 0;
  std::memcpy(&flags, reinterpret_cast<const void*>(uintptr_t{table}), 4);
  EXPECT_EQ(flags, 0x44040000u);
}

}  // namespace
}  // namespace emu
