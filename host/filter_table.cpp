#include "host/filter_table.h"

#include "abi/editor_abi.h"
#include "host/callbacks.h"

namespace host {
namespace {

// Shift-JIS (code page 932) texts, spelled out byte by byte so that the source file's own
// encoding cannot change them.

// "手動Velbrin解除"
constexpr char kName[] =
    "\x8E\xE8\x93\xAE"
    "Velbrin"
    "\x89\xF0\x8F\x9C";

// "すべてのフレームを初期値にする": fifteen double-byte characters
constexpr char kResetLabel[] =
    "\x82\xB7\x82\xD7\x82\xC4\x82\xCC\x83\x74\x83\x8C\x81\x5B\x83\x80"
    "\x82\xF0\x8F\x89\x8A\xFA\x92\x6C\x82\xC9\x82\xB7\x82\xE9";

// "手動Velbrinインターレース解除 version 0.03 by Tobrel"
constexpr char kInformation[] =
    "\x8E\xE8\x93\xAE"
    "Velbrin"
    "\x83\x43\x83\x93\x83\x5E\x81\x5B\x83\x8C\x81\x5B\x83\x58\x89\xF0\x8F\x9C"
    " version 0.03 by Tobrel";

static_assert(sizeof(kName) == 15 + 1);
static_assert(sizeof(kResetLabel) == 30 + 1);
static_assert(sizeof(kInformation) == 52 + 1);

// The one check item, which the editor shows as a push button (default -1).
const char* checkLabels[] = {kResetLabel};
int32_t checkDefaults[] = {-1};

// Writable like the editor expects, though the plug-in itself never touches it again.
constinit editor_abi::FilterTable filterTable = {
    .flags = editor_abi::kFilterFlags,
    .unused4 = {},
    .name = kName,
    .unused16 = {},
    .checkCount = 1,
    .checkLabels = checkLabels,
    .checkDefaults = checkDefaults,
    .render = RenderFrame,
    .startup = Startup,
    .shutdown = Shutdown,
    .unused60 = 0,
    .windowProc = HandleMessage,
    .unused68 = {},
    .information = kInformation,
    .unused88 = {},
    .hostServices = nullptr,
    .unused100 = {},
    .keepFrameForSave = KeepFrameForSave,
    .restoreProjectData = RestoreProjectData,
    .storeProjectData = StoreProjectData,
    .appendTitleStatus = AppendTitleStatus,
    .unused128 = {},
};

}  // namespace
}  // namespace host

extern "C" editor_abi::FilterTable* VELBRIN_CDECL GetFilterTable() { return &host::filterTable; }
