// What differs between the two ways the test host runs the plug-in: as a DLL loaded by
// Windows (under Wine), and in a CPU emulator inside a native process. The cases see only
// this; everything they hand the plug-in is editor memory (guarded_memory.h).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "harness.h"

namespace testhost {

// Once, before anything else runs.
void PrepareProcess();

// The plug-in to load when the command line names none.
const char* DefaultPluginPath();

// The processor the plug-in runs on, where the back-end has a choice: the emulator offers
// "plain", its own and the default, and "fast-strings", the same announcing fast string moves.
// Under Windows the processor is the machine's. Before LoadModule; false for a name not offered.
bool ChooseProcessor(const std::string& name);

// Loads the module at `path`; false with a message when that fails.
bool LoadModule(const std::string& path, std::string& error);
// Unloads the module and loads it again: its state starts from scratch.
bool ReloadModule();
void UnloadModule();

// Where the module lies; its headers can be read there.
uint32_t ModuleBase();
// The module's exports as the loader resolves them; 0 when there is none.
uint32_t ExportByName(const char* name);
uint32_t ExportByOrdinal(uint16_t ordinal);
// The protection of the module's page at `address` as the loader set it.
bool IsExecutable(uint32_t address);
bool IsWritable(uint32_t address);

// Calls `address` in the module with the C calling convention and returns eax. Anything that
// went wrong inside the call (a fault, a stray access) fails the running case, naming `name`.
uint32_t CallModule(const char* name, uint32_t address, std::initializer_list<uint32_t> args);
// The same, checking the convention itself: the arguments are left for the caller to remove,
// and ebx, esi, edi and ebp come back as they went in.
void CallCheckingConvention(const char* name, uint32_t address,
                            std::initializer_list<uint32_t> args);

// The editor's service table, for byte 96 of the record handed to callbacks.
const void* ServiceTable();
// Ctrl as the plug-in's GetKeyState sees it.
void SetCtrlHeld(bool held);

// Text in code page 932 decoded, and encoded back; nothing when it does not convert exactly.
std::optional<std::wstring> DecodeCodePage932(std::string_view bytes);
std::optional<std::string> EncodeCodePage932(std::wstring_view text);

// Runs a case; false when it ended in a fault that the back-end caught, described in `fault`.
bool RunCase(void (*body)(), std::string& fault);

// The checks of the back-end's own machinery, run before it is trusted with the plug-in.
std::span<const TestCase> BackendSelfCheckCases();

}  // namespace testhost
