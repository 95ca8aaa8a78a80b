// AppendTitleStatus: " 周期:N" appended at the old end of the title, within 10 bytes, and
// nothing at all while the table is not in use.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "host_layout.h"
#include "plugin.h"
#include "test_cases.h"

namespace testhost {
namespace {

constexpr uint8_t kCanary = 0xEE;
// "clip 編集.avi" in code page 932: the title text already there.
const std::string kTitle = "clip \x95\xD2\x8F\x57.avi";
// The title buffer has room for 10 bytes after the text, and then the inaccessible page.
constexpr size_t kRoom = kTitleRoom;

struct TitleRun {
  int32_t result;
  std::vector<uint8_t> appended;  // every byte after the old text, up to the guard
};

TitleRun AppendAt(int32_t frame) {
  std::vector<char> buffer(kTitle.size() + kRoom, static_cast<char>(kCanary));
  std::memcpy(buffer.data(), kTitle.c_str(), kTitle.size() + 1);
  const int32_t result = AppendTitleStatus(kEdit, frame, buffer);
  Check(std::memcmp(buffer.data(), kTitle.data(), kTitle.size()) == 0,
        "AppendTitleStatus changed the text before the old end");
  return {result, std::vector<uint8_t>(buffer.begin() + static_cast<ptrdiff_t>(kTitle.size()),
                                       buffer.end())};
}

// The suffix for `number`, then untouched bytes up to the end of the room.
std::vector<uint8_t> Suffix(const std::string& number) {
  std::vector<uint8_t> bytes(kRoom, kCanary);
  const size_t prefix = sizeof kTitlePrefix;
  std::memcpy(bytes.data(), kTitlePrefix, prefix);
  std::memcpy(bytes.data() + prefix, number.c_str(), std::min(number.size() + 1, kRoom - prefix));
  return bytes;
}

std::string Bytes(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t b : bytes) text.append(" ").append(Hex(b).substr(8));
  return text;
}

void CheckAppended(int32_t frame, const std::string& number, const std::string& label) {
  const TitleRun run = AppendAt(frame);
  CheckEq(run.result, 1, label + ": result");
  const std::vector<uint8_t> want = Suffix(number);
  Check(run.appended == want, label + ": appended" + Bytes(run.appended) + ", want" + Bytes(want));
}

void SuffixForEveryEntry() {
  StartSession();
  std::vector<uint8_t> entries = DefaultPattern();
  const uint8_t values[] = {0, 1, 2, 3, 4, 9, 10, 99, 100, 200, 255};
  for (size_t i = 0; i < std::size(values); ++i) entries[20 + i] = values[i];
  WriteTable(entries);
  for (size_t i = 0; i < std::size(values); ++i)
    CheckAppended(static_cast<int32_t>(20 + i), std::to_string(values[i]),
                  "entry " + std::to_string(values[i]));
  CheckAppended(4095, "0", "last entry");
}

void NothingWhileNotInUse() {
  StartSession();
  HandleMessage(message::kEditOpened, 0);
  const TitleRun run = AppendAt(3);
  CheckEq(run.result, 1, "result");
  std::vector<uint8_t> want(kRoom, kCanary);
  want[0] = 0;
  Check(run.appended == want, "appended" + Bytes(run.appended) + " while tableInUse is 0");
  WriteTable({});
  CheckAppended(3, "3", "after a restore");
  HandleMessage(message::kEditClosed, 0);
  Check(AppendAt(3).appended == want, "title changed after edit closed");
}

const TestCase kCases[] = {
    {"AppendTitleStatus appends the stored entry at the old end", SuffixForEveryEntry},
    {"AppendTitleStatus appends nothing while tableInUse is 0", NothingWhileNotInUse},
};

}  // namespace

std::span<const TestCase> TitleCases() { return kCases; }

}  // namespace testhost
