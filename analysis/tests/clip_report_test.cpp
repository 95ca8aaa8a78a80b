// The report held to what a 24 fps save through the cadence logic really gives with the
// phases and drop marks found: every picture that can be whole comes out whole and once,
// except what the report says is lost, repeated or combed.
#include "analysis/clip_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "analysis/edit_save.h"
#include "synthetic_telecine.h"

namespace analysis {
namespace {

using testing::Clip;

// The frames a 24 fps save of the whole clip keeps, as the plug-in decides with the table
// velbrin-cli gives it and these marks.
std::vector<int32_t> Kept(const std::vector<uint8_t>& phases, const std::vector<int32_t>& marks) {
  const EditSave save(phases, SearchSettings().editCapacity);
  std::vector<bool> marked;
  for (int32_t m : marks) {
    if (static_cast<size_t>(m) >= marked.size()) marked.resize(static_cast<size_t>(m) + 1);
    marked[static_cast<size_t>(m)] = true;
  }
  std::vector<int32_t> kept;
  for (int32_t f = 0; f < static_cast<int32_t>(phases.size()); ++f)
    if (save.Kept(f, marked)) kept.push_back(f);
  return kept;
}

struct SaveOutcome {
  std::set<int32_t> wholeShown;  // pictures shown whole by a kept frame
  int32_t repeats = 0;           // kept frames whose whole picture a kept frame showed already
  std::vector<int32_t> combed;   // kept frames that comb
};

SaveOutcome Save(const Clip& clip, const ClipReport& report) {
  SaveOutcome outcome;
  for (int32_t f : Kept(report.choice.phases, report.dropMarks)) {
    const auto shown = testing::Shown(clip, f, report.choice.phases[static_cast<size_t>(f)],
                                      report.choice.fieldOrderSwapped);
    if (shown[0] != shown[1])
      outcome.combed.push_back(f);
    else if (!outcome.wholeShown.insert(shown[0]).second)
      ++outcome.repeats;
  }
  return outcome;
}

// Pictures that both fields of the clip carry: the ones a save can show whole.
std::set<int32_t> WholePictures(const Clip& clip) {
  std::map<int32_t, std::set<int32_t>> parities;
  for (const auto& fields : clip.fields) {
    parities[fields[0]].insert(0);
    parities[fields[1]].insert(1);
  }
  std::set<int32_t> whole;
  for (const auto& [picture, seen] : parities)
    if (seen.size() == 2) whole.insert(picture);
  return whole;
}

// No window from frame `first` up to `end` is said to write a picture twice.
void ExpectNoRepeatNamed(const ClipReport& report, int32_t first, int32_t end) {
  for (const DropWindow& w : report.troubledWindows)
    EXPECT_FALSE(w.keepsRepeat && w.first >= first && w.first + 5 <= end)
        << "window " << w.first << '\n'
        << ReportText(report);
}

void ExpectSaveAsReported(const Clip& clip) {
  const std::vector<FrameMeasures> measures = testing::Measure(clip);
  const ClipReport report = MakeReport(measures, ChoosePhases(measures));
  const SaveOutcome outcome = Save(clip, report);

  int32_t lossesListed = 0;
  int32_t repeatsListed = 0;
  for (const DropWindow& w : report.troubledWindows) {
    lossesListed += w.losesPicture ? 1 : 0;
    repeatsListed += w.keepsRepeat ? 1 : 0;
  }
  std::set<int32_t> lost;
  for (int32_t picture : WholePictures(clip))
    if (!outcome.wholeShown.count(picture)) lost.insert(picture);
  EXPECT_EQ(static_cast<int32_t>(lost.size()), lossesListed) << ReportText(report);
  EXPECT_EQ(outcome.repeats, repeatsListed) << ReportText(report);
  // A frame that combs is said to comb, or, beside a break where the measures cannot see it,
  // to be looked at.
  for (int32_t f : outcome.combed)
    EXPECT_TRUE(std::any_of(report.combed.begin(), report.combed.end(),
                            [&](const CombedFrame& c) { return c.frame == f; }) ||
                std::count(report.toInspect.begin(), report.toInspect.end(), f) == 1)
        << "frame " << f << " combs unlisted\n"
        << ReportText(report);
}

TEST(ClipReportTest, CleanTelecineNeedsOnlyTheStartingKeys) {
  const Clip clip = testing::Telecine(0, 60, 0, true);
  const std::vector<FrameMeasures> measures = testing::Measure(clip);
  const ClipReport report = MakeReport(measures, ChoosePhases(measures));
  ASSERT_EQ(report.breaks.size(), 1u);
  EXPECT_EQ(report.breaks[0].frame, 0);
  EXPECT_EQ(report.breaks[0].phaseAfter, 3);  // frame 2 is the first mixed frame
  EXPECT_TRUE(report.dropMarks.empty());
  EXPECT_TRUE(report.troubledWindows.empty());
  EXPECT_TRUE(report.combed.empty());
  const SaveOutcome outcome = Save(clip, report);
  EXPECT_EQ(outcome.wholeShown, WholePictures(clip));
  EXPECT_EQ(outcome.repeats, 0);
}

// Plain film of any length and any start in the cadence, in both field orders: the last
// window, cut short by the clip's end, is planned as the plug-in decides it, so every
// picture comes out, the last one too. (A clip that starts on a mixed frame has a first frame
// with a field of a picture before the clip: it combs, and the report says so.)
TEST(ClipReportTest, FilmOfAnyLengthKeepsEveryPicture) {
  // A pan, and a fade too faint to move a field beyond noise: its last picture, as made, is
  // another than the one before, however little it changed, and the save keeps it.
  for (const testing::Scene scene : {testing::Scene::kPan, testing::Scene::kFaintFade})
    for (int32_t length : {41, 42, 43, 44, 45})
      for (int32_t skip = 0; skip < 5; ++skip)
        for (bool topFirst : {true, false}) {
          SCOPED_TRACE(::testing::Message()
                       << length << " frames from " << skip << (topFirst ? " tff" : " bff")
                       << ", scene " << static_cast<int>(scene));
          const Clip clip = testing::Telecine(0, length, skip, topFirst, 96, 64, scene);
          const std::vector<FrameMeasures> measures = testing::Measure(clip);
          const ClipReport report = MakeReport(measures, ChoosePhases(measures));
          const SaveOutcome outcome = Save(clip, report);
          EXPECT_EQ(outcome.wholeShown, WholePictures(clip)) << ReportText(report);
          EXPECT_EQ(outcome.repeats, 0) << ReportText(report);
          // The fade's first frame combs too faintly to measure: it is to be looked at.
          for (int32_t f : outcome.combed) {
            EXPECT_EQ(f, 0) << ReportText(report);
            EXPECT_TRUE((!report.combed.empty() && report.combed[0].frame == 0) ||
                        (scene == testing::Scene::kFaintFade && !report.toInspect.empty() &&
                         report.toInspect[0] == 0))
                << ReportText(report);
          }
        }
}

// A fine pattern scrolled a row a picture combs as a whole picture: the report follows the
// repeated fields there too, and says no whole picture combs.
TEST(ClipReportTest, AFinePatternThatCombsWholeIsNotSaidToComb) {
  for (bool topFirst : {true, false}) {
    const Clip clip = testing::Telecine(0, 43, 1, topFirst, 192, 128, testing::Scene::kFineScroll);
    const std::vector<FrameMeasures> measures = testing::Measure(clip);
    const ClipReport report = MakeReport(measures, ChoosePhases(measures));
    const SaveOutcome outcome = Save(clip, report);
    EXPECT_EQ(outcome.wholeShown, WholePictures(clip)) << ReportText(report);
    EXPECT_EQ(outcome.repeats, 0) << ReportText(report);
    for (const CombedFrame& c : report.combed)
      EXPECT_NE(std::find(outcome.combed.begin(), outcome.combed.end(), c.frame),
                outcome.combed.end())
          << c.frame << "\n"
          << ReportText(report);
  }
}

// A frame woven at a cut (both fields changed far more than the frame before, measured at a cut
// from a still drawing into busy animation) is to be looked at where the weave combs plainly
// more than the frame itself: the cycle before may run on into the new shot.
TEST(ClipReportTest, AWeaveAtACutIsToBeLookedAt) {
  std::vector<FrameMeasures> measures(20,
                                      FrameMeasures{.combAsIs = 0.75, .combWoven = {0.75, 0.75}});
  measures[10] = {.combAsIs = 35.6, .combWoven = {90.6, 90.7}, .evenChange = 115, .oddChange = 115};
  for (size_t f = 11; f < measures.size(); ++f)
    measures[f].combAsIs = measures[f].combWoven[0] = measures[f].combWoven[1] = 35.6;
  for (const int32_t phaseAtCut : {1, 3}) {
    PhaseChoice choice;
    for (int32_t f = 0; f < 20; ++f)
      choice.phases.push_back(static_cast<uint8_t>((f - 10 + phaseAtCut + 10) % 5));
    const ClipReport report = MakeReport(measures, choice);
    const bool listed =
        std::find(report.toInspect.begin(), report.toInspect.end(), 10) != report.toInspect.end();
    EXPECT_EQ(listed, phaseAtCut == 1) << ReportText(report);
  }
}

class CutReportTest : public ::testing::TestWithParam<std::array<int32_t, 2>> {};

// Cuts after the pulldown at every length of the first piece and every offset of the
// second: whatever the save does wrong, the report has said.
TEST_P(CutReportTest, SaveLosesRepeatsAndCombsOnlyWhatIsListed) {
  const auto [length, skip] = GetParam();
  Clip clip = testing::Telecine(0, length, 0, true);
  testing::Append(clip, testing::Telecine(1000, 40, skip, true));
  testing::Append(clip, testing::Telecine(2000, 33, (skip + 2) % 5, true));
  ExpectSaveAsReported(clip);
}

INSTANTIATE_TEST_SUITE_P(
    LengthsAndOffsets, CutReportTest,
    ::testing::Values(std::array<int32_t, 2>{35, 0}, std::array<int32_t, 2>{36, 1},
                      std::array<int32_t, 2>{37, 2}, std::array<int32_t, 2>{38, 3},
                      std::array<int32_t, 2>{39, 4}, std::array<int32_t, 2>{41, 3},
                      std::array<int32_t, 2>{42, 1}, std::array<int32_t, 2>{43, 4}));

// Video cut to film of a slowly changing picture: the frame of the cut carries the last
// video field and the first film field, which barely comb together, and the film's first
// repeat follows it. That frame is listed as combed, and the save drops it rather than
// one of the window's video pictures.
TEST(ClipReportTest, MixedFrameBeforeARepeatIsDroppedNotAVideoPicture) {
  FrameMeasures video;
  video.combAsIs = 1.0;
  video.combWoven[0] = video.combWoven[1] = 12;
  video.evenChange = video.oddChange = 16;
  FrameMeasures cut = video;
  cut.combAsIs = 1.3;
  cut.combWoven[0] = cut.combWoven[1] = 95;
  cut.evenChange = cut.oddChange = 100;
  FrameMeasures repeat;  // the even field again, the odd one of the next film picture
  repeat.combAsIs = repeat.combWoven[0] = repeat.combWoven[1] = 1.2;
  repeat.evenChange = 0;
  repeat.oddChange = 2.5;
  FrameMeasures film = repeat;
  film.evenChange = film.oddChange = 2.5;
  FrameMeasures woven = film;  // the odd field of the frame before again
  woven.oddChange = 0;
  const std::vector<FrameMeasures> measures{video,  video, video, video, cut,
                                            repeat, film,  film,  woven, film};
  PhaseChoice choice;
  choice.phases = {2, 3, 4, 2, 3, 2, 3, 4, 0, 1};
  choice.breaks = {3, 5};

  const ClipReport report = MakeReport(measures, choice);
  const auto listed = std::find_if(report.combed.begin(), report.combed.end(),
                                   [](const CombedFrame& c) { return c.frame == 4; });
  ASSERT_NE(listed, report.combed.end()) << ReportText(report);
  EXPECT_EQ(listed->reason, CombReason::kOrphanField);
  EXPECT_EQ(report.dropMarks, std::vector<int32_t>{4}) << ReportText(report);
  for (const DropWindow& w : report.troubledWindows) EXPECT_FALSE(w.losesPicture);
}

// Through a lossy encoding a repeated field can change by three quarters of what a new one
// does (a frame coded afresh). Where the cycle says the field repeats, it is taken for the
// repeat, so the default drops lose nothing and no mark is asked for.
TEST(ClipReportTest, NoisyRepeatWhereTheCycleSaysSoStillRepeats) {
  constexpr double kNew = 30;
  // One frame past the last whole window, to show the last window's dropped picture again.
  std::vector<FrameMeasures> measures(16);
  std::vector<uint8_t> phases(16);
  for (size_t f = 0; f < measures.size(); ++f) {
    FrameMeasures& m = measures[f];
    phases[f] = static_cast<uint8_t>(f % 5);
    m.combAsIs = m.combWoven[0] = m.combWoven[1] = 10;
    m.evenChange = m.oddChange = kNew;
    if (phases[f] == 0) m.oddChange = 0.4 * kNew;  // the field that phase 0 takes from itself
    if (phases[f] == 2) m.evenChange = 0.4 * kNew;
  }
  measures[10].oddChange = 0.78 * kNew;
  PhaseChoice choice;
  choice.phases = phases;

  const ClipReport report = MakeReport(measures, choice);
  EXPECT_TRUE(report.dropMarks.empty()) << ReportText(report);
  EXPECT_TRUE(report.troubledWindows.empty()) << ReportText(report);
}

// A held picture is shown for as long as the film held it: the windows of the hold are not
// said to write it twice, and marks are not spent on them.
TEST(ClipReportTest, AHeldPictureIsNoRepeat) {
  Clip clip = testing::Telecine(0, 30, 0, true);
  testing::Append(clip, testing::Still(500, 20));
  testing::Append(clip, testing::Telecine(1000, 30, 1, true));
  const std::vector<FrameMeasures> measures = testing::Measure(clip);
  const ClipReport report = MakeReport(measures, ChoosePhases(measures));
  ExpectNoRepeatNamed(report, 30, 50);
  for (int32_t mark : report.dropMarks)
    EXPECT_FALSE(mark > 30 && mark < 50) << "mark " << mark << '\n' << ReportText(report);
}

// Video shot at 10 pictures a second and carried at 30 holds each picture for three frames: it
// is passed through, and a 24 fps save that shows a picture in two of its frames shows it as
// the video held it, no repeat to name or to mark.
TEST(ClipReportTest, VideoThatHoldsItsPicturesWritesNothingTwice) {
  Clip clip = testing::Telecine(0, 30, 0, true);
  for (int32_t picture = 0; picture < 20; ++picture)
    testing::Append(clip, testing::Still(500 + picture, 3));
  testing::Append(clip, testing::Telecine(1000, 30, 1, true));
  const std::vector<FrameMeasures> measures = testing::Measure(clip);
  const ClipReport report = MakeReport(measures, ChoosePhases(measures));
  ASSERT_FALSE(report.choice.runsWithoutCadence.empty()) << ReportText(report);
  EXPECT_EQ(report.choice.runsWithoutCadence[0].kind, FrameKind::kVideo);
  ExpectNoRepeatNamed(report, 30, 90);
}

// Busy footage at 25 pictures a second, carried at 30p through MPEG-2 (measured): the frame in
// six that repeats the one before changes a tenth as much as those around it, and the encoding
// moves some of its samples beyond noise. Leaving it out loses no picture: no window that holds
// one loses a picture.
TEST(ClipReportTest, LeavingOutAFrameThatShowsItsPictureAgainLosesNothing) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved
  const std::vector<FrameMeasures> measures = {
      {0.492, {1.132, 1.112}, 2.082, 2.075, 0.029306, 0.029925},
      {0.489, {0.506, 0.505}, 0.181, 0.183, 0.000000, 0.000000},
      {0.518, {0.928, 0.917}, 1.779, 1.765, 0.022807, 0.023715},
      {0.533, {0.780, 0.794}, 1.417, 1.412, 0.013542, 0.014369},
      {1.859, {56.818, 56.866}, 61.436, 61.568, 0.871638, 0.871916},
      {1.921, {20.226, 20.217}, 26.306, 26.315, 0.751771, 0.752465},
      {1.887, {19.427, 19.418}, 25.371, 25.369, 0.739537, 0.739913},
      {1.982, {2.035, 2.030}, 2.030, 2.031, 0.007124, 0.007182},
      {1.598, {19.028, 19.063}, 24.697, 24.701, 0.725573, 0.725081},
      {1.288, {15.921, 15.914}, 20.737, 20.809, 0.679815, 0.680955},
      {1.194, {12.370, 12.364}, 16.505, 16.532, 0.618027, 0.619190},
      {0.989, {10.986, 10.928}, 14.740, 14.730, 0.593171, 0.592772},
      {0.962, {9.179, 9.189}, 12.777, 12.804, 0.562170, 0.563177},
      {1.098, {1.139, 1.134}, 1.581, 1.580, 0.001233, 0.001308},
      {1.023, {9.585, 9.574}, 13.357, 13.339, 0.586053, 0.584659},
      {1.089, {10.450, 10.478}, 14.335, 14.322, 0.591823, 0.590874},
      {1.343, {12.372, 12.387}, 16.691, 16.679, 0.627205, 0.627841},
      {1.521, {13.818, 13.804}, 18.690, 18.678, 0.660058, 0.659983},
      {1.710, {14.046, 14.026}, 19.404, 19.416, 0.646921, 0.647506},
      {1.943, {2.105, 2.119}, 3.163, 3.175, 0.051927, 0.051933}};
  const ClipReport report = MakeReport(measures, ChoosePhases(measures));
  for (const DropWindow& w : report.troubledWindows)
    for (int32_t f = w.first; f < w.first + 5; ++f)
      EXPECT_FALSE(w.losesPicture && measures[static_cast<size_t>(f)].evenChange < 3)
          << "window " << w.first << " holds frame " << f << '\n'
          << ReportText(report);
}

// Footage at 25 pictures a second carried at 30p through MPEG-2 (measured at 720x480): the
// frame in six that shows its picture again changes in the mean as much as some that change,
// a level and a half, but moves a fiftieth as many samples beyond noise. No window that holds
// one and the frame before it loses a picture.
TEST(ClipReportTest, AFrameStirredInTheMeanStillShowsItsPictureAgain) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved, colourChange
  const std::vector<FrameMeasures> measures = {
      {1.889, {2.054, 2.060}, 2.25542, 2.24701, 0.0304745, 0.0298437, {0.181644, 0.181111}},
      {1.622, {1.909, 1.895}, 3.22525, 3.21244, 0.0598148, 0.0584606, {0.902801, 0.900255}},
      {1.798, {1.791, 1.788}, 1.82422, 1.82122, 0.0281308, 0.0277199, {0.00273148, 0.00273148}},
      {2.005, {2.066, 2.063}, 2.90411, 2.89352, 0.0634433, 0.0620139, {0.0902083, 0.0910648}},
      {2.129, {2.195, 2.182}, 2.31105, 2.31681, 0.0331944, 0.0340625, {0.0783102, 0.0795602}},
      {2.195, {2.205, 2.206}, 1.74799, 1.75054, 0.00109954, 0.00105903, {0.530023, 0.531157}},
      {2.168, {2.271, 2.264}, 1.58666, 1.58991, 0.0205845, 0.0206655, {0.005, 0.00493056}},
      {2.062, {2.268, 2.260}, 2.84565, 2.83666, 0.0561574, 0.0559201, {0.314421, 0.313148}},
      {2.022, {2.121, 2.112}, 1.547, 1.55349, 0.0188426, 0.0191262, {0.00675926, 0.00689815}},
      {1.933, {2.118, 2.110}, 2.57353, 2.58384, 0.050191, 0.0504745, {0.0433102, 0.0431713}},
      {1.890, {2.038, 2.037}, 2.81939, 2.81005, 0.0521065, 0.0515683, {0.42081, 0.414745}},
      {1.890, {1.891, 1.889}, 0.361053, 0.362378, 0, 0, {0.0685185, 0.0694213}},
      {1.973, {2.028, 2.028}, 2.13805, 2.13613, 0.0273495, 0.0277315, {0.214815, 0.214491}},
      {1.867, {2.074, 2.079}, 3.1602, 3.16995, 0.0571875, 0.058316, {0.802731, 0.793681}},
      {1.949, {1.974, 1.973}, 1.23389, 1.23308, 0.0174884, 0.017772, {0.00037037, 0}},
      {1.985, {2.181, 2.177}, 3.22337, 3.218, 0.0830093, 0.0831771, {0.107431, 0.107384}},
      {1.956, {2.088, 2.082}, 2.26321, 2.25613, 0.0325637, 0.0325174, {0.0912731, 0.0913426}},
      {1.980, {2.014, 2.015}, 1.73352, 1.74371, 0.000873843, 0.000792824, {0.519306, 0.515764}},
      {1.972, {2.058, 2.063}, 1.59948, 1.59808, 0.0202951, 0.0197222, {0.00493056, 0.00527778}},
      {1.933, {2.097, 2.090}, 2.82295, 2.80986, 0.0558102, 0.0547975, {0.32838, 0.32875}},
      {1.985, {2.037, 2.037}, 1.57259, 1.56494, 0.0196412, 0.0193634, {0.00828704, 0.00810185}},
      {2.037, {2.156, 2.154}, 2.91232, 2.90914, 0.0587442, 0.0581481, {0.315278, 0.312014}},
      {2.065, {2.137, 2.133}, 1.54874, 1.55098, 0.019184, 0.0193403, {0.00296296, 0.00296296}},
      {2.072, {2.097, 2.097}, 1.51713, 1.51143, 0.000706019, 0.000677083, {0.230069, 0.23088}},
      {2.045, {2.167, 2.155}, 2.24575, 2.23929, 0.0290741, 0.0280903, {0.231412, 0.231458}},
      {1.693, {2.215, 2.216}, 4.27357, 4.27329, 0.13213, 0.131279, {1.26333, 1.25403}},
      {1.894, {1.978, 1.969}, 2.97376, 2.97551, 0.064728, 0.0648958, {0.106134, 0.106042}},
      {1.891, {2.150, 2.150}, 3.49999, 3.49188, 0.082309, 0.0822685, {0.730394, 0.741273}},
      {1.916, {2.022, 2.019}, 2.22525, 2.22205, 0.0306597, 0.030625, {0.15081, 0.150625}},
      {1.937, {1.986, 1.985}, 1.78947, 1.79512, 0.000844907, 0.000891204, {0.747685, 0.751157}},
      {1.992, {2.046, 2.045}, 1.57833, 1.5858, 0.0191088, 0.0190104, {0.00604167, 0.00613426}},
      {1.993, {2.142, 2.136}, 2.80815, 2.81188, 0.0533275, 0.05364, {0.319352, 0.319097}},
      {1.991, {2.091, 2.089}, 2.14624, 2.14083, 0.0267824, 0.0268692, {0.214468, 0.21081}},
  };
  const std::set<int32_t> held = {5, 11, 17, 23, 29};
  const ClipReport report = MakeReport(measures, ChoosePhases(measures));
  for (const DropWindow& w : report.troubledWindows)
    for (int32_t f = w.first + 1; f < w.first + 5; ++f)
      EXPECT_FALSE(w.losesPicture && held.contains(f))
          << "window " << w.first << " holds frame " << f << '\n'
          << ReportText(report);
}

// Animation drawn on twos and threes, with its cadence: where the cycle runs on, a picture the
// next film frame holds is shown again as the film showed it, no repeat to name or to spend a
// mark on; the save shows each picture no more often than the film held it.
TEST(ClipReportTest, AnimationOnTwosAndThreesWritesNothingTwice) {
  for (const int32_t hold : {2, 3})
    for (const int32_t skip : {0, 1, 3}) {
      const Clip clip = testing::Telecine(0, 60, skip, true, 96, 64, testing::Scene::kPan, hold);
      const std::vector<FrameMeasures> measures = testing::Measure(clip);
      // The cadence as made: frame 2 of the pattern is its first mixed frame.
      PhaseChoice choice;
      choice.fieldOrderSwapped = true;
      for (int32_t f = 0; f < 60; ++f)
        choice.phases.push_back(static_cast<uint8_t>((f + skip + 3) % 5));
      const ClipReport report = MakeReport(measures, choice);
      const std::string context = "hold " + std::to_string(hold) + ", skip " +
                                  std::to_string(skip) + "\n" + ReportText(report);
      EXPECT_EQ(report.summary.twice, 0) << context;
      EXPECT_EQ(report.summary.lost, 0) << context;
      EXPECT_TRUE(report.dropMarks.empty()) << context;
      std::map<int32_t, int32_t> shown;
      for (int32_t f : Kept(report.choice.phases, report.dropMarks)) {
        const auto fields = testing::Shown(clip, f, report.choice.phases[static_cast<size_t>(f)],
                                           report.choice.fieldOrderSwapped);
        if (fields[0] == fields[1]) ++shown[fields[0]];
      }
      for (const auto& [picture, times] : shown)
        EXPECT_LE(times, hold) << "picture " << picture << ", " << context;
    }
}

// Where film follows video the cycle may run on with no break: the woven frames just after the
// video, the first of which takes a field of a frame of video, are named, and no frame past them.
TEST(ClipReportTest, WovenFramesAfterVideoAreNamed) {
  // Lines that creep down a row a picture: a weave of two pictures does not comb to measure.
  Clip clip = testing::Video(0, 20, 96, 64, testing::Scene::kRowCreep);
  testing::Append(clip, testing::Telecine(1000, 20, 0, true, 96, 64, testing::Scene::kRowCreep));
  const std::vector<FrameMeasures> measures = testing::Measure(clip);
  PhaseChoice choice;
  choice.fieldOrderSwapped = true;
  for (int32_t f = 0; f < 40; ++f) choice.phases.push_back(static_cast<uint8_t>(f % 5));
  choice.runsWithoutCadence = {{0, 20, FrameKind::kVideo}};
  const ClipReport report = MakeReport(measures, choice);
  const auto named = [&](int32_t f) {
    return std::count(report.toInspect.begin(), report.toInspect.end(), f) == 1 ||
           std::any_of(report.combed.begin(), report.combed.end(),
                       [&](const CombedFrame& c) { return c.frame == f; });
  };
  EXPECT_TRUE(named(20) && named(21)) << ReportText(report);
  EXPECT_EQ(std::count(report.toInspect.begin(), report.toInspect.end(), 22), 0)
      << ReportText(report);
}

// Video is passed through by breaking the cycle every third frame; only the breaks at its
// ends, where film meets it, have frames to look at.
TEST(ClipReportTest, BreaksInsideVideoListNothingToLookAt) {
  Clip clip = testing::Telecine(0, 30, 0, true);
  testing::Append(clip, testing::Video(500, 30));
  testing::Append(clip, testing::Telecine(1000, 30, 2, true));
  const std::vector<FrameMeasures> measures = testing::Measure(clip);
  const ClipReport report = MakeReport(measures, ChoosePhases(measures));
  ASSERT_GT(report.breaks.size(), 5u) << ReportText(report);
  for (int32_t f : report.toInspect)
    EXPECT_FALSE(f > 32 && f < 58) << "frame " << f << '\n' << ReportText(report);
  ExpectSaveAsReported(clip);
}

// Video a field out of step between film, at 30 pictures a second and held for two frames:
// its frames are woven whole, so it is not named interlaced, combing as it stands, and none
// of its frames is to be looked at; the save loses exactly the pictures the report says.
TEST(ClipReportTest, VideoOutOfStepIsWovenAndSavedAsReported) {
  for (const int32_t hold : {1, 2}) {
    SCOPED_TRACE("hold " + std::to_string(hold));
    Clip clip = testing::Telecine(0, 30, 0, true);
    testing::Append(clip, testing::Shifted(500, 40, true, 96, 64, testing::Scene::kPan, hold));
    testing::Append(clip, testing::Telecine(1000, 30, 2, true));
    const std::vector<FrameMeasures> measures = testing::Measure(clip);
    const ClipReport report = MakeReport(measures, ChoosePhases(measures));
    const std::string text = ReportText(report);
    ASSERT_EQ(report.choice.runsWithoutCadence.size(), 1u) << text;
    const FrameRun& run = report.choice.runsWithoutCadence[0];
    EXPECT_TRUE(run.outOfStep) << text;
    EXPECT_TRUE(report.interlaced.empty()) << text;
    EXPECT_EQ(report.summary.combing, 0) << text;
    for (int32_t f : report.toInspect)
      EXPECT_FALSE(f > run.first + 1 && f + 2 < run.first + run.count) << "frame " << f << '\n'
                                                                       << text;
    EXPECT_NE(text.find("a field out of step: each frame woven"), std::string::npos) << text;
    EXPECT_NE(ReportJson(report).find("\"outOfStep\": true"), std::string::npos);
    // Footage that holds its pictures shows each in two frames, as the clip does.
    if (hold == 1) ExpectSaveAsReported(clip);
  }
}

// Footage that holds each picture for six frames, 30p woven a field out of step: the frame
// where a picture's second field arrives breaks the cycle, and the frame after it shows the
// held picture again. No window of it is said to write a picture twice.
TEST(ClipReportTest, FootageOutOfStepHeldOverABreakWritesNothingTwice) {
  Clip clip = testing::Telecine(0, 30, 0, true);
  testing::Append(clip, testing::Shifted(500, 60, true, 96, 64, testing::Scene::kPan, 6));
  testing::Append(clip, testing::Telecine(1000, 30, 2, true));
  const std::vector<FrameMeasures> measures = testing::Measure(clip);
  const ClipReport report = MakeReport(measures, ChoosePhases(measures));
  ExpectNoRepeatNamed(report, 35, 85);
}

// Frames to look at beside a cut are not said to comb (the contact sheet draws only those that
// do): the JSON lists them apart from the combed, and the text among its notes in frame order.
TEST(ClipReportTest, FramesToLookAtAreApartFromThoseThatComb) {
  Clip clip = testing::Telecine(0, 33, 0, true);
  testing::Append(clip, testing::Telecine(1000, 30, 2, true));
  const std::vector<FrameMeasures> measures = testing::Measure(clip);
  const ClipReport report = MakeReport(measures, ChoosePhases(measures));
  ASSERT_FALSE(report.toInspect.empty()) << ReportText(report);
  EXPECT_TRUE(std::is_sorted(report.toInspect.begin(), report.toInspect.end()));
  for (int32_t f : report.toInspect)
    for (const CombedFrame& c : report.combed) EXPECT_NE(c.frame, f);
  const std::string json = ReportJson(report);
  EXPECT_EQ(json.find("at-break"), std::string::npos) << json;
  std::string listed;
  for (int32_t f : report.toInspect) listed += (listed.empty() ? "" : ", ") + std::to_string(f);
  EXPECT_NE(json.find("\"toInspect\": [" + listed + "]"), std::string::npos) << json;
  const std::string text = ReportText(report);
  EXPECT_NE(text.find("frame " + std::to_string(report.toInspect[0]) + ": look at it"),
            std::string::npos)
      << text;
}

// The text says each thing once, about frames of the clip, in frame order, after a first line
// that sums the save up.
TEST(ClipReportTest, TextSumsUpFirstAndKeepsToTheClipInFrameOrder) {
  ClipReport r;
  r.frames = 452;
  r.choice.phases.assign(452, 2);
  r.breaks = {{10, 2, 4, {}}};
  r.combed = {{5, CombReason::kOrphanField}};
  r.toInspect = {9};
  r.dropMarks = {3, 4, 5, 9};
  r.troubledWindows = {{450, 451, false, true, false, 0}};
  r.summary = SummaryOf(r);
  const std::string text = ReportText(r);
  EXPECT_EQ(text.rfind("24 fps save: 452 of 452 frames", 0), 0u) << text;
  EXPECT_NE(text.find("1 lost"), std::string::npos) << text;
  EXPECT_NE(text.find("3-5,9"), std::string::npos) << text;
  size_t marks = 0;
  for (size_t at = text.find("mark to drop"); at != std::string::npos;
       at = text.find("mark to drop", at + 1))
    ++marks;
  EXPECT_EQ(marks, 1u) << text;
  EXPECT_NE(text.find("frames 450-451: a picture is lost"), std::string::npos) << text;
  EXPECT_EQ(text.find("454"), std::string::npos) << text;
  const size_t five = text.find("frame 5:"), nine = text.find("frame 9:"),
               ten = text.find("frame 10:");
  EXPECT_TRUE(five < nine && nine < ten) << text;
}

// A clip of video alone gets a verdict right after the summing-up line; film with a stretch of
// video gets none, and the stretch says what a 24 fps save does there.
TEST(ClipReportTest, VideoAloneIsNotTelecined) {
  const Clip video = testing::Video(0, 40);
  const std::vector<FrameMeasures> alone = testing::Measure(video);
  const ClipReport verdict = MakeReport(alone, ChoosePhases(alone));
  EXPECT_FALSE(Telecined(verdict));
  const std::string text = ReportText(verdict);
  EXPECT_EQ(text.find("not telecined: "), text.find('\n') + 1) << text;
  EXPECT_NE(ReportJson(verdict).find("\"telecined\": false"), std::string::npos);

  Clip mixed = testing::Telecine(0, 30, 0, true);
  testing::Append(mixed, video);
  const std::vector<FrameMeasures> measures = testing::Measure(mixed);
  const ClipReport report = MakeReport(measures, ChoosePhases(measures));
  EXPECT_TRUE(Telecined(report));
  EXPECT_EQ(ReportText(report).find("not telecined"), std::string::npos);
  EXPECT_NE(ReportText(report).find(": no cadence (video), passed through as it stands; a 24 fps "
                                    "save leaves one frame of every five out"),
            std::string::npos)
      << ReportText(report);
}

// Measures made by hand: film whose repeats show where the cycle says (phase f % 5 from frame
// 0, field order flag clear), frames of video, and still frames.
FrameMeasures FilmFrame(int32_t phase) {
  FrameMeasures m;
  m.combAsIs = m.combWoven[0] = m.combWoven[1] = 0.3;
  m.evenChange = phase == 2 ? 0 : 2;  // phase 2 repeats the field woven from the frame before
  m.oddChange = phase == 0 ? 0 : 2;   // phase 0 repeats the other
  return m;
}

// Interlaced video combs as it stands about as much as its better weave; a frame of 30p is whole
// and either weave combs plainly.
FrameMeasures VideoFrame(bool interlaced) {
  FrameMeasures m;
  m.combAsIs = interlaced ? 1.0 : 0.3;
  m.combWoven[0] = interlaced ? 3.0 : 3.0;
  m.combWoven[1] = interlaced ? 1.0 : 3.0;
  m.evenChange = m.oddChange = 2;
  return m;
}

FrameMeasures StillFrame() {
  FrameMeasures m;
  m.combAsIs = m.combWoven[0] = m.combWoven[1] = 0.3;
  return m;
}

bool Inspected(const ClipReport& report, int32_t frame) {
  return std::count(report.toInspect.begin(), report.toInspect.end(), frame) == 1;
}

// Film, a stretch of video passed through, film again, the cycle running on into it. Interlaced,
// every written frame of the stretch combs as it stands: the summary counts each among the
// combing, apart as the clip's own, but for the frames named to look at, where film meets it.
// Progressive, none combs.
TEST(ClipReportTest, InterlacedVideoPassedThroughCountsAsCombingAsItStands) {
  struct Case {
    const char* name;
    bool interlaced;
    int32_t filmFrom;           // the first of the stretch's frames that are film's whole pictures
    std::vector<int32_t> ends;  // its frames named to look at, film may meet it there
    bool slow = false;          // progressive, weaves a little above the frame and alike
  };
  const Case cases[] = {
      {"interlaced", true, 31, {30}},
      {"interlaced, film reaching two frames into its end", true, 29, {29, 30}},
      {"progressive", false, 31, {}},
      {"progressive, a slow zoom", false, 31, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FrameMeasures> measures;
    PhaseChoice choice;
    for (int32_t f = 0; f < 41; ++f) {
      const bool video = f >= 10 && f < 31;
      const int32_t phase = video ? 2 + (f - 10) % 3 : f < 10 ? f % 5 : (f - 31) % 5;
      FrameMeasures slowZoom = VideoFrame(false);
      slowZoom.combWoven[0] = slowZoom.combWoven[1] = 0.36;
      measures.push_back(f >= 10 && f < c.filmFrom ? (c.slow ? slowZoom : VideoFrame(c.interlaced))
                         : video                   ? VideoFrame(false)
                                                   : FilmFrame(phase));
      choice.phases.push_back(static_cast<uint8_t>(phase));
      if (f == 10 || (video && f > 10 && phase == 2)) choice.breaks.push_back(f);
    }
    // The cycle runs on from the video's last frame (phase 4) into the film: no break there.
    ASSERT_EQ(choice.phases[30], 4);
    choice.runsWithoutCadence = {{10, 21, FrameKind::kVideo}};

    const ClipReport report = MakeReport(measures, choice);
    int32_t writtenUnnamed = 0;
    for (int32_t f : Kept(report.choice.phases, report.dropMarks))
      writtenUnnamed += f >= 10 && f < 31 && !Inspected(report, f) ? 1 : 0;
    const std::string text = ReportText(report);
    const std::string json = ReportJson(report);
    EXPECT_TRUE(report.combed.empty()) << text;
    std::vector<int32_t> ends;
    for (int32_t f = 25; f < 31; ++f)
      if (Inspected(report, f)) ends.push_back(f);
    EXPECT_EQ(ends, c.ends) << text;
    if (c.interlaced) {
      EXPECT_EQ(report.summary.combingAsItStands, writtenUnnamed) << text;
      EXPECT_EQ(report.summary.combing, writtenUnnamed) << text;
      EXPECT_NE(text.find("frame 30: look at it, it may comb (an end of interlaced video"),
                std::string::npos)
          << text;
      EXPECT_NE(text.find("of them interlaced video as it stands"), std::string::npos) << text;
      EXPECT_NE(json.find("\"kind\": \"video\", \"interlaced\": true"), std::string::npos) << json;
    } else {
      EXPECT_EQ(report.summary.combing, 0) << text;
      EXPECT_NE(json.find("\"interlaced\": false"), std::string::npos) << json;
    }
    EXPECT_EQ(report.summary.wholePictures + report.summary.combing + report.summary.twice,
              report.summary.written);
  }
}

// Beside a stretch of video, and after a still one, frames that move in both fields with no
// repeat to show the cycle their phases follow may be video the search took for film, and comb
// where the measures cannot tell: they are named to look at, as far as a frame whose cycle
// shows its repeat. Between two still stretches a change of picture is not.
TEST(ClipReportTest, FramesBesideAStretchWithoutCadenceWithNoRepeatAreNamed) {
  struct Case {
    const char* name;
    std::vector<int32_t> repeatsAt;  // frames between the stretches that show their repeat
    FrameKind after;                 // the stretch after the frames that move
    std::vector<int32_t> named;
    std::map<int32_t, uint8_t> phases = {};  // frames whose phase breaks the cycle
  };
  const Case cases[] = {
      {"between a still and video", {}, FrameKind::kVideo, {10, 11, 12, 13, 14, 15}},
      {"both repeats show the cycle", {10, 12}, FrameKind::kVideo, {15}},
      // A field of 60i that barely changed looks like a repeat now and then, not twice a cycle.
      {"one repeat alone", {12}, FrameKind::kVideo, {10, 11, 12, 13, 14, 15}},
      {"a repeat where a break cuts its cycle",
       {12},
       FrameKind::kVideo,
       {10, 11, 12, 13, 14, 15},
       {{10, 4}}},
      {"between two stills", {}, FrameKind::kStill, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FrameMeasures> measures;
    PhaseChoice choice;
    for (int32_t f = 0; f < 36; ++f) {
      const bool after = f >= 16;
      // Both fields move and nothing combs: lines that creep a row a picture.
      FrameMeasures m =
          f < 10 || (after && c.after == FrameKind::kStill) ? StillFrame() : FilmFrame(3);
      if (std::count(c.repeatsAt.begin(), c.repeatsAt.end(), f) == 1) {
        // Its phase's repeat through a lossy encoding: half the other field's change.
        m = FilmFrame(f % 5);
        (f % 5 == 0 ? m.oddChange : m.evenChange) = 1;
      }
      measures.push_back(m);
      const auto broken = c.phases.find(f);
      choice.phases.push_back(broken != c.phases.end() ? broken->second
                                                       : static_cast<uint8_t>(f % 5));
    }
    choice.runsWithoutCadence = {{0, 10, FrameKind::kStill}, {16, 20, c.after}};

    const ClipReport report = MakeReport(measures, choice);
    EXPECT_TRUE(report.combed.empty()) << ReportText(report);
    std::vector<int32_t> named;
    for (int32_t f = 10; f < 16; ++f)
      if (Inspected(report, f)) named.push_back(f);
    EXPECT_EQ(named, c.named) << ReportText(report);
  }
}

// A frame of phase 0 weaves in a field of the frame before, its own other field being the
// repeat: where that field moved like the other and the weave combs plainly more than the frame
// as it stands, though not enough to stand out from busier pictures around it, it is named.
TEST(ClipReportTest, AWeaveOverAFieldThatMovedIsNamed) {
  struct Case {
    const char* name;
    double repeatChange;  // of the field phase 0 says repeats; the other changes by 2
    double woven;         // the weave's combing; the frame as it stands combs 0.3
    bool named;
  };
  const Case cases[] = {
      {"no repeat, the weave combs", 2, 0.5, true},
      {"no repeat, the weave combs no more", 2, 0.33, false},
      {"the repeat", 0, 0.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FrameMeasures> measures;
    PhaseChoice choice;
    for (int32_t f = 0; f < 30; ++f) {
      FrameMeasures m = FilmFrame(f % 5);
      if (f == 10) {
        m.oddChange = c.repeatChange;
        m.combWoven[0] = c.woven;
      }
      // Busier pictures before and after: the weave stands out from none of them.
      if (f != 10) m.combAsIs = m.combWoven[0] = m.combWoven[1] = 0.6;
      measures.push_back(m);
      choice.phases.push_back(static_cast<uint8_t>(f % 5));
    }
    const ClipReport report = MakeReport(measures, choice);
    EXPECT_TRUE(report.combed.empty()) << ReportText(report);
    EXPECT_EQ(Inspected(report, 10), c.named) << ReportText(report);
    EXPECT_EQ(ReportText(report).find("frame 10: look at it, it may comb (woven over a field that "
                                      "moved") != std::string::npos,
              c.named)
        << ReportText(report);
  }
}

// A cut in moving pictures where the cycle runs on and breaks within a cycle after: the frames
// from the cut up to the break's neighbours carry the old cycle into the new pictures, and are
// named. Not where the break is a cycle or more away, nor where a held picture comes before.
TEST(ClipReportTest, ACutTheCycleRunsOnIntoIsNamed) {
  struct Case {
    const char* name;
    int32_t breakAt;
    bool heldBefore;
    bool named;
  };
  const Case cases[] = {
      {"a break two frames on", 12, false, true},
      {"a break a cycle on", 15, false, false},
      {"a held picture before the cut", 12, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FrameMeasures> measures;
    PhaseChoice choice;
    for (int32_t f = 0; f < 30; ++f) {
      FrameMeasures m = FilmFrame(3);
      if (f == 9 && c.heldBefore) m = StillFrame();
      if (f == 10) m.evenChange = m.oddChange = 50;
      measures.push_back(m);
      choice.phases.push_back(static_cast<uint8_t>(f < c.breakAt ? f % 5 : (f + 1) % 5));
    }
    choice.breaks = {c.breakAt};
    const ClipReport report = MakeReport(measures, choice);
    EXPECT_EQ(Inspected(report, 10), c.named) << ReportText(report);
  }
}

// Measured from a cut where the new shot's first field pairs with no other: the frame there,
// shown as it stands, mixes it with a field of the next picture, too like it to comb, and the
// next frame, woven after the break, shows that picture whole. Dropping the frame loses nothing,
// though the next frame's own field differs from the dropped frame's.
TEST(ClipReportTest, AFrameWhoseFieldTheNextWeavesWholeLosesNothing) {
  struct Frame {
    uint8_t phase;
    FrameMeasures m;
  };
  const Frame frames[] = {
      {3, {0.000, {0.073, 0.073}, 0.102, 0.099, 0.000787, 0.000764, {0.017, 0.019}}},
      {4, {0.000, {0.073, 0.073}, 0.099, 0.102, 0.000764, 0.000787, {0.019, 0.017}}},
      {0, {0.073, {0.073, 0.000}, 0.000, 0.099, 0.000000, 0.000764, {0.000, 0.017}}},
      {1, {0.084, {0.153, 0.000}, 0.102, 0.113, 0.000787, 0.000880, {0.019, 0.022}}},
      {2, {0.000, {0.084, 0.000}, 0.113, 0.000, 0.000880, 0.000000, {0.019, 0.000}}},
      {3, {0.000, {0.073, 0.073}, 0.099, 0.102, 0.000764, 0.000787, {0.018, 0.017}}},
      {4, {0.000, {0.073, 0.073}, 0.102, 0.099, 0.000787, 0.000764, {0.018, 0.017}}},
      {0, {0.073, {0.073, 0.000}, 0.000, 0.102, 0.000000, 0.000787, {0.000, 0.018}}},
      {1, {0.088, {0.153, 0.000}, 0.099, 0.113, 0.000764, 0.000880, {0.017, 0.020}}},
      {2, {0.000, {0.088, 0.000}, 0.113, 0.000, 0.000880, 0.000000, {0.020, 0.000}}},
      {3, {0.000, {0.073, 0.073}, 0.102, 0.099, 0.000787, 0.000764, {0.019, 0.017}}},
      {4, {0.000, {27.074, 27.074}, 27.106, 27.106, 1.000000, 1.000000, {20.010, 20.010}}},
      {1, {0.034, {0.034, 0.000}, 0.068, 0.068, 0.000509, 0.000509, {0.001, 0.004}}},
      {2, {0.000, {0.034, 0.000}, 0.068, 0.000, 0.000509, 0.000000, {0.009, 0.000}}},
      {3, {0.000, {0.034, 0.000}, 0.068, 0.068, 0.000509, 0.000509, {0.005, 0.005}}},
      {4, {0.000, {0.034, 0.034}, 0.068, 0.068, 0.000509, 0.000509, {0.004, 0.009}}},
      {0, {0.000, {0.000, 0.000}, 0.000, 0.068, 0.000000, 0.000509, {0.000, 0.001}}},
      {1, {0.034, {0.034, 0.000}, 0.068, 0.068, 0.000509, 0.000509, {0.008, 0.009}}},
      {2, {0.000, {0.034, 0.000}, 0.068, 0.000, 0.000509, 0.000000, {0.004, 0.000}}},
      {3, {0.000, {0.034, 0.000}, 0.068, 0.068, 0.000509, 0.000509, {0.005, 0.005}}},
  };
  std::vector<FrameMeasures> measures;
  PhaseChoice choice;
  for (const Frame& f : frames) {
    measures.push_back(f.m);
    choice.phases.push_back(f.phase);
  }
  choice.fieldOrderSwapped = true;
  choice.breaks = {12};
  const ClipReport report = MakeReport(measures, choice);
  EXPECT_EQ(report.drops[2], 11) << ReportText(report);
  EXPECT_EQ(report.summary.lost, 0) << ReportText(report);
  EXPECT_TRUE(report.dropMarks.empty()) << ReportText(report);
}

TEST(ClipReportTest, JsonNamesTheBreaksKeysAndRuns) {
  Clip clip = testing::Telecine(0, 30, 0, false);
  testing::Append(clip, testing::Still(500, 12));
  testing::Append(clip, testing::Telecine(1000, 30, 1, false));
  const std::vector<FrameMeasures> measures = testing::Measure(clip);
  const std::string json = ReportJson(MakeReport(measures, ChoosePhases(measures)));
  EXPECT_NE(json.find("\"firstField\": \"bottom\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"kind\": \"still\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"keys\": [\""), std::string::npos) << json;
}

}  // namespace
}  // namespace analysis
