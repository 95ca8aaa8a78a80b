// YUV4MPEG2 in and out: headers read and written, frames packed and unpacked on their way, and
// every broken stream refused with a message that names the stream and the fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "cli/sample_format.h"
#include "cli/tests/row_name.h"
#include "cli/y4m_reader.h"
#include "cli/y4m_writer.h"

namespace cli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File StreamOf(const std::string& bytes) {
  File f(std::tmpfile());
  EXPECT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f.get());
  std::rewind(f.get());
  return f;
}

// The next frame widened to the plug-in's pixels, as the frame window does it.
bool NextPixels(Y4mReader& reader, std::vector<uint8_t>& pixels) {
  const uint8_t* stored = reader.Next();
  if (stored == nullptr) return false;
  FrameConverter(reader.Format()).Widen(stored, pixels.data());
  return true;
}

std::string Contents(std::FILE* f) {
  std::rewind(f);
  std::string bytes;
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
  return bytes;
}

const std::string kHeader = "YUV4MPEG2 W4 H2 F30000:1001 It A1:1 C444p16\n";
const std::string kPlanes(4 * 2 * 6, 'p');  // one frame of kHeader's size, as stored

struct BrokenCase {
  const char* name;
  std::string stream;
  const char* message;
};

const BrokenCase kBrokenCases[] = {
    {"Empty", "", "empty input: no YUV4MPEG2 stream header"},
    {"NotAStream", "hello\n", "not a YUV4MPEG2 stream"},
    // Shorter than the places other kinds of file are told by.
    {"OneByte", "R", "not a YUV4MPEG2 stream"},
    {"MagicRunsOn", "YUV4MPEG2X W4 H2 F30:1 C444p16\n", "not a YUV4MPEG2 stream"},
    {"HeaderCutShort", "YUV4MPEG2 W64 H48 F30:1 C444p16", "truncated stream header"},
    {"HeaderWithoutNewline", "YUV4MPEG2 " + std::string(5000, 'X'), "stream header too long"},
    {"WidthZero", "YUV4MPEG2 W0 H48 F30:1 C444p16\n", "bad width 'W0'"},
    {"WidthNotANumber", "YUV4MPEG2 W6x H48 F30:1 C444p16\n", "bad width 'W6x'"},
    // Bytes that a terminal would act on are shown, not sent.
    {"WidthWithEscape", "YUV4MPEG2 W6\x1b[2J H48 F30:1 C444p16\n", "bad width 'W6\\x1b[2J'"},
    {"HeightTooLarge", "YUV4MPEG2 W64 H32769 F30:1 C444p16\n", "bad height 'H32769'"},
    {"NoHeight", "YUV4MPEG2 W64 F30:1 C444p16\n", "no width (W) or height (H)"},
    {"NoRate", "YUV4MPEG2 W64 H48 C444p16\n", "no frame rate (F)"},
    {"RateOverZero", "YUV4MPEG2 W64 H48 F30:0 C444p16\n", "bad frame rate 'F30:0'"},
    {"RateWithoutColon", "YUV4MPEG2 W64 H48 F30 C444p16\n", "bad frame rate 'F30'"},
    {"Colour411", "YUV4MPEG2 W64 H48 F30:1 C411\n",
     "unsupported colour format C411 (4:1:1): velbrin-cli reads 4:2:0, 4:2:2, 4:4:4 and "
     "greyscale at 8, 9, 10, 12, 14 and 16 bits; convert with: ffmpeg -i IN -pix_fmt yuv422p "
     "-strict -1 -f yuv4mpegpipe OUT"},
    {"ColourWithAlpha", "YUV4MPEG2 W64 H48 F30:1 C444alpha\n", "(4:4:4 with alpha)"},
    {"Colour420OtherDepth", "YUV4MPEG2 W64 H48 F30:1 C420p11\n",
     "C420p11 (4:2:0 at a depth not read)"},
    {"MonoOtherDepth", "YUV4MPEG2 W64 H48 F30:1 Cmono7\n", "(greyscale at a depth not read)"},
    {"ColourUnknown", "YUV4MPEG2 W64 H48 F30:1 Crgb\n", "Crgb (unknown)"},
    {"InterlacingUnknown", "YUV4MPEG2 W64 H48 F30:1 Ix C420\n", "bad interlacing 'Ix'"},
    {"InterlacingEmpty", "YUV4MPEG2 W64 H48 F30:1 I C420\n", "bad interlacing 'I'"},
    {"InterlacingTwoLetters", "YUV4MPEG2 W64 H48 F30:1 Itb C420\n", "bad interlacing 'Itb'"},
    {"PictureTooLarge", "YUV4MPEG2 W32768 H32768 F30:1 C444p16\n",
     "picture of 32768x32768 is too large for this host"},
    {"FrameHeaderMisspelt", kHeader + "FRAMX\n", "malformed frame 0 header (expected \"FRAME\")"},
    {"FrameHeaderRunsOn", kHeader + "FRAMES\n", "malformed frame 0 header"},
    {"FrameHeaderCutShort", kHeader + "FRA", "truncated frame 0 header"},
    {"FrameCutShort", kHeader + "FRAME\n" + kPlanes.substr(0, 20),
     "truncated frame 0: 20 of 48 bytes"},
    // A fault further on comes when the frames before it have been handed out.
    {"SecondFrameCutShort", kHeader + "FRAME\n" + kPlanes + "FRAME\n",
     "truncated frame 1: 0 of 48"},
    {"SecondFrameHeaderBad", kHeader + "FRAME\n" + kPlanes + "\n", "malformed frame 1 header"},
    // A 5x3 picture of 4:2:0 stores 15 luma samples and 3x2 of each chroma: 27 bytes.
    {"Frame420CutShort", "YUV4MPEG2 W5 H3 F30:1 C420mpeg2\nFRAME\n" + std::string(26, 'q'),
     "truncated frame 0: 26 of 27 bytes"},
    // 10-bit samples in 16-bit words: 1024 (bytes 00 04) does not fit, 1023 does.
    {"SampleAboveTheDepth",
     "YUV4MPEG2 W2 H2 F30:1 C420p10\nFRAME\n" + std::string(12, '\x03') + "FRAME\n" +
         std::string(8, '\x03') + std::string("\x00\x04", 2) + std::string(2, '\x03'),
     "frame 1: a sample above 1023, the largest of 10 bits"},
};

class BrokenStreams : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenStreams, AreRefusedWithTheirFault) {
  File f = StreamOf(GetParam().stream);
  int32_t frames = 0;
  try {
    Y4mReader reader(f.get(), "clip.y4m");
    std::vector<uint8_t> pixels(reader.Format().FrameBytes());
    while (NextPixels(reader, pixels)) ++frames;
    FAIL() << "read to the end, " << frames << " frames";
  } catch (const CliError& e) {
    EXPECT_THAT(e.what(), StartsWith("clip.y4m: "));
    EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
  }
  const bool laterFrame = std::string(GetParam().message).find("frame 1") != std::string::npos;
  EXPECT_EQ(frames, laterFrame ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Y4m, BrokenStreams, ::testing::ValuesIn(kBrokenCases), test::RowName());

TEST(Y4mHeader, TagsAreKeptForTheOutput) {
  const StreamFormat f = ParseY4mHeader(
      "YUV4MPEG2 W7 H3 F24000:1001 Ib A10:11 C420paldv XYSCSS=420PALDV "
      "XCOLORRANGE=LIMITED Zunknown");
  EXPECT_EQ(f.width, 7);
  EXPECT_EQ(f.height, 3);
  EXPECT_EQ(f.rate.num, 24000);
  EXPECT_EQ(f.rate.den, 1001);
  EXPECT_EQ(f.aspect, "10:11");
  EXPECT_EQ(f.interlace, "b");
  EXPECT_EQ(f.colour, "420paldv");
  EXPECT_EQ(f.sampling, Sampling::k420);
  EXPECT_EQ(f.bits, 8);
  EXPECT_THAT(f.extensions, ::testing::ElementsAre("YSCSS=420PALDV", "COLORRANGE=LIMITED"));
  EXPECT_EQ(f.FrameBytes(), 7u * 3u * 6u);
  EXPECT_EQ(FormatY4mHeader(f),
            "YUV4MPEG2 W7 H3 F24000:1001 Ib A10:11 C420paldv XYSCSS=420PALDV "
            "XCOLORRANGE=LIMITED\n");
}

// Without a C tag a stream is 4:2:0, and the output names it; without an I tag it says none.
TEST(Y4mHeader, DefaultsAreWrittenOut) {
  const StreamFormat f = ParseY4mHeader("YUV4MPEG2 W4 H2 F25:1");
  EXPECT_EQ(f.sampling, Sampling::k420);
  EXPECT_EQ(f.bits, 8);
  EXPECT_EQ(FormatY4mHeader(f), "YUV4MPEG2 W4 H2 F25:1 A1:1 C420jpeg\n");
}

// Frames of an odd width (fewer than eight pixels left over) written and read back.
TEST(Y4mRoundTrip, HeaderAndPixelsComeBackExactly) {
  StreamFormat format;
  format.width = 5;
  format.height = 3;
  format.rate = {24000, 1001};
  format.aspect = "10:11";
  format.extensions = {"COLORRANGE=LIMITED"};
  std::vector<std::vector<uint8_t>> frames(3, std::vector<uint8_t>(format.FrameBytes()));
  for (size_t k = 0; k < frames.size(); ++k)
    for (size_t i = 0; i < frames[k].size(); ++i)
      frames[k][i] = static_cast<uint8_t>(k * 101 + i * 7);

  File f(std::tmpfile());
  ASSERT_NE(f, nullptr);
  {
    Y4mWriter writer(f.get(), "out.y4m", format);
    for (const auto& frame : frames) writer.Write(frame.data());
    writer.Finish();
  }
  std::fflush(f.get());
  const std::string stored = Contents(f.get());
  const std::string header = "YUV4MPEG2 W5 H3 F24000:1001 Ip A10:11 C444p16 XCOLORRANGE=LIMITED\n";
  ASSERT_EQ(stored.substr(0, header.size()), header);
  EXPECT_EQ(stored.size(), header.size() + 3 * (6 + format.FrameBytes()));
  // As stored the Y plane leads: the first sample of frame 0 is the first pixel's Y.
  EXPECT_EQ(stored.substr(header.size(), 8), std::string("FRAME\n") + '\x00' + '\x07');

  std::rewind(f.get());
  Y4mReader reader(f.get(), "out.y4m");
  EXPECT_EQ(FormatY4mHeader(reader.Format()), header);
  std::vector<uint8_t> pixels(format.FrameBytes());
  for (const auto& frame : frames) {
    ASSERT_TRUE(NextPixels(reader, pixels));
    EXPECT_EQ(pixels, frame);
  }
  EXPECT_FALSE(NextPixels(reader, pixels));
  EXPECT_FALSE(NextPixels(reader, pixels));
}

// A stream of 8-bit 4:2:0 frames comes out of the writer byte for byte as it went in.
TEST(Y4mRoundTrip, A420StreamComesBackByteForByte) {
  std::string stream = "YUV4MPEG2 W5 H6 F30000:1001 It A1:1 C420mpeg2 XYSCSS=420MPEG2\n";
  for (int k = 0; k < 3; ++k) {
    stream += "FRAME\n";
    for (int i = 0; i < 5 * 6 + 2 * 3 * 3; ++i) stream += static_cast<char>(k * 50 + i * 3);
  }
  File in = StreamOf(stream);
  Y4mReader reader(in.get(), "in.y4m");
  File out(std::tmpfile());
  ASSERT_NE(out, nullptr);
  {
    Y4mWriter writer(out.get(), "out.y4m", reader.Format());
    std::vector<uint8_t> pixels(reader.Format().FrameBytes());
    while (NextPixels(reader, pixels)) writer.Write(pixels.data());
    writer.Finish();
  }
  std::fflush(out.get());
  EXPECT_EQ(Contents(out.get()), stream);
}

// Frames come out as the stream stores them, at any depth, each staying put until the next is
// asked for while the reading thread fills the other slot; the end and a frame cut short come
// where they are in the stream.
TEST(Y4mReader, HandsOutFramesAsStored) {
  for (const std::string colour : {"420mpeg2", "422p10"}) {
    SCOPED_TRACE(colour);
    const size_t bytes = colour == "420mpeg2" ? 5 * 6 + 2 * 3 * 3 : 2 * (5 * 6 + 2 * 3 * 6);
    std::string stream = "YUV4MPEG2 W5 H6 F30000:1001 It A1:1 C" + colour + "\n";
    std::vector<std::string> frames;
    for (size_t k = 0; k < 3; ++k) {
      std::string frame;
      // Words of at most 10 bits, whichever byte is the high one.
      for (size_t i = 0; i < bytes; ++i) frame += static_cast<char>((i * 3 + k) % 4);
      frames.push_back(frame);
      stream += "FRAME\n" + frame;
    }
    stream += "FRAME\nshort";
    File f = StreamOf(stream);
    Y4mReader reader(f.get(), "in.y4m");
    const uint8_t* before = nullptr;
    for (const std::string& frame : frames) {
      const uint8_t* stored = reader.Next();
      ASSERT_NE(stored, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored), bytes), frame);
      if (before != nullptr) {
        EXPECT_NE(stored, before);
      }
      before = stored;
    }
    try {
      reader.Next();
      ADD_FAILURE() << "the frame cut short was handed out";
    } catch (const CliError& e) {
      EXPECT_THAT(e.what(), HasSubstr("truncated frame 3"));
    }
    EXPECT_EQ(reader.Next(), nullptr);
  }
}

// A reader left before the end of its stream stops its thread and goes.
TEST(Y4mReader, LeftBeforeTheEnd) {
  std::string stream = kHeader;
  for (int k = 0; k < 10; ++k) stream += "FRAME\n" + kPlanes;
  File f = StreamOf(stream);
  Y4mReader reader(f.get(), "clip.y4m");
  std::vector<uint8_t> pixels(reader.Format().FrameBytes());
  EXPECT_TRUE(NextPixels(reader, pixels));
}

// For progress: a stream in an ordinary file tells its frames from its size before they are
// read, a piece of a frame past the last not counted; a pipe cannot tell.
TEST(Y4mReader, AFileTellsItsFramesAheadAPipeDoesNot) {
  std::string stream = kHeader;
  for (int k = 0; k < 7; ++k) stream += "FRAME\n" + kPlanes;
  File f = StreamOf(stream + "FRAME\nppp");
  EXPECT_EQ(Y4mReader(f.get(), "clip.y4m").ExpectedFrames(), 7);
#ifndef _WIN32
  std::FILE* pipe =
      popen(("printf '" + kHeader.substr(0, kHeader.size() - 1) + "\\n'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  EXPECT_EQ(Y4mReader(pipe, "standard input").ExpectedFrames(), -1);
  pclose(pipe);
#endif
}

TEST(Y4mWriter, AFailedWriteIsReported) {
  File f(std::fopen("/dev/full", "wb"));
  if (f == nullptr) GTEST_SKIP() << "no /dev/full here";
  std::setvbuf(f.get(), nullptr, _IONBF, 0);
  StreamFormat format;
  format.width = 64;
  format.height = 48;
  std::vector<uint8_t> frame(format.FrameBytes());
  try {
    Y4mWriter writer(f.get(), "full.y4m", format);
    for (int k = 0; k < 4; ++k) writer.Write(frame.data());
    writer.Finish();
    FAIL() << "no failure reported";
  } catch (const CliError& e) {
    EXPECT_THAT(e.what(), HasSubstr("full.y4m: write failed: "));
  }
}

}  // namespace
}  // namespace cli
