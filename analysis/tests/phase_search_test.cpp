// The phases found for telecined clips, judged by what the plug-in would show with them:
// every frame that some phase can show whole must come out whole.
#include "analysis/phase_search.h"

#include <gtest/gtest.h>

#include <string>

#include "cadence/cycle.h"
#include "synthetic_telecine.h"

namespace analysis {
namespace {

using testing::Clip;

bool Whole(const std::array<int32_t, 2>& shown) { return shown[0] == shown[1]; }

// Frames that no phase can show whole: a picture with only one field in the clip.
bool CanBeWhole(const Clip& clip, int32_t frame, bool swapped) {
  return Whole(testing::Shown(clip, frame, 0, swapped)) ||
         Whole(testing::Shown(clip, frame, 2, swapped));
}

// Lists the frames that could be whole but are not with the chosen phases.
std::string Combed(const Clip& clip, const PhaseChoice& choice) {
  std::string combed;
  for (int32_t f = 0; f < static_cast<int32_t>(clip.frames.size()); ++f) {
    const int32_t phase = choice.phases[static_cast<size_t>(f)];
    if (CanBeWhole(clip, f, choice.fieldOrderSwapped) &&
        !Whole(testing::Shown(clip, f, phase, choice.fieldOrderSwapped)))
      combed.append(" ").append(std::to_string(f));
  }
  return combed;
}

// The frames after the first whose phase is not (frame + shift) % 5: off the cycle.
std::string OffTheCycle(const PhaseChoice& choice, size_t shift) {
  std::string off;
  for (size_t f = 1; f < choice.phases.size(); ++f)
    if (choice.phases[f] != (f + shift) % 5) off.append(" ").append(std::to_string(f));
  return off;
}

// The frames from `first` (after the clip's first frame) that the chosen phases weave.
std::string Woven(const PhaseChoice& choice, size_t first = 1) {
  std::string woven;
  for (size_t f = first; f < choice.phases.size(); ++f)
    if (cadence::IsWoven(choice.phases[f])) woven.append(" ").append(std::to_string(f));
  return woven;
}

// `pattern` over and over, to at least `frames` frames.
std::vector<FrameMeasures> Repeated(const std::vector<FrameMeasures>& pattern, size_t frames) {
  std::vector<FrameMeasures> measures;
  while (measures.size() < frames) measures.insert(measures.end(), pattern.begin(), pattern.end());
  return measures;
}

// No stretch without cadence is taken for video.
void ExpectNoVideo(const PhaseChoice& choice) {
  for (const FrameRun& run : choice.runsWithoutCadence)
    EXPECT_NE(run.kind, FrameKind::kVideo) << run.first << "+" << run.count;
}

struct CleanCase {
  int32_t skip;
  bool topFirst;
};

class CleanTelecineTest : public ::testing::TestWithParam<CleanCase> {};

// From every place in the cadence and in both field orders: the right field-order flag (a
// clip whose first field is the top one needs the flag, which puts the previous frame's
// field in the odd rows), no break, every frame whole.
TEST_P(CleanTelecineTest, EveryFrameWhole) {
  const Clip clip = testing::Telecine(0, 60, GetParam().skip, GetParam().topFirst);
  const PhaseChoice choice = ChoosePhases(testing::Measure(clip));
  EXPECT_EQ(choice.fieldOrderSwapped, GetParam().topFirst);
  EXPECT_GT(choice.fieldOrderConfidence, 0.3);
  EXPECT_TRUE(choice.breaks.empty()) << "first break at " << choice.breaks.front();
  EXPECT_EQ(Combed(clip, choice), "");
  EXPECT_TRUE(choice.runsWithoutCadence.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryOffset, CleanTelecineTest,
                         ::testing::Values(CleanCase{0, true}, CleanCase{1, true},
                                           CleanCase{2, true}, CleanCase{3, true},
                                           CleanCase{4, true}, CleanCase{0, false},
                                           CleanCase{1, false}, CleanCase{2, false},
                                           CleanCase{3, false}, CleanCase{4, false}));

class CutTest : public ::testing::TestWithParam<int32_t> {};

// A cut made after the pulldown restarts the cadence anywhere: one break, at the cut or on
// the frame after an orphaned field, and every frame that can be whole is.
TEST_P(CutTest, OneBreakAtTheCut) {
  Clip clip = testing::Telecine(0, 37, 0, true);
  testing::Append(clip, testing::Telecine(1000, 40, GetParam(), true));
  const PhaseChoice choice = ChoosePhases(testing::Measure(clip));
  ASSERT_TRUE(choice.fieldOrderSwapped);
  EXPECT_EQ(Combed(clip, choice), "");
  ASSERT_LE(choice.breaks.size(), 1u);
  if (!choice.breaks.empty()) {
    EXPECT_GE(choice.breaks[0], 37);
    EXPECT_LE(choice.breaks[0], 38);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOffset, CutTest, ::testing::Values(0, 1, 2, 3, 4));

// A photograph tilted up a row a picture, telecined and through MPEG-2 at 720x480 (measured): the
// combing points two frames off, and the encoding leaves the repeated fields with up to two
// fifths of the new fields' change, where lossless they are exact. The repeats keep the rhythm
// in every place, and decide.
TEST(PhaseSearchTest, RepeatsOfAFineTiltThroughAnEncodingDecide) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved: frames 1 to 20
  const std::vector<FrameMeasures> tilt = {
      {2.343, {1.965, 1.856}, 10.921, 10.605, 0.347454, 0.334676},
      {0.259, {0.440, 2.366}, 0.868, 10.870, 0.000000, 0.332465},
      {0.607, {7.224, 2.385}, 10.891, 10.861, 0.331887, 0.329751},
      {2.233, {0.838, 2.141}, 10.215, 1.688, 0.318628, 0.026001},
      {2.340, {1.656, 1.006}, 10.573, 10.911, 0.332002, 0.337187},
      {2.343, {0.107, 0.120}, 10.816, 10.834, 0.333032, 0.333669},
      {0.287, {0.511, 2.375}, 0.998, 10.816, 0.000498, 0.334797},
      {0.782, {7.172, 2.352}, 10.849, 10.786, 0.332778, 0.330417},
      {2.283, {0.887, 2.218}, 10.389, 1.813, 0.320955, 0.014994},
      {2.365, {0.843, 0.743}, 10.768, 10.853, 0.334890, 0.337257},
      {2.395, {0.733, 0.794}, 10.973, 10.867, 0.339890, 0.335758},
      {0.965, {1.225, 2.535}, 2.602, 10.819, 0.024635, 0.335214},
      {1.348, {6.819, 2.381}, 10.423, 10.472, 0.333218, 0.335376},
      {2.197, {1.841, 2.176}, 9.854, 3.919, 0.325480, 0.166933},
      {2.370, {1.330, 1.274}, 10.772, 10.726, 0.348443, 0.344867},
      {2.450, {1.250, 1.257}, 10.981, 10.961, 0.350949, 0.351007},
      {0.189, {0.396, 2.449}, 0.823, 10.889, 0.001481, 0.346586},
      {1.157, {7.169, 2.497}, 11.045, 10.890, 0.350567, 0.345851},
      {2.251, {1.239, 2.200}, 10.245, 2.653, 0.325150, 0.064531},
      {2.359, {0.955, 0.901}, 10.772, 10.883, 0.343466, 0.343426},
  };
  std::vector<FrameMeasures> measures(1, FrameMeasures{2.067, {2.067, 2.067}});
  for (int32_t i = 0; i < 3; ++i) measures.insert(measures.end(), tilt.begin(), tilt.end());
  const PhaseChoice choice = ChoosePhases(measures);
  EXPECT_EQ(OffTheCycle(choice, 3), "");
}

// The same at a clip's start, through MPEG-2 (another photograph, measured from its first
// frame): the encoding blurs one repeat to a little more than two fifths (frame 14), no longer
// plain, but it still leans the cycle's way, and the repeats decide from the first frame on.
TEST(PhaseSearchTest, ARepeatBlurredPastPlainStillKeepsTheRhythm) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved: frames 0 to 36
  const std::vector<FrameMeasures> tilt = {
      {3.790, {3.790, 3.790}, 0.000, 0.000, 0.000000, 0.000000},
      {3.946, {2.421, 2.346}, 16.798, 16.612, 0.425666, 0.417604},
      {0.331, {3.957, 0.446}, 16.845, 0.850, 0.397245, 0.000000},
      {1.891, {4.078, 10.129}, 16.729, 16.860, 0.413102, 0.415561},
      {4.095, {4.022, 1.787}, 3.650, 16.452, 0.130266, 0.420666},
      {4.106, {1.456, 1.641}, 16.971, 16.781, 0.426661, 0.425700},
      {4.119, {0.314, 0.337}, 16.924, 16.956, 0.420370, 0.421128},
      {0.545, {4.121, 0.734}, 16.950, 1.441, 0.420394, 0.006499},
      {1.354, {4.165, 10.184}, 16.985, 16.974, 0.416829, 0.417911},
      {4.041, {3.914, 1.513}, 3.048, 16.145, 0.099780, 0.423084},
      {4.242, {1.504, 2.546}, 17.118, 16.603, 0.438889, 0.439670},
      {4.289, {1.195, 1.094}, 17.198, 17.302, 0.442789, 0.439277},
      {1.848, {4.553, 2.609}, 17.284, 5.504, 0.439844, 0.221302},
      {3.245, {4.365, 9.653}, 16.816, 16.739, 0.453455, 0.453565},
      {4.134, {4.016, 3.366}, 7.065, 15.564, 0.315463, 0.445608},
      {4.407, {2.288, 2.417}, 17.271, 17.094, 0.464508, 0.461690},
      {4.468, {2.068, 2.051}, 17.527, 17.640, 0.463015, 0.463513},
      {0.783, {4.449, 1.038}, 17.387, 2.081, 0.453953, 0.044294},
      {2.579, {4.457, 10.247}, 17.351, 17.537, 0.460145, 0.461256},
      {4.234, {4.148, 2.487}, 5.281, 16.563, 0.234057, 0.447286},
      {4.321, {1.339, 1.429}, 17.435, 17.225, 0.460619, 0.455064},
      {4.388, {1.283, 1.257}, 17.486, 17.578, 0.458142, 0.459334},
      {0.867, {4.402, 1.188}, 17.467, 2.414, 0.455544, 0.053588},
      {2.424, {4.405, 10.289}, 17.322, 17.549, 0.458634, 0.462610},
      {4.024, {4.674, 3.071}, 6.319, 17.544, 0.274740, 0.466597},
      {4.158, {0.991, 0.996}, 17.162, 16.658, 0.455741, 0.446227},
      {4.246, {0.925, 0.937}, 16.934, 17.406, 0.448883, 0.457361},
      {0.644, {4.259, 0.854}, 17.345, 1.764, 0.453553, 0.029549},
      {2.453, {4.373, 10.233}, 17.270, 17.385, 0.457164, 0.458843},
      {4.292, {4.170, 2.388}, 5.033, 16.838, 0.217847, 0.453229},
      {4.388, {1.340, 1.441}, 17.669, 17.418, 0.466736, 0.463067},
      {4.452, {1.247, 1.228}, 17.716, 17.804, 0.464948, 0.465203},
      {0.883, {4.479, 1.248}, 17.721, 2.492, 0.460932, 0.055631},
      {2.459, {4.451, 10.430}, 17.579, 17.691, 0.466933, 0.467975},
      {4.330, {4.222, 2.400}, 5.018, 16.891, 0.220162, 0.454884},
      {4.422, {1.326, 1.434}, 17.747, 17.617, 0.469039, 0.467703},
      {4.073, {3.189, 3.073}, 17.546, 18.146, 0.473102, 0.477569},
  };
  const PhaseChoice choice = ChoosePhases(tilt);
  EXPECT_EQ(OffTheCycle(choice, 3), "");
}

// Film on threes, then a cut into footage that changes every fourth frame and holds its first
// picture three frames (measured as made, frames 44 to 100 of a clip): the cut is the footage's
// first frame, and a weave there would pair the film's last field with the footage's first.
TEST(PhaseSearchTest, ACutIntoFootageThatHoldsItsFirstPictureIsNotWoven) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved, colourChange
  const std::vector<FrameMeasures> clip = {
      {0.053, {0.356, 0.353}, 0.778, 0.781, 0.007575, 0.007801, {0.182, 0.186}},
      {0.053, {0.053, 0.053}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.053, {0.053, 0.053}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.338, {0.338, 0.053}, 0.000, 0.781, 0.000000, 0.004572, {0.000, 0.227}},
      {0.052, {0.338, 0.052}, 0.771, 0.000, 0.004473, 0.000000, {0.226, 0.000}},
      {0.052, {0.052, 0.052}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.052, {0.052, 0.052}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.648, {0.648, 0.052}, 0.000, 1.109, 0.000000, 0.013895, {0.000, 0.268}},
      {0.053, {0.648, 0.053}, 1.102, 0.000, 0.013698, 0.000000, {0.268, 0.000}},
      {0.053, {0.053, 0.053}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.053, {0.053, 0.053}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.054, {0.313, 0.306}, 0.616, 0.616, 0.002303, 0.002321, {0.231, 0.228}},
      {0.054, {0.054, 0.054}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.054, {0.054, 0.054}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.054, {0.054, 0.054}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.055, {0.968, 0.979}, 1.626, 1.627, 0.027905, 0.027193, {0.409, 0.406}},
      {0.055, {0.055, 0.055}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.055, {0.055, 0.055}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.276, {0.276, 0.055}, 0.000, 0.555, 0.000000, 0.002118, {0.000, 0.146}},
      {0.055, {0.276, 0.055}, 0.547, 0.000, 0.002043, 0.000000, {0.144, 0.000}},
      {0.055, {0.055, 0.055}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.055, {0.055, 0.055}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.402, {0.402, 0.055}, 0.000, 0.752, 0.000000, 0.008027, {0.000, 0.178}},
      {0.068, {47.759, 47.722}, 48.883, 48.836, 0.922593, 0.923212, {20.800, 20.845}},
      {0.068, {0.068, 0.068}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.068, {0.068, 0.068}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.068, {0.068, 0.068}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.070, {5.563, 5.563}, 6.716, 6.727, 0.230532, 0.230509, {1.297, 1.302}},
      {0.070, {0.070, 0.070}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.070, {0.070, 0.070}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.070, {0.070, 0.070}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.070, {0.097, 0.097}, 0.094, 0.095, 0.000000, 0.000000, {0.033, 0.033}},
      {0.070, {0.070, 0.070}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.070, {0.070, 0.070}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.070, {0.070, 0.070}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.072, {7.527, 7.530}, 8.820, 8.839, 0.296678, 0.296765, {1.681, 1.689}},
      {0.072, {0.072, 0.072}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.072, {0.072, 0.072}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.072, {0.072, 0.072}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.067, {6.020, 6.025}, 7.234, 7.252, 0.244045, 0.246042, {1.302, 1.310}},
      {0.067, {0.067, 0.067}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.067, {0.067, 0.067}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.067, {0.067, 0.067}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.068, {0.116, 0.118}, 0.162, 0.162, 0.000000, 0.000000, {0.048, 0.047}},
      {0.068, {0.068, 0.068}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.068, {0.068, 0.068}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.068, {0.068, 0.068}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.070, {5.750, 5.751}, 6.906, 6.918, 0.235642, 0.235561, {1.283, 1.284}},
      {0.070, {0.070, 0.070}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.070, {0.070, 0.070}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.070, {0.070, 0.070}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.070, {0.114, 0.115}, 0.124, 0.125, 0.000000, 0.000000, {0.043, 0.043}},
      {0.070, {0.070, 0.070}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.070, {0.070, 0.070}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.070, {0.070, 0.070}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
      {0.065, {5.937, 5.931}, 7.097, 7.111, 0.237338, 0.238559, {1.407, 1.415}},
      {0.065, {0.065, 0.065}, 0.000, 0.000, 0.000000, 0.000000, {0.000, 0.000}},
  };
  constexpr size_t kCut = 23;
  const PhaseChoice choice = ChoosePhases(clip);
  EXPECT_EQ(Woven(choice, kCut), "");
}

// Out of a stretch where the repeats decide (a fine pattern scrolled a row a picture) into other
// film at every place in the cycle: the combing still places the cut.
TEST(PhaseSearchTest, ACutOutOfAScrollIsPlacedByTheCombing) {
  for (int32_t skip = 0; skip < 5; ++skip) {
    Clip clip = testing::Telecine(0, 38, 0, true, 192, 128, testing::Scene::kFineScroll);
    testing::Append(clip, testing::Telecine(1000, 30, skip, true, 192, 128));
    const PhaseChoice choice = ChoosePhases(testing::Measure(clip));
    EXPECT_EQ(Combed(clip, choice), "") << "skip " << skip;
  }
}

// A photograph tilted a row a picture, telecined (measured at 720x480): a weave of two
// pictures a row apart combs nowhere, so the repeats decide. Cut, at every place in the cycle,
// to footage held five frames a picture as 30p: the tilt's frames after its last repeat keep
// its cycle up to the cut.
TEST(PhaseSearchTest, ATiltKeepsItsCycleUpToACut) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved; phases 4, 0, 1, 2, 3
  const std::vector<FrameMeasures> tilt = {{2.342, {0.000, 0.000}, 11.085, 11.058, 0.3358, 0.3344},
                                           {0.000, {2.342, 0.000}, 11.095, 0.000, 0.3354, 0.0000},
                                           {0.000, {2.345, 7.377}, 11.128, 11.085, 0.3370, 0.3358},
                                           {2.346, {2.346, 0.000}, 0.000, 11.095, 0.0000, 0.3354},
                                           {2.350, {0.000, 0.000}, 11.134, 11.128, 0.3365, 0.3370}};
  const FrameMeasures cut{1.011, {53.889, 53.890}, 62.833, 62.848, 0.9184, 0.9188};
  const FrameMeasures hold{1.011, {1.011, 1.011}, 0, 0, 0, 0};
  const FrameMeasures change{0.879, {1.875, 1.870}, 7.293, 7.296, 0.2377, 0.2369};
  for (size_t length = 40; length < 45; ++length) {
    std::vector<FrameMeasures> measures;
    for (size_t f = 0; f < length; ++f) measures.push_back(tilt[f % tilt.size()]);
    measures.push_back(cut);
    for (size_t f = 1; f < 40; ++f) measures.push_back(f % 5 == 0 ? change : hold);
    const PhaseChoice choice = ChoosePhases(measures);
    for (size_t f = 1; f < length; ++f)
      EXPECT_EQ(cadence::IsWoven(choice.phases[f]), f % 5 == 1 || f % 5 == 2)
          << "length " << length << ", frame " << f;
  }
}

// One frame whose measures say the opposite of the rest does not buy two breaks.
TEST(PhaseSearchTest, OneNoisyFrameKeepsTheRun) {
  const Clip clip = testing::Telecine(0, 50, 0, true);
  std::vector<FrameMeasures> measures = testing::Measure(clip);
  const PhaseChoice clean = ChoosePhases(measures);
  FrameMeasures& noisy = measures[23];
  std::swap(noisy.combAsIs, noisy.combWoven[1]);
  std::swap(noisy.evenChange, noisy.oddChange);
  const PhaseChoice choice = ChoosePhases(measures);
  EXPECT_EQ(choice.phases, clean.phases);
  EXPECT_TRUE(choice.breaks.empty());
}

// Measured on a slow zoom at 320x240 (bottom field first) where a frame was taken out after
// the pulldown: neighbouring pictures differ so little that a weave of two combs only a
// fifth more than a whole picture, and the frame taken out took away the repeat that would
// have placed the break. Frame 10 is woven, 11 to 13 are whole as they stand (11 has no
// repeated field), 14 is woven again.
TEST(PhaseSearchTest, ABreakOnASlowZoomLandsWhereTheCombingSays) {
  struct Row {
    double asIs, woven, wovenSwapped, even, odd;
  };
  const Row rows[] = {
      {1.09, 0.83, 1.09, 0.82, 0.00}, {1.00, 0.84, 1.41, 1.99, 0.83},
      {0.86, 0.86, 1.00, 0.00, 2.03}, {0.86, 1.02, 1.02, 1.82, 1.84},
      {0.87, 0.90, 0.91, 1.43, 1.44}, {1.09, 0.87, 1.09, 1.72, 0.00},
      {1.05, 0.88, 1.52, 1.65, 1.72}, {0.90, 0.90, 1.05, 0.00, 1.61},
      {0.89, 1.05, 1.04, 1.78, 1.87}, {0.94, 1.05, 1.06, 1.91, 1.92},
      {1.07, 0.94, 1.07, 1.70, 0.00}, {0.94, 1.12, 1.52, 1.85, 3.05},
      {0.94, 1.10, 1.10, 1.94, 1.89}, {0.96, 1.13, 1.11, 2.06, 2.03},
      {1.11, 0.96, 1.11, 1.66, 0.00}, {1.12, 0.94, 1.56, 2.14, 1.69},
      {1.00, 1.00, 1.12, 0.00, 2.19}, {1.00, 1.15, 1.14, 1.92, 1.86},
  };
  std::vector<FrameMeasures> measures;
  for (const Row& r : rows) {
    FrameMeasures m;
    m.combAsIs = r.asIs;
    m.combWoven[0] = r.woven;
    m.combWoven[1] = r.wovenSwapped;
    m.evenChange = r.even;
    m.oddChange = r.odd;
    measures.push_back(m);
  }
  const PhaseChoice choice = ChoosePhases(measures);
  ASSERT_FALSE(choice.fieldOrderSwapped);
  std::string woven;
  for (size_t f = 0; f < measures.size(); ++f) woven += choice.phases[f] < 2 ? 'W' : '-';
  EXPECT_EQ(woven, "WW---WW---W---WW--");
}

// Stretches with no cadence are named as such, and everything is whole: the film around
// them, and the video too, whose frames are passed through by breaking the cycle.
TEST(PhaseSearchTest, VideoAndStillStretchesAreNamed) {
  Clip clip = testing::Telecine(0, 30, 0, true);
  testing::Append(clip, testing::Video(500, 20));
  testing::Append(clip, testing::Telecine(1000, 30, 2, true));
  testing::Append(clip, testing::Still(2000, 15));
  testing::Append(clip, testing::Telecine(3000, 30, 4, true));
  const PhaseChoice choice = ChoosePhases(testing::Measure(clip));
  EXPECT_EQ(Combed(clip, choice), "");
  ASSERT_EQ(choice.runsWithoutCadence.size(), 2u);
  const FrameRun& video = choice.runsWithoutCadence[0];
  EXPECT_EQ(video.kind, FrameKind::kVideo);
  EXPECT_NEAR(video.first, 30, 3);
  EXPECT_NEAR(video.first + video.count, 50, 3);
  const FrameRun& still = choice.runsWithoutCadence[1];
  EXPECT_EQ(still.kind, FrameKind::kStill);
  EXPECT_NEAR(still.first, 80, 3);
  EXPECT_NEAR(still.first + still.count, 95, 3);
}

// A field repeated byte for byte outweighs combing that says otherwise (motion that the
// combing measure misreads); a field only nearly repeated, as a lossy encoding leaves one,
// does not.
TEST(PhaseSearchTest, AnExactRepeatOutweighsCombing) {
  FrameMeasures m;
  m.combAsIs = 0.3;  // as it stands, the frame looks whole
  m.combWoven[0] = 3.0;
  m.evenChange = 5;
  m.evenMoved = 0.05;
  // With the flag clear, phase 0 takes the odd field from the frame itself: the repeat.
  m.oddChange = 0;
  EXPECT_LT(PhaseCost(m, false, 0, {}), PhaseCost(m, false, 3, {}));
  m.oddChange = 0.01;
  EXPECT_GT(PhaseCost(m, false, 0, {}), PhaseCost(m, false, 3, {}));
}

// A small shape creeping a third of a row a picture moves some 25 samples of a 720x480 field,
// too few for the mean change to show, yet its repeated field stays where it was: byte for
// byte as made, and through MPEG-2 with a sample or two stirred (measured on such a clip).
TEST(PhaseSearchTest, ATinyMotionStillShowsItsRepeat) {
  const struct {
    const char* name;
    double oddChange;
    double oddMoved;
  } cases[] = {{"lossless", 0, 0}, {"mpeg2", 0.004, 0.00001}};
  for (const auto& c : cases) {
    FrameMeasures m;
    m.combAsIs = 0.002;
    m.combWoven[0] = m.combWoven[1] = 0.011;
    m.evenChange = 0.025;
    m.evenMoved = 0.00017;
    m.oddChange = c.oddChange;  // with the flag clear, phase 0's repeat
    m.oddMoved = c.oddMoved;
    EXPECT_LT(PhaseCost(m, false, 0, {}), PhaseCost(m, false, 3, {})) << c.name;
  }
}

// Through a lossy encoding, slow film of a fine zoom stirs every sample of both fields, its
// repeated fields nearly as much as its new ones, and weaves little worse than it stands; but
// its repeated fields still change less than the new fields around them, two frames in five.
// Video of the same zoom changes both fields alike, frame after frame. Measured on a zoom at
// 720x480 through MPEG-2 at 6 Mb/s, and on a fade of a photograph at 7 Mb/s.
TEST(PhaseSearchTest, SlowFilmThroughAnEncodingIsNotVideo) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved
  const std::vector<FrameMeasures> film = {
      {0.311, {0.676, 0.677}, 1.195, 1.171, 0.0403, 0.0393},
      {0.323, {0.620, 0.614}, 1.325, 1.327, 0.0424, 0.0430},
      {0.347, {0.477, 0.433}, 0.641, 0.791, 0.0222, 0.0268},
      {0.355, {0.786, 0.661}, 1.374, 1.427, 0.0451, 0.0451},
      {0.316, {0.490, 0.455}, 0.875, 0.738, 0.0280, 0.0245},
  };
  // A slow fade through MPEG-2, below noise: every weave combs more than the frame as it
  // stands, but one frame in five is all but unchanged.
  const std::vector<FrameMeasures> fade = {
      {0.032, {0.403, 0.350}, 0.394, 0.396}, {0.007, {0.155, 0.130}, 0.166, 0.139},
      {0.009, {0.220, 0.220}, 0.235, 0.236}, {0.007, {0.192, 0.193}, 0.206, 0.205},
      {0.016, {0.066, 0.057}, 0.060, 0.072},
  };
  for (const auto& cycle : {film, fade}) {
    const std::vector<FrameMeasures> measures = Repeated(cycle, 60);
    ExpectNoVideo(ChoosePhases(measures));
  }

  // The same change in every frame, weaves no worse: video.
  const std::vector<FrameMeasures> video(30, {0.35, {0.55, 0.55}, 1.2, 1.2, 0.04, 0.04});
  const PhaseChoice choice = ChoosePhases(video);
  ASSERT_EQ(choice.runsWithoutCadence.size(), 1u);
  EXPECT_EQ(choice.runsWithoutCadence[0].kind, FrameKind::kVideo);
}

// Video whose measures look a little like film's, as measured on 720x480 clips ffmpeg made:
// a thin shape moving a row a frame lands on even rows in one picture and odd rows in the next,
// so one field changes less than the other in every frame, by turns (the look of a repeat, but
// in every frame, where pulldown leaves two in five); 60i of a smooth picture moves no sample
// far, yet its weave with the frame before spans three fields and combs plainly more than the
// frame as it stands (a fade, a zoom: the weave of the two fields next to each other in time
// combs about as the frame does); street footage at 10 pictures a second through MPEG-2 holds each
// picture for three frames and changes it between frames, its weave combing no more than slow
// film's. All are passed through, no frame woven.
TEST(PhaseSearchTest, VideoThatLooksLikeFilmIsPassedThrough) {
  const FrameMeasures thinEven{.combAsIs = 0.001,
                               .combWoven = {0.021, 0.021},
                               .evenChange = 0.027,
                               .oddChange = 0.040,
                               .evenMoved = 0.00021,
                               .oddMoved = 0.00031};
  FrameMeasures thinOdd = thinEven;
  std::swap(thinOdd.evenChange, thinOdd.oddChange);
  std::swap(thinOdd.evenMoved, thinOdd.oddMoved);
  const FrameMeasures smooth{
      .combAsIs = 0.57, .combWoven = {1.93, 0.58}, .evenChange = 1.38, .oddChange = 1.35};
  const FrameMeasures change{.combAsIs = 1.22,
                             .combWoven = {1.96, 1.95},
                             .evenChange = 1.44,
                             .oddChange = 1.43,
                             .evenMoved = 0.0176,
                             .oddMoved = 0.0173};
  const FrameMeasures hold{
      .combAsIs = 1.24, .combWoven = {1.24, 1.24}, .evenChange = 0.11, .oddChange = 0.11};
  // A dot creeping a fraction of a row a picture, which for one frame moves on the odd rows
  // alone and leaves the even field as it was, byte for byte.
  const FrameMeasures dot{.combWoven = {0.048, 0.048},
                          .evenChange = 0.054,
                          .oddChange = 0.054,
                          .evenMoved = 0.00037,
                          .oddMoved = 0.00037};
  std::vector<FrameMeasures> dotOddRowsOnce(25, dot);
  dotOddRowsOnce.push_back({.combWoven = {0.024, 0.024},
                            .evenChange = 0.034,
                            .oddChange = 0.027,
                            .evenMoved = 0.00023,
                            .oddMoved = 0.00019});
  dotOddRowsOnce.push_back({.combWoven = {0.006, 0.018},
                            .evenChange = 0.019,
                            .oddChange = 0.019,
                            .evenMoved = 0.00013,
                            .oddMoved = 0.00013});
  dotOddRowsOnce.push_back({.oddChange = 0.014, .oddMoved = 0.000093});
  dotOddRowsOnce.push_back({.combWoven = {0.031, 0.024},
                            .evenChange = 0.034,
                            .oddChange = 0.034,
                            .evenMoved = 0.00023,
                            .oddMoved = 0.00023});
  FrameMeasures groupStart = hold;  // an encoder's new group of pictures stirs a held one
  groupStart.evenChange = groupStart.oddChange = 0.61;
  groupStart.evenMoved = groupStart.oddMoved = 0.00006;
  const struct {
    const char* name;
    std::vector<FrameMeasures> pattern;
  } cases[] = {
      {"thin shape, 30p", {thinEven, thinOdd}},
      {"dot on the odd rows once, 30p", dotOddRowsOnce},
      {"smooth picture, 60i", {smooth}},
      // A slow fade (measured as made): one weave combs less than three times the frame itself,
      // as slow film's does, and the other now less than the frame, now plainly more.
      {"fade, 60i",
       {{0.149, {0.908, 0.210}, 0.941, 0.625},
        {0.152, {0.869, 0.457}, 0.902, 0.876},
        {0.152, {0.887, 0.477}, 0.929, 0.913},
        {0.163, {0.864, 0.450}, 0.898, 0.902},
        {0.404, {0.876, 0.207}, 0.656, 0.903},
        {0.490, {1.170, 0.165}, 0.816, 0.950},
        {0.279, {1.088, 0.181}, 0.959, 0.749},
        {0.176, {0.912, 0.319}, 0.878, 0.790},
        {0.171, {0.905, 0.433}, 0.895, 0.880},
        {0.132, {0.906, 0.490}, 0.961, 0.877},
        {0.484, {1.218, 0.119}, 0.859, 0.901},
        {0.432, {1.235, 0.167}, 0.952, 0.904}}},
      {"zoom, 60i through MPEG-2",
       {{.combAsIs = 0.938,
         .combWoven = {2.149, 1.073},
         .evenChange = 2.80,
         .oddChange = 3.02,
         .evenMoved = 0.0596,
         .oddMoved = 0.0661}}},
      {"footage held for three frames, 30p", {change, hold, hold, change, groupStart, hold}},
      // The same footage, whose encoding follows a change with a quarter of it in the frame
      // after (measured on a 720x480 clip at 7 Mb/s).
      {"footage held for three frames, an encoding catching up",
       {{1.811, {2.075, 2.083}, 6.068, 6.122, 0.2120, 0.2141},
        {1.810, {1.815, 1.814}, 0.148, 0.148, 0, 0},
        {1.809, {1.811, 1.811}, 0.035, 0.035, 0, 0},
        {1.729, {2.038, 2.040}, 5.163, 5.211, 0.2044, 0.2058},
        {1.811, {1.797, 1.796}, 1.245, 1.236, 0.0067, 0.0062},
        {1.813, {1.819, 1.820}, 0.201, 0.203, 0, 0}}},
      // Below noise in the mean change, through MPEG-2: a slow fade of 30p, whose weaves comb
      // ten times the frame; 60i of a faint glow, whose weave across three fields combs three
      // times the other.
      {"slow fade, 30p through MPEG-2",
       {{.combAsIs = 0.011, .combWoven = {0.188, 0.187}, .evenChange = 0.206, .oddChange = 0.206}}},
      // A fade of 30p whose steps are uneven: now and then a frame changes half as much.
      {"fade of uneven steps, 30p",
       {{0.010, {0.400, 0.400}, 0.428, 0.426},
        {0.013, {0.243, 0.242}, 0.274, 0.276},
        {0.014, {0.098, 0.098}, 0.133, 0.132},
        {0.019, {0.311, 0.311}, 0.352, 0.354},
        {0.019, {0.189, 0.190}, 0.230, 0.230},
        {0.016, {0.187, 0.188}, 0.221, 0.220},
        {0.019, {0.181, 0.181}, 0.209, 0.210},
        {0.024, {0.215, 0.215}, 0.247, 0.248},
        {0.027, {0.131, 0.133}, 0.168, 0.168},
        {0.033, {0.218, 0.219}, 0.259, 0.260},
        {0.035, {0.185, 0.186}, 0.228, 0.228},
        {0.038, {0.220, 0.222}, 0.266, 0.266}}},
      {"faint glow, 60i through MPEG-2",
       {{.combAsIs = 0.053, .combWoven = {0.276, 0.084}, .evenChange = 0.296, .oddChange = 0.295}}},
      // A slow zoom of 30p through MPEG-2: its weaves comb twice the frame, and a new group of
      // pictures stirs one frame in twelve more than the zoom does.
      {"slow zoom, 30p through MPEG-2",
       {{0.141, {0.283, 0.279}, 0.737, 0.748, 0.0124, 0.0129},
        {0.142, {0.286, 0.287}, 0.742, 0.739, 0.0134, 0.0131},
        {0.140, {0.292, 0.292}, 0.739, 0.738, 0.0134, 0.0131},
        {0.139, {0.292, 0.292}, 0.744, 0.755, 0.0133, 0.0140},
        {0.145, {0.302, 0.299}, 0.755, 0.757, 0.0138, 0.0137},
        {0.154, {0.470, 0.473}, 1.047, 1.030, 0.0144, 0.0142},
        {0.143, {0.322, 0.322}, 0.775, 0.795, 0.0149, 0.0149},
        {0.139, {0.323, 0.322}, 0.770, 0.771, 0.0159, 0.0157},
        {0.143, {0.329, 0.326}, 0.769, 0.769, 0.0154, 0.0152},
        {0.140, {0.336, 0.335}, 0.799, 0.794, 0.0164, 0.0158},
        {0.144, {0.327, 0.331}, 0.766, 0.775, 0.0153, 0.0159},
        {0.143, {0.333, 0.331}, 0.785, 0.801, 0.0153, 0.0159}}},
      // A slower zoom of 30p through MPEG-2, whose change sits at noise: a frame now and then,
      // and each new group of pictures, changes beyond it while its weaves comb a quarter more
      // than the frame. The same part of each field's samples moves in every frame.
      {"slower zoom, its change at noise, 30p through MPEG-2",
       {{0.189, {0.239, 0.238}, 0.481, 0.483, 0.005376, 0.005469},
        {0.189, {0.233, 0.234}, 0.476, 0.483, 0.005058, 0.005041},
        {0.191, {0.236, 0.235}, 0.471, 0.463, 0.005029, 0.005029},
        {0.190, {0.241, 0.236}, 0.493, 0.491, 0.005093, 0.004942},
        {0.186, {0.233, 0.229}, 0.482, 0.474, 0.005145, 0.005336},
        {0.185, {0.230, 0.230}, 0.476, 0.473, 0.005214, 0.005087},
        {0.182, {0.233, 0.233}, 0.505, 0.508, 0.005041, 0.005069},
        {0.182, {0.227, 0.227}, 0.465, 0.469, 0.005104, 0.005162},
        {0.183, {0.233, 0.230}, 0.490, 0.484, 0.005255, 0.005116},
        {0.181, {0.228, 0.229}, 0.490, 0.484, 0.005122, 0.005122},
        {0.207, {0.385, 0.382}, 0.849, 0.861, 0.004965, 0.006024},
        {0.195, {0.254, 0.247}, 0.528, 0.506, 0.005631, 0.004896}}},
      // Two soft blobs gliding a third of a sample a picture, 30p as made: smooth enough to
      // comb not at all as it stands, and a weave by a hundredth of a level.
      {"soft glide, 30p",
       {{0.0002, {0.011, 0.011}, 0.071, 0.072, 0, 0},
        {0.0002, {0.011, 0.011}, 0.072, 0.071, 0, 0},
        {0.0002, {0.012, 0.011}, 0.072, 0.072, 0, 0}}},
      // A fade made at 25 pictures a second and carried at 30p, through MPEG-2: a frame in six
      // repeats the one before, all but unchanged, and the change after it is many times its
      // own, as a cut's would be.
      {"fade at 25 pictures a second, 30p through MPEG-2",
       {{0.005, {0.383, 0.383}, 0.397, 0.396},
        {0.007, {0.219, 0.220}, 0.233, 0.234},
        {0.008, {0.392, 0.395}, 0.417, 0.416},
        {0.009, {0.289, 0.292}, 0.310, 0.311},
        {0.008, {0.268, 0.271}, 0.288, 0.287},
        {0.007, {0.009, 0.009}, 0.004, 0.005},
        {0.009, {0.273, 0.278}, 0.299, 0.299},
        {0.014, {0.303, 0.308}, 0.334, 0.334},
        {0.017, {0.284, 0.287}, 0.324, 0.324},
        {0.022, {0.339, 0.341}, 0.386, 0.387},
        {0.034, {0.293, 0.296}, 0.367, 0.369},
        {0.032, {0.041, 0.042}, 0.030, 0.031}}},
      // Footage of people walking, at 25 pictures a second and carried at 30p, which holds a
      // picture for one frame or two between moves of a level or two over a busy still ground
      // (measured as made): its weaves comb less than twice the frame.
      {"footage at 25 pictures a second holding some, 30p",
       {{1.193, {1.193, 1.193}, 0.000, 0.000, 0.000000, 0.000000},
        {1.195, {2.585, 2.592}, 1.993, 1.989, 0.021076, 0.020943},
        {1.194, {1.974, 1.975}, 1.294, 1.293, 0.014769, 0.014554},
        {1.194, {2.610, 2.612}, 2.128, 2.132, 0.021725, 0.022141},
        {1.194, {1.896, 1.895}, 1.228, 1.235, 0.014462, 0.014994},
        {1.190, {1.861, 1.858}, 1.200, 1.206, 0.014873, 0.015428},
        {1.190, {1.190, 1.190}, 0.000, 0.000, 0.000000, 0.000000},
        {1.190, {1.190, 1.190}, 0.000, 0.000, 0.000000, 0.000000},
        {1.195, {1.775, 1.773}, 1.116, 1.102, 0.014242, 0.013929},
        {1.202, {2.462, 2.465}, 1.999, 1.999, 0.021354, 0.021736},
        {1.207, {1.983, 1.977}, 1.367, 1.358, 0.016412, 0.016279},
        {1.203, {1.922, 1.920}, 1.283, 1.283, 0.015538, 0.015949},
        {1.203, {1.203, 1.203}, 0.000, 0.000, 0.000000, 0.000000},
        {1.203, {1.203, 1.203}, 0.000, 0.000, 0.000000, 0.000000},
        {1.203, {2.499, 2.504}, 1.925, 1.917, 0.021736, 0.021898},
        {1.199, {2.146, 2.146}, 1.552, 1.556, 0.020110, 0.020492},
        {1.196, {2.207, 2.204}, 1.622, 1.627, 0.020608, 0.020631},
        {1.199, {2.188, 2.182}, 1.580, 1.579, 0.020029, 0.019977},
        {1.199, {1.199, 1.199}, 0.000, 0.000, 0.000000, 0.000000},
        {1.198, {2.779, 2.773}, 2.240, 2.239, 0.026811, 0.026916}}},
      // A rendered cube turning slowly at 25 pictures a second, carried at 30p as made: every
      // sixth frame the one before in every level, and between them both fields change alike
      // in the mean, but one moves a few samples beyond noise fewer than the other.
      {"footage at 25 pictures a second turning slowly, 30p",
       {{0.157, {0.197, 0.196}, 0.1209, 0.1186, 0.000000, 0.000000},
        {0.165, {2.199, 2.211}, 2.5079, 2.4999, 0.000069, 0.000017},
        {0.156, {0.207, 0.208}, 0.1999, 0.1985, 0.000000, 0.000000},
        {0.161, {0.187, 0.187}, 0.0995, 0.0988, 0.000006, 0.000006},
        {0.161, {0.161, 0.161}, 0.0000, 0.0000, 0.000000, 0.000000},
        {0.127, {0.253, 0.252}, 0.3351, 0.3322, 0.000000, 0.000006},
        {0.126, {0.201, 0.201}, 0.3057, 0.3056, 0.000035, 0.000052},
        {0.128, {0.172, 0.170}, 0.2276, 0.2291, 0.000000, 0.000000},
        {0.130, {0.153, 0.153}, 0.0770, 0.0780, 0.000000, 0.000000},
        {0.131, {0.163, 0.162}, 0.1398, 0.1388, 0.000000, 0.000000},
        {0.131, {0.131, 0.131}, 0.0000, 0.0000, 0.000000, 0.000000},
        {0.134, {0.149, 0.150}, 0.0632, 0.0633, 0.000000, 0.000000},
        {0.134, {0.159, 0.158}, 0.0988, 0.0993, 0.000000, 0.000000},
        {0.137, {0.155, 0.156}, 0.0665, 0.0673, 0.000000, 0.000000},
        {0.136, {0.159, 0.160}, 0.0855, 0.0857, 0.000000, 0.000000},
        {0.138, {0.157, 0.157}, 0.0621, 0.0618, 0.000000, 0.000000},
        {0.138, {0.138, 0.138}, 0.0000, 0.0000, 0.000000, 0.000000},
        {0.128, {0.176, 0.176}, 0.1516, 0.1563, 0.000000, 0.000006}}},
      // A half disc moving 4/9 of a row a picture over a flat ground, 30p as made: where its
      // edge crosses a row, one field's samples move a little less than half as many as the
      // other's.
      {"small shape moving a fraction of a row a picture, 30p",
       {{0.000, {0.015, 0.016}, 0.049, 0.022, 0.000359, 0.000162},
        {0.000, {0.014, 0.014}, 0.022, 0.022, 0.000162, 0.000162},
        {0.000, {0.016, 0.015}, 0.022, 0.049, 0.000162, 0.000359},
        {0.000, {0.024, 0.024}, 0.033, 0.033, 0.000243, 0.000243},
        {0.000, {0.015, 0.016}, 0.049, 0.022, 0.000359, 0.000162},
        {0.000, {0.014, 0.014}, 0.022, 0.022, 0.000162, 0.000162},
        {0.000, {0.014, 0.014}, 0.022, 0.022, 0.000162, 0.000162},
        {0.000, {0.016, 0.015}, 0.022, 0.049, 0.000162, 0.000359},
        {0.000, {0.014, 0.014}, 0.022, 0.022, 0.000162, 0.000162},
        {0.000, {0.025, 0.025}, 0.059, 0.033, 0.000428, 0.000243},
        {0.000, {0.014, 0.014}, 0.022, 0.022, 0.000162, 0.000162},
        {0.000, {0.016, 0.015}, 0.022, 0.049, 0.000162, 0.000359},
        {0.000, {0.014, 0.014}, 0.022, 0.022, 0.000162, 0.000162},
        {0.000, {0.015, 0.016}, 0.049, 0.022, 0.000359, 0.000162},
        {0.000, {0.014, 0.014}, 0.022, 0.022, 0.000162, 0.000162},
        {0.000, {0.024, 0.024}, 0.033, 0.033, 0.000243, 0.000243},
        {0.000, {0.016, 0.015}, 0.022, 0.049, 0.000162, 0.000359},
        {0.000, {0.014, 0.014}, 0.022, 0.022, 0.000162, 0.000162}}},
      // An hourglass moving eight fifths of a row a picture, 30p as made: its rows step one and
      // two in a rhythm of five frames, as pulldown's repeats come, and where they step one,
      // one field's samples move a quarter as far as the other's.
      {"small shape moving eight fifths of a row a picture, 30p",
       {
           {0.000, {0.000, 0.000}, 0.011, 0.045, 0.000069, 0.000278},
           {0.000, {0.041, 0.009}, 0.056, 0.056, 0.000347, 0.000347},
           {0.000, {0.044, 0.016}, 0.056, 0.056, 0.000347, 0.000347},
           {0.000, {0.000, 0.000}, 0.045, 0.011, 0.000278, 0.000069},
           {0.000, {0.009, 0.041}, 0.056, 0.056, 0.000347, 0.000347},
           {0.000, {0.000, 0.000}, 0.011, 0.045, 0.000069, 0.000278},
           {0.000, {0.044, 0.016}, 0.056, 0.056, 0.000347, 0.000347},
           {0.000, {0.041, 0.009}, 0.056, 0.056, 0.000347, 0.000347},
           {0.000, {0.000, 0.000}, 0.045, 0.011, 0.000278, 0.000069},
           {0.000, {0.009, 0.041}, 0.056, 0.056, 0.000347, 0.000347},
       }},
      // A T moving seven quarters of a row a picture over a flat ground, 30p as made: its rows
      // step one, two, two and two, and where they step one, one field stays as it was byte
      // for byte, every fourth frame, both fields moving in the frames between.
      {"small shape moving seven quarters of a row a picture, 30p",
       {{0.000, {0.000, 0.000}, 0.000, 0.005, 0.000000, 0.000243},
        {0.000, {0.005, 0.000}, 0.005, 0.005, 0.000243, 0.000243},
        {0.000, {0.005, 0.000}, 0.005, 0.005, 0.000243, 0.000243},
        {0.000, {0.007, 0.002}, 0.007, 0.007, 0.000336, 0.000336},
        {0.000, {0.000, 0.000}, 0.005, 0.000, 0.000243, 0.000000},
        {0.000, {0.000, 0.005}, 0.005, 0.005, 0.000243, 0.000243},
        {0.000, {0.000, 0.005}, 0.005, 0.005, 0.000243, 0.000243},
        {0.000, {0.002, 0.007}, 0.007, 0.007, 0.000336, 0.000336}}},
      // Luma that stands still while the colours of both fields turn (measured on 60i of a
      // test pattern turning hue, through MPEG-2).
      {"hue turning, 60i", {{.colourChange = {0.53, 0.56}}, {.colourChange = {0.67, 0.68}}}},
  };
  for (const auto& c : cases) {
    const std::vector<FrameMeasures> measures = Repeated(c.pattern, 60);
    const PhaseChoice choice = ChoosePhases(measures);
    EXPECT_EQ(Woven(choice), "") << c.name;
    ASSERT_EQ(choice.runsWithoutCadence.size(), 1u) << c.name;
    EXPECT_EQ(choice.runsWithoutCadence[0].kind, FrameKind::kVideo) << c.name;
  }
}

// Video whose first frames are too few to show every place of the cycle: nothing is woven, the
// first and last two frames, which have no two frames on one side, judged by the five nearest.
//  - Footage at 25 pictures a second that itself holds some, carried at 30p through MPEG-2: it
//    holds a picture for one frame or two between changes that run two frames.
//  - A photograph darkening by a fifth of a level a frame, 30p as made: both fields change
//    alike and as much as in the frame before, below noise, and a weave combs a fifth more than
//    the frame.
//  - Photographs whose brightness, contrast or colour drift, 30p (measured at 720x480): both
//    fields change alike in every frame, as made by a third to a half of a level that varies
//    from frame to frame, a frame in four or five the one before in every level; through
//    MPEG-2 by a sixth of a level or more once each group of pictures settles. A weave combs a
//    tenth to half as much again as the frame.
TEST(PhaseSearchTest, VideoIsPassedThroughToTheClipsEnds) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved, colourChange
  const struct {
    const char* name;
    std::vector<FrameMeasures> pattern;
  } cases[] = {
      {"footage at 25 pictures a second holding one frame or two, 30p through MPEG-2",
       {{0.151, {5.415, 5.422}, 6.587, 6.602, 0.221302, 0.222234},
        {0.148, {0.218, 0.220}, 0.303, 0.301, 0.000000, 0.000006},
        {0.152, {5.895, 5.900}, 7.116, 7.120, 0.234844, 0.234954},
        {0.162, {5.807, 5.822}, 7.095, 7.102, 0.238663, 0.239821},
        {0.156, {0.172, 0.170}, 0.100, 0.100, 0.000000, 0.000000},
        {0.155, {0.228, 0.227}, 0.278, 0.276, 0.000006, 0.000000},
        {0.171, {7.258, 7.264}, 8.623, 8.628, 0.281852, 0.282297},
        {0.105, {0.310, 0.311}, 0.767, 0.764, 0.000006, 0.000023},
        {0.146, {5.988, 5.997}, 7.287, 7.301, 0.235307, 0.235579},
        {0.159, {5.670, 5.662}, 6.978, 6.980, 0.234468, 0.233872},
        {0.153, {0.169, 0.169}, 0.099, 0.098, 0.000000, 0.000000},
        {0.153, {0.229, 0.230}, 0.276, 0.276, 0.000000, 0.000000},
        {0.161, {6.413, 6.416}, 7.767, 7.774, 0.261406, 0.261777},
        {0.158, {0.222, 0.222}, 0.260, 0.262, 0.000000, 0.000000},
        {0.164, {5.797, 5.805}, 7.125, 7.128, 0.236696, 0.237124},
        {0.171, {7.379, 7.390}, 8.812, 8.817, 0.284988, 0.285480},
        {0.162, {0.180, 0.179}, 0.106, 0.103, 0.000000, 0.000000},
        {0.160, {0.215, 0.215}, 0.215, 0.217, 0.000000, 0.000000}}},
      {"photograph darkening slowly, 30p",
       {{0.128, {0.157, 0.156}, 0.178, 0.178, 0, 0, {0.041, 0.040}},
        {0.127, {0.156, 0.156}, 0.177, 0.178, 0, 0, {0.038, 0.039}},
        {0.127, {0.156, 0.155}, 0.177, 0.177, 0, 0, {0.062, 0.062}},
        {0.127, {0.155, 0.155}, 0.176, 0.175, 0, 0, {0.125, 0.127}},
        {0.126, {0.155, 0.153}, 0.176, 0.175, 0, 0, {0.052, 0.053}},
        {0.126, {0.154, 0.155}, 0.176, 0.176, 0, 0, {0.031, 0.032}},
        {0.126, {0.154, 0.155}, 0.176, 0.175, 0, 0, {0.037, 0.039}},
        {0.126, {0.155, 0.153}, 0.175, 0.173, 0, 0, {0.267, 0.267}},
        {0.125, {0.153, 0.153}, 0.174, 0.175, 0, 0, {0.062, 0.066}},
        {0.124, {0.152, 0.152}, 0.174, 0.174, 0, 0, {0.044, 0.044}}}},
      {"photograph darkening, holding a frame in four or five, 30p",
       {{0.314, {0.314, 0.314}, 0.000, 0.000, 0, 0, {0.000, 0.000}},
        {0.312, {0.414, 0.412}, 0.341, 0.342, 0, 0, {0.122, 0.124}},
        {0.312, {0.481, 0.479}, 0.459, 0.463, 0, 0, {0.142, 0.141}},
        {0.310, {0.495, 0.492}, 0.462, 0.462, 0, 0, {0.151, 0.150}},
        {0.310, {0.310, 0.310}, 0.000, 0.000, 0, 0, {0.000, 0.000}},
        {0.310, {0.477, 0.476}, 0.422, 0.424, 0, 0, {0.124, 0.122}},
        {0.308, {0.485, 0.484}, 0.454, 0.455, 0, 0, {0.122, 0.122}},
        {0.308, {0.484, 0.484}, 0.453, 0.455, 0, 0, {0.127, 0.127}},
        {0.308, {0.308, 0.308}, 0.000, 0.000, 0, 0, {0.000, 0.000}},
        {0.305, {0.456, 0.454}, 0.425, 0.427, 0, 0, {0.126, 0.124}},
        {0.303, {0.416, 0.415}, 0.376, 0.376, 0, 0, {0.112, 0.111}},
        {0.302, {0.469, 0.467}, 0.445, 0.447, 0, 0, {0.110, 0.108}},
        {0.302, {0.302, 0.302}, 0.000, 0.000, 0, 0, {0.000, 0.000}},
        {0.301, {0.480, 0.479}, 0.461, 0.463, 0, 0, {0.127, 0.129}},
        {0.301, {0.482, 0.478}, 0.463, 0.464, 0, 0, {0.128, 0.125}},
        {0.300, {0.479, 0.479}, 0.460, 0.462, 0, 0, {0.114, 0.112}},
        {0.299, {0.474, 0.473}, 0.432, 0.434, 0, 0, {0.117, 0.112}},
        {0.299, {0.299, 0.299}, 0.000, 0.000, 0, 0, {0.000, 0.000}},
        {0.297, {0.452, 0.451}, 0.447, 0.447, 0, 0, {0.113, 0.113}},
        {0.294, {0.400, 0.398}, 0.358, 0.359, 0, 0, {0.113, 0.110}}}},
      {"photograph of greys whose contrast drifts, 30p",
       {{0.111, {0.330, 0.330}, 0.403, 0.404}, {0.105, {0.244, 0.240}, 0.310, 0.311},
        {0.127, {0.270, 0.270}, 0.332, 0.330}, {0.140, {0.300, 0.300}, 0.370, 0.371},
        {0.149, {0.266, 0.265}, 0.320, 0.322}, {0.161, {0.289, 0.287}, 0.348, 0.346},
        {0.159, {0.253, 0.253}, 0.284, 0.283}, {0.142, {0.202, 0.200}, 0.203, 0.205},
        {0.135, {0.173, 0.171}, 0.156, 0.157}, {0.148, {0.218, 0.216}, 0.215, 0.212},
        {0.159, {0.207, 0.207}, 0.196, 0.195}, {0.183, {0.254, 0.254}, 0.257, 0.259},
        {0.200, {0.278, 0.277}, 0.283, 0.282}, {0.220, {0.293, 0.293}, 0.296, 0.299},
        {0.240, {0.332, 0.330}, 0.339, 0.340}, {0.259, {0.336, 0.335}, 0.323, 0.322},
        {0.273, {0.340, 0.339}, 0.311, 0.313}, {0.288, {0.341, 0.341}, 0.279, 0.279},
        {0.303, {0.391, 0.390}, 0.375, 0.376}, {0.320, {0.389, 0.388}, 0.334, 0.334}}},
      {"photograph reddening, 30p through MPEG-2",
       {{2.201, {2.345, 2.346}, 1.913, 1.913, 0.002216, 0.002355, {0.629, 0.630}},
        {2.347, {2.274, 2.270}, 1.342, 1.344, 0.000278, 0.000307, {0.170, 0.170}},
        {2.374, {2.364, 2.363}, 0.427, 0.428, 0, 0, {0.129, 0.129}},
        {2.387, {2.384, 2.382}, 0.288, 0.288, 0, 0, {0.130, 0.129}},
        {2.396, {2.394, 2.394}, 0.222, 0.222, 0, 0, {0.118, 0.118}},
        {2.404, {2.402, 2.402}, 0.220, 0.221, 0, 0, {0.120, 0.121}},
        {2.410, {2.409, 2.410}, 0.199, 0.200, 0, 0, {0.125, 0.125}},
        {2.415, {2.414, 2.415}, 0.186, 0.185, 0, 0, {0.112, 0.110}},
        {2.419, {2.420, 2.421}, 0.184, 0.183, 0, 0, {0.124, 0.124}},
        {2.422, {2.424, 2.423}, 0.173, 0.173, 0, 0, {0.126, 0.126}},
        {2.426, {2.428, 2.428}, 0.162, 0.162, 0, 0, {0.132, 0.132}},
        {2.428, {2.431, 2.429}, 0.156, 0.156, 0, 0, {0.140, 0.140}}}},
  };
  for (const auto& c : cases) {
    const std::vector<FrameMeasures> measures = Repeated(c.pattern, 60);
    const PhaseChoice choice = ChoosePhases(measures);
    EXPECT_EQ(Woven(choice), "") << c.name;
    ASSERT_EQ(choice.runsWithoutCadence.size(), 1u) << c.name;
    EXPECT_EQ(choice.runsWithoutCadence[0].kind, FrameKind::kVideo) << c.name;
    EXPECT_LE(choice.runsWithoutCadence[0].first, 8) << c.name;
  }
}

// Video of a still whose tint drifts, from the clip's first frame to its last (measured at
// 720x480, as made): nothing is woven, the first and last frames, which have no two frames on
// one side, with the rest.
//  - A photograph cut in at frame 1, the next frame all but the same (a few samples a hundred
//    thousandth of a level apart, more in one field than the other), then drifting by a tenth
//    of a level a frame, both fields alike.
//  - A photograph held, then brightening from nothing: the first frames change a few samples,
//    as many in one field as twice the other; a frame near is the one before it in every level.
TEST(PhaseSearchTest, DriftingStillIsVideoToTheClipsEnds) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved, colourChange
  const std::vector<FrameMeasures> cutIn = {
      {5.043, {5.043, 5.043}, 0, 0, 0, 0, {0, 0}},
      {5.043, {5.073, 5.075}, 0.76276, 0.760793, 0, 0, {0.425625, 0.42963}},
      {5.043, {5.043, 5.043}, 6e-06, 1.2e-05, 0, 0, {9.3e-05, 0.000139}},
      {5.037, {5.042, 5.041}, 0.095619, 0.096777, 0, 0, {0.418819, 0.415694}},
      {5.037, {5.038, 5.038}, 0.105052, 0.104913, 0, 0, {0.166088, 0.165347}},
      {5.039, {5.039, 5.039}, 0.084838, 0.084821, 0, 0, {0.277199, 0.282847}},
      {5.029, {5.037, 5.038}, 0.129502, 0.131065, 0, 0, {0.212986, 0.213079}},
      {5.034, {5.034, 5.033}, 0.123796, 0.123767, 0, 0, {0.281481, 0.278704}},
      {5.032, {5.033, 5.034}, 0.062373, 0.062888, 0, 0, {0.18662, 0.186065}},
      {5.028, {5.032, 5.032}, 0.094196, 0.094502, 0, 0, {0.202546, 0.203889}},
      {5.030, {5.030, 5.029}, 0.07191, 0.07349, 0, 0, {0.239931, 0.242037}},
      {5.025, {5.030, 5.029}, 0.060839, 0.062778, 0, 0, {0.186481, 0.18787}},
      {5.009, {5.025, 5.026}, 0.181458, 0.180382, 0, 0, {0.308449, 0.310139}},
      {5.007, {5.016, 5.015}, 0.215046, 0.216123, 0, 0, {0.283519, 0.286481}},
      {5.008, {5.010, 5.011}, 0.158721, 0.158368, 0, 0, {0.270185, 0.269005}},
      {5.002, {5.007, 5.007}, 0.139103, 0.139306, 0, 0, {0.226042, 0.224676}},
      {5.004, {5.006, 5.004}, 0.120955, 0.122685, 0, 0, {0.226296, 0.223495}},
      {5.002, {5.004, 5.005}, 0.107865, 0.108137, 0, 0, {0.221157, 0.224491}},
      {4.999, {5.002, 5.001}, 0.103588, 0.103038, 0, 0, {0.221644, 0.219444}},
      {4.998, {4.999, 5.000}, 0.097674, 0.099178, 0, 0, {0.230417, 0.229606}},
      {4.997, {4.998, 4.999}, 0.078854, 0.079363, 0, 0, {0.221273, 0.223032}},
      {4.994, {4.997, 4.996}, 0.079126, 0.079392, 0, 0, {0.206759, 0.205764}},
      {4.990, {4.994, 4.995}, 0.099497, 0.099051, 0, 0, {0.220949, 0.221227}},
  };
  const std::vector<FrameMeasures> fromNothing = {
      {1.679, {1.679, 1.679}, 0, 0, 0, 0, {0, 0}},
      {1.679, {1.679, 1.679}, 0, 0, 0, 0, {0, 0}},
      {1.679, {1.679, 1.679}, 0, 0, 0, 0, {0, 0}},
      {1.679, {1.679, 1.679}, 0.000029, 0.000012, 0, 0, {0.000093, 0.000069}},
      {1.679, {1.679, 1.679}, 0.000058, 0.000069, 0, 0, {0.000162, 0.000162}},
      {1.679, {1.679, 1.679}, 0.000093, 0.000150, 0, 0, {0.000370, 0.000347}},
      {1.679, {1.679, 1.679}, 0.000168, 0.000110, 0, 0, {0.000370, 0.000602}},
      {1.679, {1.679, 1.679}, 0.000266, 0.000249, 0, 0, {0.000787, 0.000810}},
      {1.679, {1.679, 1.679}, 0.001082, 0.000862, 0, 0, {0.002523, 0.002546}},
      {1.679, {1.679, 1.679}, 0.003310, 0.003304, 0, 0, {0.009213, 0.009792}},
      {1.679, {1.679, 1.679}, 0.006626, 0.006898, 0, 0, {0.018565, 0.018958}},
      {1.679, {1.679, 1.679}, 0.009844, 0.010272, 0, 0, {0.028403, 0.026806}},
      {1.679, {1.679, 1.679}, 0.009306, 0.009630, 0, 0, {0.024074, 0.025278}},
      {1.679, {1.679, 1.679}, 0.009444, 0.009340, 0, 0, {0.026481, 0.027292}},
      {1.679, {1.679, 1.679}, 0.007002, 0.007188, 0, 0, {0.021505, 0.020856}},
      {1.679, {1.679, 1.679}, 0.007535, 0.007552, 0, 0, {0.021250, 0.020949}},
      {1.678, {1.679, 1.678}, 0.005949, 0.006071, 0, 0, {0.016736, 0.017384}},
  };
  const struct {
    const char* name;
    std::vector<FrameMeasures> measures;
  } cases[] = {{"cut in, all but held, drifting", cutIn},
               {"held, brightening from nothing", Repeated(fromNothing, 60)}};
  for (const auto& c : cases) {
    const PhaseChoice choice = ChoosePhases(c.measures);
    EXPECT_EQ(Woven(choice), "") << c.name;
  }
}

// Footage that changes its picture once in twelve frames, 30p through MPEG-2 (measured at
// 720x480): each change is a cut between frames, the frame whole as it stands and either weave
// combing twenty times as much; the encoding stirs the two frames before it. The stills between
// tell no cycle, and no cut frame is woven.
TEST(PhaseSearchTest, CutThatStandsWholeIsNotWoven) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved, colourChange
  const std::vector<FrameMeasures> shot = {
      {0.178, {0.187, 0.187}, 0.083, 0.085, 0, 0, {0.014, 0.014}},
      {0.176, {0.181, 0.181}, 0.034, 0.035, 0, 0, {0.006, 0.006}},
      {0.176, {0.178, 0.178}, 0.013, 0.013, 0, 0, {0.004, 0.004}},
      {0.176, {0.177, 0.177}, 0.007, 0.007, 0, 0, {0.003, 0.003}},
      {0.176, {0.177, 0.177}, 0.006, 0.005, 0, 0, {0.003, 0.003}},
      {0.176, {0.177, 0.177}, 0.005, 0.005, 0, 0, {0.002, 0.002}},
      {0.176, {0.177, 0.177}, 0.004, 0.004, 0, 0, {0.002, 0.002}},
      {0.176, {0.177, 0.177}, 0.004, 0.004, 0, 0, {0.002, 0.002}},
      {0.176, {0.177, 0.177}, 0.004, 0.004, 0, 0, {0.002, 0.002}},
      {0.159, {0.269, 0.272}, 0.580, 0.577, 0.000075, 0.000098, {0.444, 0.441}},
      {0.167, {0.176, 0.176}, 0.218, 0.211, 0.000017, 0.000023, {0.051, 0.051}},
      {0.188, {4.445, 4.425}, 5.153, 5.124, 0.017147, 0.016522, {1.215, 1.203}},
  };
  const std::vector<FrameMeasures> measures = Repeated(shot, 72);
  const PhaseChoice choice = ChoosePhases(measures);
  for (size_t f = shot.size() - 1; f < measures.size(); f += shot.size())
    EXPECT_FALSE(cadence::IsWoven(choice.phases[f])) << "frame " << f;
}

// Film as made, then a cut into 30p whose pictures change by a hundredth of a level or a few
// tenths, both fields alike (measured at 720x480): the film's repeats, byte for byte, are across
// the cut and tell nothing of the shot after it, which shows none of its own. Nothing after the
// cut is woven.
TEST(PhaseSearchTest, RepeatsAcrossACutTellNothingOfTheShotAfterIt) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved, colourChange
  const std::vector<FrameMeasures> film = {
      {0.036, {0.036, 0.000}, 0, 0.0444792, 0, 0.000243056, {0, 0.00856481}},
      {0.036,
       {0.068, 0.000},
       0.0444792,
       0.0508333,
       0.000243056,
       0.000277778,
       {0.00861111, 0.00951389}},
      {0.000, {0.036, 0.000}, 0.0465972, 0, 0.00025463, 0, {0.00951389, 0}},
      {0.000,
       {0.026, 0.026},
       0.038125,
       0.038125,
       0.000208333,
       0.000208333,
       {0.00756944, 0.00743056}},
      {0.000,
       {0.028, 0.036},
       0.0444792,
       0.0444792,
       0.000243056,
       0.000243056,
       {0.00868056, 0.00868056}},
      {0.036, {0.036, 0.000}, 0, 0.0465972, 0, 0.00025463, {0, 0.00951389}},
      {0.026,
       {0.062, 0.000},
       0.0508333,
       0.038125,
       0.000277778,
       0.000208333,
       {0.00951389, 0.00729167}},
      {0.000, {0.026, 0.000}, 0.038125, 0, 0.000208333, 0, {0.00743056, 0}},
      {0.000,
       {0.036, 0.028},
       0.0444792,
       0.0444792,
       0.000243056,
       0.000243056,
       {0.00856481, 0.00861111}},
      {0.000,
       {0.036, 0.036},
       0.0465972,
       0.0508333,
       0.00025463,
       0.000277778,
       {0.00951389, 0.00951389}},
      {0.026, {0.026, 0.000}, 0, 0.038125, 0, 0.000208333, {0, 0.00756944}},
      {0.028,
       {0.053, 0.000},
       0.038125,
       0.0444792,
       0.000208333,
       0.000243056,
       {0.00743056, 0.00868056}},
      {0.000, {0.028, 0.000}, 0.0444792, 0, 0.000243056, 0, {0.00868056, 0}},
      {0.000,
       {0.036, 0.036},
       0.0508333,
       0.0465972,
       0.000277778,
       0.00025463,
       {0.00951389, 0.00951389}},
      {0.000,
       {0.026, 0.026},
       0.038125,
       0.038125,
       0.000208333,
       0.000208333,
       {0.00729167, 0.00743056}},
  };
  const std::vector<FrameMeasures> cutToVideo = {
      {3.614, {81.504, 81.485}, 85.2175, 85.2595, 0.947413, 0.9464, {17.0818, 17.0872}},
      {3.614, {3.614, 3.615}, 0.00589699, 0.00556713, 0, 0, {0.0156713, 0.0200463}},
      {3.614, {3.614, 3.614}, 0.00543403, 0.00548611, 0, 0, {0.0153935, 0.014375}},
      {3.614, {3.624, 3.624}, 0.0937269, 0.0933623, 0, 0, {0.0889583, 0.0877778}},
      {3.616, {3.615, 3.615}, 0.0217014, 0.0213773, 0, 0, {0.0136343, 0.0109491}},
      {3.617, {3.617, 3.617}, 0.018397, 0.0182986, 0, 0, {0.0184491, 0.0195602}},
      {3.618, {3.618, 3.618}, 0.00477431, 0.00465278, 0, 0, {0.00784722, 0.00796296}},
      {3.611, {3.646, 3.648}, 0.247002, 0.245856, 0, 0, {0.31544, 0.317824}},
      {3.612, {3.611, 3.612}, 0.00673611, 0.00652199, 0, 0, {0.0240741, 0.0234722}},
      {3.612, {3.612, 3.612}, 0.0174306, 0.0177373, 0, 0, {0.0678935, 0.0649769}},
      {3.613, {3.613, 3.613}, 0.0164873, 0.016765, 0, 0, {0.049537, 0.0505093}},
      {3.615, {3.614, 3.614}, 0.00801505, 0.00797454, 0, 0, {0.0230324, 0.0219213}},
      {3.617, {3.634, 3.632}, 0.118547, 0.118478, 0, 0, {0.569329, 0.565671}},
      {3.618, {3.618, 3.618}, 0.00798032, 0.00808449, 0, 0, {0.0080787, 0.0087963}},
      {3.619, {3.618, 3.619}, 0.0155324, 0.0152083, 0, 0, {0.0109954, 0.0132639}},
      {3.620, {3.619, 3.619}, 0.00850694, 0.00868056, 0, 0, {0.00858796, 0.00854167}},
      {3.621, {3.622, 3.622}, 0.0186227, 0.0189699, 0, 0, {0.016412, 0.0179398}},
      {3.620, {3.621, 3.621}, 0.0200521, 0.0197917, 0, 0, {0.123495, 0.123125}},
      {3.620, {3.620, 3.620}, 0.00975116, 0.00957176, 0, 0, {0.0207639, 0.020463}},
      {3.622, {3.621, 3.621}, 0.00995949, 0.0103472, 0, 0, {0.0324769, 0.0321991}},
      {3.622, {3.622, 3.622}, 0.0101042, 0.0101273, 0, 0, {0.0265046, 0.026412}},
      {3.617, {3.648, 3.649}, 0.17934, 0.178704, 0, 0, {0.636204, 0.634259}},
      {3.618, {3.618, 3.618}, 0.00576968, 0.0058912, 0, 0, {0.00909722, 0.00925926}},
      {3.619, {3.618, 3.619}, 0.00697917, 0.00652199, 0, 0, {0.0166667, 0.0152546}},
  };
  std::vector<FrameMeasures> measures = Repeated(film, 30);
  measures.insert(measures.end(), cutToVideo.begin(), cutToVideo.end());
  const PhaseChoice choice = ChoosePhases(measures);
  EXPECT_EQ(Woven(choice, 30), "");
}

// Film, then a cut into phone footage of an all but still room as 30p, through MPEG-2
// (measured at 720x480): the film's last repeat, two frames before the cut, is plain (one field
// changed a twentieth as much as the other), and tells nothing of the footage, which changes
// both fields alike by a few hundredths of a level. Nothing after the cut is woven.
TEST(PhaseSearchTest, PlainRepeatsAcrossACutTellNothingThroughAnEncoding) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved, colourChange
  const std::vector<FrameMeasures> measures = {
      {0.127, {0.223, 7.065}, 0.411973, 7.93336, 0, 0.192969, {0.183148, 0.790301}},
      {0.107, {0.132, 0.129}, 0.109635, 0.105307, 0, 0, {0.0167361, 0.0159028}},
      {0.130, {5.151, 5.153}, 6.04077, 6.02866, 0.15338, 0.153831, {0.629606, 0.603472}},
      {0.125, {2.304, 2.304}, 3.05992, 3.06955, 0.0677025, 0.0683854, {0.393171, 0.399167}},
      {7.053, {0.191, 7.063}, 7.94936, 0.374462, 0.189595, 2.31481e-05, {0.768194, 0.142708}},
      {6.107, {0.243, 11.400}, 7.03357, 8.00821, 0.180556, 0.190388, {0.72125, 0.796898}},
      {0.139, {0.233, 6.134}, 0.46772, 7.01472, 1.15741e-05, 0.181481, {0.206273, 0.68044}},
      {0.133, {5.763, 5.765}, 6.66838, 6.66422, 0.180376, 0.180012, {0.678148, 0.706412}},
      {0.120, {0.141, 0.140}, 0.111557, 0.11353, 0, 0, {0.0199074, 0.0188889}},
      {4.322, {0.188, 4.343}, 5.13687, 0.362581, 0.152049, 0, {0.575625, 0.16}},
      {4.435, {0.250, 7.421}, 5.33942, 5.20626, 0.16533, 0.153328, {0.627407, 0.617245}},
      {0.127, {0.208, 4.452}, 0.447396, 5.27692, 5.78704e-06, 0.166123, {0.166505, 0.553889}},
      {0.141, {3.039, 3.056}, 3.89149, 3.89038, 0.12283, 0.12305, {0.47537, 0.504838}},
      {0.087, {5.738, 5.737}, 6.54244, 6.55717, 0.183015, 0.182957, {0.712986, 0.715116}},
      {9.770, {0.166, 9.778}, 10.5718, 0.328721, 0.266794, 0, {0.821644, 0.128981}},
      {0.128, {0.215, 9.779}, 0.43434, 10.5683, 1.15741e-05, 0.267257, {0.184144, 0.839491}},
      {0.115, {0.133, 0.132}, 0.0967824, 0.0926331, 0, 0, {0.0153472, 0.0147685}},
      {0.141, {10.510, 10.533}, 11.3146, 11.3251, 0.290341, 0.2907, {0.940069, 0.937384}},
      {0.137, {8.923, 8.940}, 9.78507, 9.79482, 0.244861, 0.245764, {0.800463, 0.795023}},
      {8.316, {0.203, 8.326}, 9.16292, 0.418542, 0.226759, 1.15741e-05, {0.741667, 0.135556}},
      {0.373, {62.269, 62.912}, 63.2499, 63.6161, 0.811875, 0.810683, {3.69079, 3.5938}},
      {0.362, {0.377, 0.373}, 0.113443, 0.11522, 4.62963e-05, 2.31481e-05, {0.0157639, 0.015162}},
      {0.356, {0.364, 0.362}, 0.05125, 0.0490741, 0, 0, {0.00634259, 0.00645833}},
      {0.354, {0.356, 0.356}, 0.0199595, 0.0195312, 0, 0, {0.00509259, 0.00509259}},
      {0.354, {0.354, 0.354}, 0.00765625, 0.00762731, 0, 0, {0.00449074, 0.00435185}},
      {0.354, {0.355, 0.355}, 0.0202315, 0.0198727, 0, 0, {0.00766204, 0.0075}},
      {0.354, {0.357, 0.357}, 0.0420833, 0.0426157, 0, 0, {0.0146065, 0.0149537}},
      {0.356, {0.357, 0.357}, 0.0409433, 0.041059, 0, 0, {0.0169676, 0.016412}},
      {0.333, {0.390, 0.395}, 0.276771, 0.286383, 0.000364583, 0.000381944, {0.0962963, 0.0922685}},
      {0.338, {0.347, 0.347}, 0.15044, 0.14651, 5.78704e-05, 8.10185e-05, {0.026088, 0.0265046}},
      {0.336,
       {0.339, 0.339},
       0.0593345,
       0.0586285,
       0.000225694,
       0.000202546,
       {0.00534722, 0.00523148}},
      {0.336, {0.336, 0.337}, 0.0197975, 0.0197106, 0, 0, {0.00162037, 0.001875}},
      {0.337, {0.341, 0.343}, 0.0763079, 0.0744734, 0.00046875, 0.00046875, {0.00800926, 0.008125}},
      {0.337, {0.339, 0.339}, 0.0295428, 0.0297396, 0, 0, {0.00414352, 0.00414352}},
      {0.338,
       {0.341, 0.341},
       0.0532523,
       0.051765,
       0.000815972,
       0.00078125,
       {0.00752315, 0.00847222}},
      {0.338, {0.338, 0.339}, 0.0185243, 0.0185764, 0, 0, {0.00458333, 0.00472222}},
      {0.339,
       {0.342, 0.343},
       0.0512384,
       0.051522,
       0.000902778,
       0.000856481,
       {0.0080787, 0.00770833}},
      {0.339, {0.340, 0.340}, 0.021412, 0.0219618, 0, 0, {0.0116898, 0.01125}},
      {0.339, {0.344, 0.344}, 0.0642245, 0.0671123, 0.000954861, 0.0011169, {0.0135648, 0.0137269}},
      {0.339, {0.339, 0.340}, 0.0171933, 0.0172049, 0, 0, {0.0043287, 0.00402778}},
      {0.339, {0.345, 0.345}, 0.0683449, 0.0687731, 0.00115741, 0.00125579, {0.015, 0.0148611}},
      {0.340, {0.340, 0.341}, 0.0218403, 0.0218866, 0, 0, {0.00701389, 0.00641204}},
      {0.340, {0.354, 0.353}, 0.0928125, 0.0938542, 0.00197917, 0.00189815, {0.020787, 0.0212037}},
      {0.344, {0.373, 0.377}, 0.239138, 0.228779, 0.000318287, 0.000300926, {0.0578935, 0.0568519}},
      {0.341, {0.367, 0.367}, 0.214242, 0.210694, 0.00203125, 0.0020081, {0.0340972, 0.033912}},
      {0.341, {0.344, 0.343}, 0.0379051, 0.0368056, 0, 0, {0.00618056, 0.00618056}},
      {0.341, {0.353, 0.352}, 0.0805266, 0.0822859, 0.00155671, 0.00167245, {0.0136343, 0.0131019}},
      {0.341, {0.342, 0.341}, 0.0190625, 0.0188542, 0, 0, {0.00648148, 0.0062037}},
      {0.341, {0.347, 0.347}, 0.0552604, 0.0568519, 0.000966435, 0.00103009, {0.014537, 0.014375}},
  };
  const PhaseChoice choice = ChoosePhases(measures);
  EXPECT_EQ(Woven(choice, 20), "");
}

// Film of a small shape creeping over a flat ground, as made (measured at 720x480): its repeated
// fields are the same byte for byte, twice in five frames, and the frames between move a few
// dozen samples, now fewer, now more than an encoding's stir of a held picture. A frame that
// keeps one field byte for byte is pulldown's, not video holding its picture: no video.
TEST(PhaseSearchTest, RepeatsByteForByteAreNoVideoHoldingItsPictures) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved, colourChange
  const std::vector<FrameMeasures> shape = {
      {0.000,
       {0.007, 0.007},
       0.0186343,
       0.0167708,
       0.000115741,
       0.000104167,
       {0.00314815, 0.00300926}},
      {0.000, {0.012, 0.012}, 0.0251563, 0.0251563, 0.00015625, 0.00015625, {0.004375, 0.004375}},
      {0.024, {0.024, 0.000}, 0, 0.0372685, 0, 0.000231481, {0, 0.00615741}},
      {0.012,
       {0.040, 0.000},
       0.0335417,
       0.0251563,
       0.000208333,
       0.00015625,
       {0.00569444, 0.0037963}},
      {0.000, {0.012, 0.000}, 0.0251563, 0, 0.00015625, 0, {0.0050463, 0}},
      {0.000,
       {0.007, 0.007},
       0.0186343,
       0.0167708,
       0.000115741,
       0.000104167,
       {0.00300926, 0.00324074}},
      {0.000,
       {0.007, 0.007},
       0.0186343,
       0.0167708,
       0.000115741,
       0.000104167,
       {0.00300926, 0.00314815}},
      {0.026, {0.026, 0.000}, 0, 0.0419271, 0, 0.000260417, {0, 0.0068287}},
      {0.007,
       {0.044, 0.000},
       0.0419271,
       0.0186343,
       0.000260417,
       0.000115741,
       {0.00696759, 0.00300926}},
      {0.000, {0.007, 0.000}, 0.0167708, 0, 0.000104167, 0, {0.00324074, 0}},
      {0.000, {0.012, 0.012}, 0.0251563, 0.0251563, 0.00015625, 0.00015625, {0.0037963, 0.0050463}},
      {0.000,
       {0.024, 0.024},
       0.0372685,
       0.0335417,
       0.000231481,
       0.000208333,
       {0.00615741, 0.00569444}},
      {0.007, {0.007, 0.000}, 0, 0.0167708, 0, 0.000104167, {0, 0.00300926}},
      {0.012,
       {0.026, 0.000},
       0.0186343,
       0.0251563,
       0.000115741,
       0.00015625,
       {0.00324074, 0.0043287}},
      {0.000, {0.012, 0.000}, 0.0251563, 0, 0.00015625, 0, {0.0043287, 0}},
      {0.000,
       {0.007, 0.007},
       0.0167708,
       0.0186343,
       0.000104167,
       0.000115741,
       {0.00300926, 0.00324074}},
      {0.000,
       {0.024, 0.024},
       0.0335417,
       0.0372685,
       0.000208333,
       0.000231481,
       {0.00569444, 0.00615741}},
      {0.012, {0.012, 0.000}, 0, 0.0251563, 0, 0.00015625, {0, 0.0037963}},
      {0.007,
       {0.024, 0.000},
       0.0251563,
       0.0167708,
       0.00015625,
       0.000104167,
       {0.0050463, 0.00324074}},
      {0.000, {0.007, 0.000}, 0.0186343, 0, 0.000115741, 0, {0.00300926, 0}},
      {0.000,
       {0.026, 0.024},
       0.0419271,
       0.0419271,
       0.000260417,
       0.000260417,
       {0.0068287, 0.00696759}},
      {0.000,
       {0.007, 0.007},
       0.0167708,
       0.0186343,
       0.000104167,
       0.000115741,
       {0.00314815, 0.00300926}},
      {0.007, {0.007, 0.000}, 0, 0.0186343, 0, 0.000115741, {0, 0.00300926}},
      {0.012,
       {0.024, 0.000},
       0.0167708,
       0.0251563,
       0.000104167,
       0.00015625,
       {0.00324074, 0.0050463}},
      {0.000, {0.012, 0.000}, 0.0251563, 0, 0.00015625, 0, {0.0037963, 0}},
      {0.000,
       {0.024, 0.024},
       0.0372685,
       0.0335417,
       0.000231481,
       0.000208333,
       {0.00615741, 0.00569444}},
      {0.000, {0.012, 0.012}, 0.0251563, 0.0251563, 0.00015625, 0.00015625, {0.004375, 0.004375}},
      {0.007, {0.007, 0.000}, 0, 0.0186343, 0, 0.000115741, {0, 0.00314815}},
      {0.024,
       {0.041, 0.000},
       0.0167708,
       0.0372685,
       0.000104167,
       0.000231481,
       {0.00300926, 0.00615741}},
      {0.000, {0.024, 0.000}, 0.0335417, 0, 0.000208333, 0, {0.00569444, 0}},
      {0.000,
       {0.012, 0.012},
       0.0251563,
       0.0251563,
       0.00015625,
       0.00015625,
       {0.00476852, 0.00384259}},
      {0.000,
       {0.007, 0.007},
       0.0186343,
       0.0167708,
       0.000115741,
       0.000104167,
       {0.00300926, 0.00314815}},
      {0.007, {0.007, 0.000}, 0, 0.0167708, 0, 0.000104167, {0, 0.00324074}},
      {0.026,
       {0.044, 0.000},
       0.0186343,
       0.0419271,
       0.000115741,
       0.000260417,
       {0.00300926, 0.00696759}},
      {0.000, {0.026, 0.000}, 0.0419271, 0, 0.000260417, 0, {0.0068287, 0}},
      {0.000,
       {0.007, 0.007},
       0.0167708,
       0.0186343,
       0.000104167,
       0.000115741,
       {0.00314815, 0.00300926}},
      {0.000,
       {0.012, 0.012},
       0.0251563,
       0.0251563,
       0.00015625,
       0.00015625,
       {0.00384259, 0.00476852}},
      {0.024, {0.024, 0.000}, 0, 0.0335417, 0, 0.000208333, {0, 0.00569444}},
      {0.007,
       {0.041, 0.000},
       0.0372685,
       0.0167708,
       0.000231481,
       0.000104167,
       {0.00615741, 0.00300926}},
      {0.000, {0.007, 0.000}, 0.0186343, 0, 0.000115741, 0, {0.00314815, 0}},
  };
  ExpectNoVideo(ChoosePhases(Repeated(shape, 120)));
}

// Film, then a cut into phone footage of an all but still room as 30p, each made from a lossy
// source (measured at 720x480): the footage changes both fields alike by a few hundredths of a
// level a frame, and in one frame a dozen samples of one field moved beyond noise against
// seven of the other, which is noise, not a repeat. Nothing after the cut is woven.
TEST(PhaseSearchTest, AFewSamplesWithinTheStirAreNoRepeat) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved, colourChange
  const std::vector<FrameMeasures> measures = {
      {0.042, {0.042, 7.093}, 0, 7.92885, 0, 0.19327, {0, 0.767569}},
      {0.042, {0.042, 0.042}, 0, 0, 0, 0, {0, 0}},
      {0.049, {5.150, 5.157}, 5.98524, 5.98739, 0.153027, 0.153356, {0.558241, 0.55375}},
      {0.046, {2.253, 2.250}, 2.93819, 2.94629, 0.0674711, 0.0679861, {0.313866, 0.317292}},
      {7.099, {0.046, 7.099}, 7.93664, 0, 0.189421, 0, {0.716157, 0}},
      {6.160, {0.047, 11.467}, 6.98425, 7.96299, 0.181181, 0.189225, {0.639977, 0.717153}},
      {0.047, {0.047, 6.160}, 0, 7.00458, 0, 0.181892, {0, 0.631667}},
      {0.049, {5.764, 5.764}, 6.60615, 6.62602, 0.179485, 0.180596, {0.595602, 0.593287}},
      {0.049, {0.049, 0.049}, 0, 0, 0, 0, {0, 0}},
      {4.368, {0.049, 4.368}, 5.11168, 0, 0.152558, 0, {0.515579, 0}},
      {4.453, {0.049, 7.475}, 5.21627, 5.1209, 0.16489, 0.153663, {0.510231, 0.515162}},
      {0.048, {0.048, 4.453}, 0, 5.23517, 0, 0.165851, {0, 0.511366}},
      {0.054, {3.006, 3.015}, 3.79334, 3.80676, 0.122112, 0.122193, {0.372685, 0.37588}},
      {0.050, {5.688, 5.693}, 6.42557, 6.43325, 0.182882, 0.183507, {0.551019, 0.558611}},
      {9.804, {0.050, 9.804}, 10.5563, 0, 0.266811, 0, {0.822824, 0}},
      {0.045, {0.045, 9.804}, 0, 10.5634, 0, 0.267396, {0, 0.829375}},
      {0.045, {0.045, 0.045}, 0, 0, 0, 0, {0, 0}},
      {0.045, {10.523, 10.540}, 11.2752, 11.2909, 0.290162, 0.290237, {0.887755, 0.889213}},
      {0.046, {8.944, 8.954}, 9.7454, 9.75448, 0.244369, 0.245307, {0.726458, 0.722963}},
      {8.354, {0.046, 8.354}, 9.14183, 0, 0.226117, 0, {0.690949, 0}},
      {0.307, {62.316, 62.970}, 63.2548, 63.6149, 0.811609, 0.810943, {3.6185, 3.54319}},
      {0.307,
       {0.308, 0.308},
       0.00423032,
       0.00427662,
       1.73611e-05,
       1.15741e-05,
       {0.00226852, 0.00206019}},
      {0.307, {0.307, 0.308}, 0.00211806, 0.00199074, 0, 0, {0.00185185, 0.00155093}},
      {0.307, {0.307, 0.307}, 0.000908565, 0.000908565, 0, 0, {0.00150463, 0.00157407}},
      {0.307, {0.307, 0.307}, 0.00146991, 0.00144097, 0, 0, {0.00229167, 0.00243056}},
      {0.308, {0.310, 0.310}, 0.0193634, 0.0191782, 0, 0, {0.00534722, 0.00483796}},
      {0.307, {0.311, 0.312}, 0.0445139, 0.0450694, 0, 0, {0.0110185, 0.00960648}},
      {0.306, {0.308, 0.309}, 0.0346817, 0.0351852, 0, 0, {0.0128472, 0.0111111}},
      {0.307,
       {0.309, 0.309},
       0.028941,
       0.0301331,
       7.52315e-05,
       4.05093e-05,
       {0.00849537, 0.00645833}},
      {0.307, {0.308, 0.308}, 0.0201563, 0.0198438, 0, 0, {0.00571759, 0.005}},
      {0.306,
       {0.307, 0.307},
       0.0179745,
       0.0178704,
       0.000219907,
       0.000173611,
       {0.00409722, 0.00423611}},
      {0.306, {0.306, 0.306}, 0.00465278, 0.00480903, 0, 0, {0.00131944, 0.0012963}},
      {0.305,
       {0.309, 0.310},
       0.0687558,
       0.0696181,
       0.000462963,
       0.000422454,
       {0.0211806, 0.0199769}},
      {0.305, {0.306, 0.305}, 0.0170833, 0.0171817, 0, 0, {0.00372685, 0.00400463}},
      {0.305,
       {0.307, 0.307},
       0.0406366,
       0.0403704,
       0.00072338,
       0.000648148,
       {0.00675926, 0.00733796}},
      {0.305, {0.305, 0.305}, 0.00743634, 0.00768519, 0, 0, {0.00259259, 0.00261574}},
      {0.306,
       {0.309, 0.310},
       0.0407176,
       0.0407697,
       0.000821759,
       0.000810185,
       {0.00706019, 0.00671296}},
      {0.307, {0.307, 0.307}, 0.0113484, 0.0109086, 0, 0, {0.00523148, 0.00837963}},
      {0.306,
       {0.310, 0.310},
       0.0492419,
       0.0514757,
       0.000862269,
       0.00107639,
       {0.0106713, 0.0109954}},
      {0.306, {0.306, 0.306}, 0.00368056, 0.00385417, 0, 0, {0.001875, 0.00175926}},
      {0.307, {0.311, 0.312}, 0.0560243, 0.0579745, 0.00113426, 0.00118634, {0.0127778, 0.0121065}},
      {0.307, {0.308, 0.308}, 0.0115799, 0.012228, 0, 0, {0.0056713, 0.00474537}},
      {0.306, {0.319, 0.320}, 0.0792882, 0.0790683, 0.00182292, 0.00171875, {0.0167824, 0.0168981}},
      {0.306, {0.306, 0.306}, 0.00721644, 0.00482639, 0, 0, {0.00826389, 0.00409722}},
      {0.307, {0.323, 0.322}, 0.107188, 0.105122, 0.00185764, 0.00190394, {0.0222685, 0.0240741}},
      {0.307, {0.308, 0.308}, 0.00696181, 0.00660301, 0, 0, {0.00326389, 0.00217593}},
      {0.307, {0.318, 0.317}, 0.0626042, 0.0650347, 0.00153356, 0.00160301, {0.0147454, 0.0144676}},
      {0.307, {0.307, 0.307}, 0.0038831, 0.00364005, 0, 0, {0.00238426, 0.00256944}},
      {0.307,
       {0.312, 0.311},
       0.0449132,
       0.0455208,
       0.000989583,
       0.000949074,
       {0.0122222, 0.0125694}},
      {0.306, {0.307, 0.307}, 0.00293981, 0.00302083, 0, 0, {0.00194444, 0.00210648}},
      {0.308,
       {0.321, 0.321},
       0.0524306,
       0.0510127,
       0.000804398,
       0.000734954,
       {0.0116204, 0.0118981}},
      {0.309,
       {0.331, 0.331},
       0.0324016,
       0.0314757,
       0.000474537,
       0.000445602,
       {0.00196759, 0.00238426}},
      {0.309, {0.331, 0.331}, 0.0702604, 0.0674016, 0.00126736, 0.00126736, {0.0134491, 0.0130556}},
      {0.308, {0.338, 0.335}, 0.0784954, 0.0779861, 0.00144676, 0.00142361, {0.0124769, 0.0137963}},
      {0.308,
       {0.334, 0.336},
       0.0361227,
       0.037309,
       0.000335648,
       0.000341435,
       {0.000671296, 0.00087963}},
      {0.308,
       {0.334, 0.337},
       0.0382002,
       0.035706,
       0.000358796,
       0.000358796,
       {0.000324074, 0.000347222}},
      {0.307, {0.345, 0.346}, 0.110735, 0.106238, 0.00168981, 0.00148148, {0.0177083, 0.0183796}},
      {0.307,
       {0.335, 0.331},
       0.0413773,
       0.0430845,
       0.000335648,
       0.000347222,
       {0.00344907, 0.00363426}},
      {0.307, {0.327, 0.327}, 0.0803588, 0.0821007, 0.00157986, 0.00159722, {0.0152083, 0.0144676}},
      {0.306, {0.319, 0.318}, 0.0729398, 0.0732697, 0.00190972, 0.00188657, {0.0139815, 0.0147222}},
      {0.306, {0.306, 0.306}, 0.00201968, 0.00201968, 0, 0, {0.000393519, 0.000509259}},
      {0.306, {0.307, 0.306}, 0.00141782, 0.00123843, 0, 0, {0.000439815, 0.000625}},
      {0.306, {0.316, 0.317}, 0.0714815, 0.0731539, 0.00191551, 0.00185185, {0.0147685, 0.0145833}},
      {0.302, {0.383, 0.367}, 0.151632, 0.152089, 0.00177662, 0.00179398, {0.0166667, 0.016713}},
      {0.303,
       {0.304, 0.304},
       0.00787037,
       0.00803241,
       0.000167824,
       0.000196759,
       {0.00106481, 0.00104167}},
      {0.305, {0.317, 0.316}, 0.0725752, 0.0734433, 0.00207755, 0.00215856, {0.0140278, 0.0140972}},
      {0.307,
       {0.307, 0.307},
       0.01,
       0.0105556,
       0.000457176,
       0.000491898,
       {0.000925926, 0.000949074}},
      {0.307,
       {0.307, 0.307},
       0.0047338,
       0.00497685,
       0.000109954,
       0.000121528,
       {0.000277778, 0.000277778}},
      {0.308, {0.317, 0.318}, 0.0694792, 0.0692361, 0.00147569, 0.0013831, {0.0140278, 0.0132176}},
  };
  const PhaseChoice choice = ChoosePhases(measures);
  EXPECT_EQ(Woven(choice, 20), "");
}

// 60i of a busy picture swinging to and fro from the clip's first frame, as made (measured at
// 720x480): where the swing turns about, one field all but stands still for a frame, which
// looks like a repeat to the frames around it, and the video before it is too short to stand
// alone. Nothing is woven.
TEST(PhaseSearchTest, SixtyIWhoseMotionTurnsAboutIsVideoThroughTheTurn) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved, colourChange
  const std::vector<FrameMeasures> measures = {
      {24.381, {24.381, 24.381}, 0, 0, 0, 0, {0, 0}},
      {24.725, {64.278, 24.579}, 58.9268, 60.1581, 0.846244, 0.841111, {7, 8}},
      {22.354, {62.546, 23.088}, 58.6031, 56.2526, 0.840313, 0.840127, {8, 7}},
      {19.961, {62.034, 21.932}, 55.9618, 53.9879, 0.830747, 0.825174, {6, 6}},
      {16.756, {55.458, 18.034}, 50.1764, 47.3947, 0.823964, 0.814745, {6, 5}},
      {12.698, {50.211, 15.104}, 44.9072, 40.8397, 0.800949, 0.785243, {4, 3}},
      {7.921, {38.300, 10.212}, 35.7235, 30.556, 0.770735, 0.747778, {3, 2}},
      {3.743, {24.978, 5.787}, 25.4243, 20.0325, 0.714479, 0.658403, {0, 0}},
      {0.595, {9.969, 1.912}, 14.2286, 8.09799, 0.571719, 0.400706, {0, 1}},
      {1.090, {0.486, 0.223}, 1.77601, 4.58803, 0, 0.191134, {3, 3}},
      {4.634, {13.363, 2.682}, 10.8415, 16.8481, 0.493316, 0.615961, {4, 5}},
      {8.917, {28.062, 6.722}, 22.4642, 27.7109, 0.685648, 0.730903, {5, 6}},
      {13.810, {41.188, 11.293}, 32.8279, 38.0302, 0.759537, 0.778588, {6, 7}},
      {17.296, {51.892, 15.952}, 42.8631, 46.1242, 0.792726, 0.806435, {8, 8}},
      {20.955, {56.799, 18.786}, 48.4572, 51.8293, 0.819149, 0.824676, {7, 7}},
      {22.491, {62.235, 22.266}, 55.2887, 55.9999, 0.827656, 0.836991, {8, 8}},
      {24.941, {63.777, 23.844}, 57.0263, 59.7536, 0.841314, 0.837269, {8, 7}},
      {24.845, {63.556, 24.279}, 59.5992, 59.0559, 0.843449, 0.846285, {6, 6}},
      {23.933, {65.703, 25.347}, 60.8071, 59.6758, 0.838848, 0.843796, {6, 5}},
      {23.610, {63.432, 23.723}, 57.911, 58.5136, 0.843472, 0.83706, {4, 4}},
      {20.350, {60.998, 21.623}, 56.6404, 53.3725, 0.833264, 0.834063, {3, 2}},
      {17.773, {58.723, 19.695}, 52.1416, 50.2146, 0.825145, 0.814317, {1, 0}},
      {13.388, {50.375, 15.285}, 45.7629, 41.4601, 0.809074, 0.800382, {0, 1}},
      {9.651, {42.008, 11.704}, 37.9312, 34.0292, 0.780689, 0.755012, {2, 3}},
      {4.803, {29.725, 7.221}, 29.0286, 23.235, 0.728038, 0.687535, {4, 4}},
      {1.076, {13.878, 2.688}, 17.2279, 11.1827, 0.6225, 0.50713, {5, 6}},
      {0.423, {0.705, 0.262}, 5.10774, 0.998935, 0.231632, 0, {7, 7}},
      {3.333, {8.678, 1.536}, 7.10281, 13.1676, 0.355226, 0.5536, {7, 8}},
      {8.038, {24.461, 5.571}, 19.2011, 25.1777, 0.647703, 0.701944, {7, 7}},
      {12.276, {38.626, 10.370}, 30.7808, 35.4134, 0.737703, 0.764722, {8, 8}},
  };
  EXPECT_EQ(Woven(ChoosePhases(measures)), "");
}

// A still through MPEG-2 (measured at 720x480): each new group of pictures changes both
// fields alike, and the frames after it change less and less, alike, down to a hundredth of a
// level. No drift: it keeps the cycle, and film on either side with it.
TEST(PhaseSearchTest, AStillThroughAnEncodingIsNoVideo) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved, colourChange
  const std::vector<FrameMeasures> group = {
      {0.632, {0.903, 0.907}, 1.970, 1.954, 0.025405, 0.024954, {0.386, 0.389}},
      {0.666, {0.848, 0.842}, 1.710, 1.700, 0.017494, 0.017459, {0.315, 0.315}},
      {0.665, {0.681, 0.681}, 0.268, 0.267, 0, 0, {0.021, 0.022}},
      {0.667, {0.669, 0.669}, 0.075, 0.075, 0, 0, {0.007, 0.007}},
      {0.667, {0.667, 0.668}, 0.030, 0.031, 0, 0, {0.007, 0.007}},
      {0.666, {0.667, 0.667}, 0.016, 0.016, 0, 0, {0.007, 0.007}},
      {0.666, {0.667, 0.668}, 0.012, 0.012, 0, 0, {0.007, 0.007}},
      {0.666, {0.667, 0.667}, 0.011, 0.011, 0, 0, {0.007, 0.007}},
      {0.666, {0.667, 0.667}, 0.011, 0.011, 0, 0, {0.007, 0.007}},
      {0.666, {0.667, 0.667}, 0.011, 0.011, 0, 0, {0.007, 0.007}},
      {0.666, {0.667, 0.667}, 0.011, 0.011, 0, 0, {0.007, 0.007}},
      {0.666, {0.667, 0.667}, 0.011, 0.011, 0, 0, {0.007, 0.007}},
  };
  const std::vector<FrameMeasures> measures = Repeated(group, 60);
  ExpectNoVideo(ChoosePhases(measures));
}

// A slow zoom of a finely detailed photograph, 30p through MPEG-2 from the clip's first frame:
// the encoding changes every other frame by half as much again as the frames between, both
// fields of each alike. Video from the start, no frame woven.
TEST(PhaseSearchTest, VideoCodedUnevenlyIsVideoFromTheStart) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved
  const std::vector<FrameMeasures> zoom = {
      {3.359, {3.359, 3.359}, 0.000, 0.000, 0.0000, 0.0000},
      {3.106, {3.307, 3.311}, 3.284, 3.356, 0.0584, 0.0620},
      {2.783, {2.952, 2.951}, 2.101, 2.174, 0.0261, 0.0293},
      {2.693, {2.730, 2.737}, 2.249, 2.330, 0.0283, 0.0319},
      {2.857, {2.779, 2.789}, 1.852, 1.935, 0.0243, 0.0273},
      {3.003, {2.948, 2.962}, 2.784, 2.769, 0.0467, 0.0462},
      {3.031, {3.027, 3.038}, 1.631, 1.625, 0.0213, 0.0214},
      {2.905, {2.981, 2.996}, 2.747, 2.751, 0.0465, 0.0463},
      {2.871, {2.896, 2.893}, 1.373, 1.383, 0.0207, 0.0212},
      {2.867, {2.897, 2.904}, 2.787, 2.785, 0.0615, 0.0609},
      {2.947, {2.922, 2.921}, 2.180, 2.174, 0.0319, 0.0309},
      {2.934, {2.966, 2.972}, 2.372, 2.354, 0.0364, 0.0362},
      {2.594, {2.838, 2.826}, 3.230, 3.220, 0.0610, 0.0592},
      {2.652, {2.633, 2.635}, 1.106, 1.092, 0.0171, 0.0166},
      {2.744, {2.732, 2.729}, 2.911, 2.910, 0.0802, 0.0791},
      {2.839, {2.825, 2.822}, 2.225, 2.191, 0.0364, 0.0351},
      {2.845, {2.887, 2.883}, 2.460, 2.451, 0.0457, 0.0446},
      {2.801, {2.850, 2.849}, 2.404, 2.403, 0.0447, 0.0434},
      {2.747, {2.815, 2.808}, 2.515, 2.486, 0.0502, 0.0472},
      {2.767, {2.788, 2.789}, 2.417, 2.409, 0.0455, 0.0452},
      {2.831, {2.833, 2.835}, 2.475, 2.493, 0.0459, 0.0474},
      {2.843, {2.870, 2.877}, 2.422, 2.414, 0.0443, 0.0444},
      {2.828, {2.869, 2.874}, 2.458, 2.469, 0.0445, 0.0460},
      {2.783, {2.827, 2.842}, 2.495, 2.492, 0.0469, 0.0468},
      {2.584, {2.765, 2.781}, 3.353, 3.345, 0.0712, 0.0689},
      {2.742, {2.668, 2.674}, 1.734, 1.736, 0.0260, 0.0264},
      {2.761, {2.789, 2.793}, 2.449, 2.432, 0.0488, 0.0472},
      {2.766, {2.791, 2.794}, 2.340, 2.336, 0.0425, 0.0424},
      {2.725, {2.775, 2.774}, 2.061, 2.023, 0.0379, 0.0361},
      {2.705, {2.759, 2.757}, 2.939, 2.926, 0.0717, 0.0709},
  };
  const PhaseChoice choice = ChoosePhases(zoom);
  EXPECT_EQ(Woven(choice), "");
  ASSERT_EQ(choice.runsWithoutCadence.size(), 1u);
  EXPECT_EQ(choice.runsWithoutCadence[0].kind, FrameKind::kVideo);
}

// A telecined picture whose colours change while its luma stands still repeats one field's
// colours twice in five frames, as pulldown does: it is not video, and stays with its cadence.
TEST(PhaseSearchTest, FilmWhoseColoursChangeIsNotVideo) {
  const std::vector<FrameMeasures> cycle = {{.colourChange = {0.6, 0.6}},
                                            {.colourChange = {0.6, 0.05}},
                                            {.colourChange = {0.6, 0.6}},
                                            {.colourChange = {0.05, 0.6}},
                                            {.colourChange = {0.6, 0.6}}};
  const std::vector<FrameMeasures> measures = Repeated(cycle, 60);
  ExpectNoVideo(ChoosePhases(measures));
}

// A still whose hue turns slowly, kept to the level (measured on a photograph telecined and
// as 30p, 720x480): luma stands still but for a step of brightness now and then, the colours
// change by a twentieth of a level. Telecined, pulldown leaves a field's colours exactly as
// they were twice in five frames, and those repeats place the cycle: the frames after the
// repeat of the odd field (phase 0 with the flag clear) and the one after it are woven. As
// 30p, every field's colours change in every frame, and a weave would mix two pictures.
TEST(PhaseSearchTest, ColoursThatShiftByAFractionOfALevel) {
  constexpr double kAsIs = 1.441;
  const auto frame = [](double even, double odd, double luma = 0) {
    return FrameMeasures{.combAsIs = kAsIs,
                         .combWoven = {kAsIs, kAsIs},
                         .evenChange = luma,
                         .oddChange = luma,
                         .colourChange = {even, odd}};
  };
  const std::vector<FrameMeasures> cycle = {frame(0.048, 0.048), frame(0.073, 0),
                                            frame(0.059, 0.060), frame(0, 0.054),
                                            frame(0.052, 0.073)};
  std::vector<FrameMeasures> film = Repeated(cycle, 60);
  film[0] = frame(0, 0);
  const PhaseChoice filmChoice = ChoosePhases(film);
  EXPECT_FALSE(filmChoice.fieldOrderSwapped);
  std::string expected;
  for (size_t f = 1; f < film.size(); ++f)
    if (f % 5 == 1 || f % 5 == 2) expected += " " + std::to_string(f);
  EXPECT_EQ(Woven(filmChoice), expected);

  const FrameMeasures shifts[] = {frame(0.062, 0.061), frame(0.049, 0.049), frame(0.020, 0.019),
                                  frame(0.045, 0.044), frame(0.053, 0.054), frame(0.023, 0.023),
                                  frame(0.050, 0.052), frame(0.051, 0.051)};
  std::vector<FrameMeasures> video = {frame(0, 0)};
  for (size_t f = 1; f < 45; ++f) video.push_back(shifts[f % 8]);
  video[19] = frame(0.053, 0.052, 3.0);  // a step of brightness
  video[19].combWoven[0] = video[19].combWoven[1] = 1.955;
  const PhaseChoice videoChoice = ChoosePhases(video);
  EXPECT_EQ(Woven(videoChoice), "");
  ASSERT_EQ(videoChoice.runsWithoutCadence.size(), 1u);
  EXPECT_EQ(videoChoice.runsWithoutCadence[0].kind, FrameKind::kVideo);
}

// The same still whose hue turns, as 30p through MPEG-2 (measured at 7 Mb/s): the encoding
// stirs both fields alike and starts a new group of pictures every twelve frames; nothing
// repeats, and no weave combs other than the frame as it stands. Nothing tells a cycle, and
// the stretch is passed through as it stands.
TEST(PhaseSearchTest, AStretchThatTellsNothingIsPassedThrough) {
  const auto frame = [](double asIs, double woven, double change, double moved, double colour) {
    return FrameMeasures{.combAsIs = asIs,
                         .combWoven = {woven, woven},
                         .evenChange = change,
                         .oddChange = change,
                         .evenMoved = moved,
                         .oddMoved = moved,
                         .colourChange = {colour, colour}};
  };
  const std::vector<FrameMeasures> group = {
      frame(1.370, 1.491, 1.525, 0.0002, 0.604), frame(1.454, 1.420, 0.956, 0.00001, 0.140),
      frame(1.508, 1.507, 0.324, 0, 0.134),      frame(1.510, 1.510, 0.094, 0, 0.091),
      frame(1.510, 1.511, 0.036, 0, 0.048),      frame(1.510, 1.510, 0.021, 0, 0.080),
      frame(1.510, 1.510, 0.015, 0, 0.077),      frame(1.510, 1.510, 0.015, 0, 0.052),
      frame(1.510, 1.510, 0.014, 0, 0.081),      frame(1.510, 1.510, 0.014, 0, 0.097),
      frame(1.510, 1.510, 0.014, 0, 0.068),      frame(1.510, 1.510, 0.014, 0, 0.082)};
  const std::vector<FrameMeasures> measures = Repeated(group, 72);
  // The frames at either end, which no five frames around judge, keep the cycle.
  const PhaseChoice choice = ChoosePhases(measures);
  for (size_t f = 3; f + 2 < measures.size(); ++f)
    EXPECT_FALSE(cadence::IsWoven(choice.phases[f])) << f;
  ASSERT_EQ(choice.runsWithoutCadence.size(), 1u);
  EXPECT_EQ(choice.runsWithoutCadence[0].kind, FrameKind::kVideo);
}

// Animation held on threes, telecined and through MPEG-2 (measured on a 720x480 clip ffmpeg
// made): it holds its pictures as video shot at a low rate does, but changes some of them
// between the two fields of a frame, which video never does. It stays film.
TEST(PhaseSearchTest, FilmThatHoldsItsPicturesIsNotVideo) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved
  const std::vector<FrameMeasures> threes = {
      {0.646, {0.872, 0.712}, 1.600, 0.438, 0.03538, 0.00035},
      {0.636, {0.649, 0.650}, 0.085, 0.086, 0.00000, 0.00000},
      {0.634, {0.637, 0.638}, 0.025, 0.027, 0.00000, 0.00000},
      {0.780, {0.814, 0.656}, 0.231, 1.759, 0.00001, 0.03698},
      {0.621, {0.824, 0.667}, 1.748, 0.255, 0.03755, 0.00002},
      {0.618, {0.624, 0.624}, 0.044, 0.044, 0.00000, 0.00000},
      {0.618, {0.619, 0.619}, 0.007, 0.007, 0.00000, 0.00000},
      {0.623, {0.992, 0.970}, 1.871, 1.872, 0.03950, 0.03956},
      {0.622, {0.623, 0.623}, 0.022, 0.023, 0.00000, 0.00000},
      {0.621, {0.622, 0.622}, 0.010, 0.009, 0.00000, 0.00000},
      {0.621, {0.621, 0.621}, 0.004, 0.004, 0.00000, 0.00000},
      {0.667, {1.012, 1.011}, 2.127, 2.153, 0.04353, 0.04405},
      {0.657, {0.677, 0.676}, 0.311, 0.314, 0.00019, 0.00024},
      {0.653, {0.660, 0.660}, 0.074, 0.074, 0.00000, 0.00000},
      {0.857, {0.889, 0.676}, 0.286, 1.809, 0.00003, 0.03964},
      {0.637, {0.901, 0.693}, 1.807, 0.309, 0.03984, 0.00005},
      {0.633, {0.640, 0.640}, 0.056, 0.055, 0.00001, 0.00000},
      {0.632, {0.634, 0.634}, 0.012, 0.013, 0.00000, 0.00000},
      {0.873, {0.906, 0.664}, 0.266, 1.886, 0.00001, 0.04083},
      {0.637, {0.923, 0.688}, 1.893, 0.301, 0.04109, 0.00005},
      {0.636, {0.640, 0.641}, 0.055, 0.054, 0.00000, 0.00000},
      {0.636, {0.636, 0.637}, 0.017, 0.017, 0.00000, 0.00000},
      {0.637, {0.963, 0.977}, 1.968, 1.956, 0.04079, 0.04139},
      {0.675, {0.793, 0.792}, 0.673, 0.673, 0.00090, 0.00093},
      {0.663, {0.688, 0.689}, 0.317, 0.317, 0.00022, 0.00025},
      {0.658, {0.667, 0.669}, 0.082, 0.083, 0.00001, 0.00000},
      {0.681, {0.995, 1.004}, 2.088, 2.064, 0.04394, 0.04290},
      {0.680, {0.684, 0.684}, 0.058, 0.057, 0.00001, 0.00000},
      {0.679, {0.680, 0.680}, 0.016, 0.016, 0.00000, 0.00000},
      {0.888, {0.920, 0.711}, 0.282, 1.871, 0.00002, 0.04136},
  };
  std::vector<FrameMeasures> measures = Repeated(threes, 90);
  EXPECT_TRUE(ChoosePhases(measures).runsWithoutCadence.empty());

  // Footage that holds each picture for many frames, telecined, as made: a change between the
  // fields of a frame, then, many frames on, one between two frames.
  const FrameMeasures hold{0.364, {0.364, 0.364}, 0, 0, 0, 0};
  std::vector<FrameMeasures> held = {hold,
                                     {1.404, {0.363, 1.404}, 2.805, 0, 0.10078, 0, {1.440, 0}},
                                     {0.364, {0.364, 1.404}, 0, 2.812, 0, 0.10101, {0, 1.440}}};
  held.insert(held.end(), 11, hold);
  held.push_back({0.362, {2.056, 2.043}, 4.278, 4.293, 0.15133, 0.15201, {2.286, 2.285}});
  held.insert(held.end(), 8, hold);
  measures = Repeated(held, 90);
  ExpectNoVideo(ChoosePhases(measures));
}

struct SceneCase {
  const char* name;
  testing::Scene scene;
  bool topFirst;
  bool videoToo;  // video of lines that creep a row a frame weaves without combing: left out
};

class SceneTest : public ::testing::TestWithParam<SceneCase> {};

// Pictures the mean measures barely see: film whose combing shows nowhere (a small block on
// a flat ground, whose mean change is below noise; lines creeping down a row a picture,
// which no weave makes comb; a fade below noise) or points the wrong way (a fine pattern
// scrolled a row a picture) still has its repeated fields, and comes out whole; video of the
// small block, the faint fade and a slow turn behind still fine lines (weaves that comb no
// more than the frame) is passed through, no frame woven, and named.
TEST_P(SceneTest, FilmWholeAndVideoPassedThrough) {
  const auto [name, scene, topFirst, videoToo] = GetParam();
  const Clip film = testing::Telecine(0, 63, 2, topFirst, 192, 128, scene);
  const PhaseChoice choice = ChoosePhases(testing::Measure(film));
  EXPECT_EQ(choice.fieldOrderSwapped, topFirst);
  EXPECT_EQ(Combed(film, choice), "");
  // A fade below noise is named a still, and comes out whole by its repeated fields.
  if (scene == testing::Scene::kFaintFade)
    for (const FrameRun& run : choice.runsWithoutCadence) EXPECT_NE(run.kind, FrameKind::kVideo);
  else
    EXPECT_TRUE(choice.runsWithoutCadence.empty());
  if (!videoToo) return;

  const Clip video = testing::Video(0, 41, 192, 128, scene);
  const PhaseChoice passed = ChoosePhases(testing::Measure(video));
  EXPECT_EQ(Woven(passed), "");
  ASSERT_EQ(passed.runsWithoutCadence.size(), 1u);
  EXPECT_EQ(passed.runsWithoutCadence[0].kind, FrameKind::kVideo);
  EXPECT_EQ(passed.runsWithoutCadence[0].first, 1);
  EXPECT_EQ(passed.runsWithoutCadence[0].count, 40);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneTest,
    ::testing::Values(SceneCase{"small_object_tff", testing::Scene::kSmallObject, true, true},
                      SceneCase{"small_object_bff", testing::Scene::kSmallObject, false, true},
                      SceneCase{"row_creep_tff", testing::Scene::kRowCreep, true, false},
                      SceneCase{"row_creep_bff", testing::Scene::kRowCreep, false, false},
                      SceneCase{"fine_scroll_tff", testing::Scene::kFineScroll, true, false},
                      SceneCase{"fine_scroll_bff", testing::Scene::kFineScroll, false, false},
                      SceneCase{"faint_fade_tff", testing::Scene::kFaintFade, true, true},
                      SceneCase{"faint_fade_bff", testing::Scene::kFaintFade, false, true},
                      SceneCase{"slow_turn_tff", testing::Scene::kSlowTurn, true, true},
                      SceneCase{"slow_turn_bff", testing::Scene::kSlowTurn, false, true}),
    [](const ::testing::TestParamInfo<SceneCase>& c) { return c.param.name; });

struct OutOfStepCase {
  const char* name;
  testing::Scene scene;
  int32_t hold;  // frames' worth of fields each picture is held: 2 is 15 pictures a second
  bool topFirst;
};

class OutOfStepTest : public ::testing::TestWithParam<OutOfStepCase> {};

// Video a field out of step, cut into film: every frame it holds mixes two pictures, yet its
// weave with the frame before is whole, and every such frame is woven whole, as the film
// around it is; the stretch is named video out of step.
TEST_P(OutOfStepTest, EveryFrameWovenWhole) {
  const auto [name, scene, hold, topFirst] = GetParam();
  Clip clip = testing::Telecine(0, 32, 1, topFirst, 96, 64, scene);
  testing::Append(clip, testing::Shifted(1000, 40, topFirst, 96, 64, scene, hold));
  testing::Append(clip, testing::Telecine(2000, 33, 3, topFirst, 96, 64, scene));
  const PhaseChoice choice = ChoosePhases(testing::Measure(clip));
  EXPECT_EQ(choice.fieldOrderSwapped, topFirst);
  EXPECT_EQ(Combed(clip, choice), "");
  ASSERT_EQ(choice.runsWithoutCadence.size(), 1u);
  const FrameRun& run = choice.runsWithoutCadence[0];
  EXPECT_EQ(run.kind, FrameKind::kVideo);
  EXPECT_TRUE(run.outOfStep);
  EXPECT_GE(run.first, 32);
  EXPECT_LE(run.first + run.count, 72);
  // Its frames weave on their own, never a close call.
  for (int32_t f : choice.closeCalls) EXPECT_TRUE(f < run.first || f >= run.first + run.count) << f;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OutOfStepTest,
    ::testing::Values(OutOfStepCase{"pan_tff", testing::Scene::kPan, 1, true},
                      OutOfStepCase{"pan_bff", testing::Scene::kPan, 1, false},
                      OutOfStepCase{"held_pan_tff", testing::Scene::kPan, 2, true},
                      OutOfStepCase{"held_pan_bff", testing::Scene::kPan, 3, false},
                      OutOfStepCase{"small_object_tff", testing::Scene::kSmallObject, 1, true}),
    [](const ::testing::TestParamInfo<OutOfStepCase>& c) { return c.param.name; });

// A screen recording at 15 pictures a second, a field out of step, as made: a cursor that
// blinks changes too little to comb, but one field is the same byte for byte in every frame,
// which pulldown never leaves. Video out of step, whose frames are woven only where that is
// whole, and a cycle of breaks nobody needs to look at.
TEST(PhaseSearchTest, HeldFootageOutOfStepKeepsAFieldInEveryFrame) {
  const std::vector<FrameMeasures> screen = {
      {0.506, {0.506, 0.441}, 0.000, 0.151, 0.000000, 0.000000},
      {0.443, {0.506, 0.443}, 0.147, 0.000, 0.000000, 0.000000},
      {7.292, {7.292, 0.443}, 0.000, 7.629, 0.000000, 0.420747},
      {0.472, {7.292, 0.472}, 7.691, 0.000, 0.423524, 0.000000},
      {0.525, {0.525, 0.472}, 0.000, 0.126, 0.000000, 0.000000},
      {0.473, {0.525, 0.473}, 0.128, 0.000, 0.000000, 0.000000},
      {0.528, {0.528, 0.473}, 0.000, 0.117, 0.000000, 0.000000},
      {0.473, {0.528, 0.473}, 0.120, 0.000, 0.000000, 0.000000},
      {0.523, {0.523, 0.473}, 0.000, 0.111, 0.000000, 0.000000},
      {0.474, {0.523, 0.474}, 0.114, 0.000, 0.000000, 0.000000},
  };
  std::vector<FrameMeasures> measures(1);
  while (measures.size() < 61) measures.insert(measures.end(), screen.begin(), screen.end());
  const PhaseChoice choice = ChoosePhases(measures);
  EXPECT_TRUE(choice.fieldOrderSwapped);
  for (size_t f = 1; f < measures.size(); ++f) {
    const bool woven = cadence::IsWoven(choice.phases[f]);
    EXPECT_TRUE(!woven || measures[f].combWoven[1] <= measures[f].combAsIs) << "frame " << f;
  }
  ASSERT_EQ(choice.runsWithoutCadence.size(), 1u);
  EXPECT_TRUE(choice.runsWithoutCadence[0].outOfStep);
  EXPECT_GT(choice.runsWithoutCadence[0].count, 50);
}

// Pictures made at 25 a second and carried at 30p between film: a frame in six repeats the
// one before whole, which no weave mends; the video is passed through, its frames whole, the
// film around it too.
TEST(PhaseSearchTest, VideoAt25PicturesASecondIsPassedThrough) {
  for (const bool topFirst : {true, false}) {
    Clip clip = testing::Telecine(0, 30, 2, topFirst);
    testing::Append(clip, testing::Video(500, 45, 96, 64, testing::Scene::kPan, 25));
    testing::Append(clip, testing::Telecine(1000, 30, 0, topFirst));
    const PhaseChoice choice = ChoosePhases(testing::Measure(clip));
    EXPECT_EQ(Combed(clip, choice), "") << topFirst;
    for (size_t f = 32; f < 75; ++f) EXPECT_FALSE(cadence::IsWoven(choice.phases[f])) << f;
  }
}

// A screen recording at 15 pictures a second as made: a few samples change by a level in every
// other frame, too little to comb or to move beyond noise, and the frames between are the same
// in every level. A weave of a frame that changes pairs the old picture's field with the new
// one's: none is woven.
TEST(PhaseSearchTest, AChangeAfterAStillIsNotWoven) {
  const std::vector<FrameMeasures> screen = {
      {0.503, {0.556, 0.558}, 0.120, 0.118, 0, 0},
      {0.503, {0.503, 0.503}, 0, 0, 0, 0},
  };
  std::vector<FrameMeasures> measures(1, screen[1]);
  while (measures.size() < 60) measures.insert(measures.end(), screen.begin(), screen.end());
  const PhaseChoice choice = ChoosePhases(measures);
  for (size_t f = 1; f < measures.size(); f += 2)
    EXPECT_FALSE(cadence::IsWoven(choice.phases[f])) << "frame " << f;
}

// Video in step is passed through whatever its weaves show, and film stays film: neither is
// taken for video out of step. A fine pattern scrolled a row a picture weaves whole with
// either field; film on fours a film frame out of step changes its picture only between the
// fields of a frame, once in five frames.
TEST(PhaseSearchTest, NothingElseIsOutOfStep) {
  const std::vector<Clip> clips = {
      testing::Video(0, 41, 96, 64),
      testing::Video(0, 41, 192, 128, testing::Scene::kFineScroll),
      testing::Telecine(0, 60, 1, true, 96, 64, testing::Scene::kPan, 4),
      testing::Telecine(0, 60, 0, false, 192, 128, testing::Scene::kFineScroll),
  };
  for (size_t i = 0; i < clips.size(); ++i)
    for (const FrameRun& run : ChoosePhases(testing::Measure(clips[i])).runsWithoutCadence)
      EXPECT_FALSE(run.outOfStep) << "clip " << i << ", frames " << run.first << "+" << run.count;
}

// Nothing moves: both field orders explain the clip equally, and nothing is a close call
// that matters, since every phase shows the same picture.
TEST(PhaseSearchTest, StillClipHasNoFieldOrder) {
  const PhaseChoice choice = ChoosePhases(testing::Measure(testing::Still(7, 30)));
  EXPECT_LT(choice.fieldOrderConfidence, 0.05);
  EXPECT_TRUE(choice.breaks.empty());
}

// The order a clip's stream declares decides where the pictures tell the orders apart too
// little (a still), and never against clean film that shows its own.
TEST(PhaseSearchTest, TheDeclaredFieldOrderDecidesOnlyWhereThePicturesCannot) {
  const std::vector<FrameMeasures> still = testing::Measure(testing::Still(7, 30));
  const std::vector<FrameMeasures> film = testing::Measure(testing::Telecine(0, 60, 2, true));
  for (const bool declared : {false, true}) {
    SearchSettings settings;
    settings.declaredFieldOrderSwapped = declared;
    const PhaseChoice fromStill = ChoosePhases(still, settings);
    EXPECT_EQ(fromStill.fieldOrderSwapped, declared);
    EXPECT_TRUE(fromStill.fieldOrderDeclared);
    const PhaseChoice fromFilm = ChoosePhases(film, settings);
    EXPECT_TRUE(fromFilm.fieldOrderSwapped) << "declared " << declared;
    EXPECT_FALSE(fromFilm.fieldOrderDeclared) << "declared " << declared;
    EXPECT_EQ(Combed(testing::Telecine(0, 60, 2, true), fromFilm), "");
  }
  EXPECT_FALSE(ChoosePhases(still).fieldOrderDeclared);
}

// Busy 60i, top field first, whose motion slows and picks up again (measured as made): each
// frame combs as it stands about as much as its weave with the last field before it, or, where
// it moves least, more, and its other weave, across three fields, up to five times that. Passed
// through, it claims no field order against its weaves; the stream's declared order holds.
TEST(PhaseSearchTest, InterlacedVideoClaimsNoFieldOrderItsWeavesContradict) {
  // combAsIs, combWoven, evenChange, oddChange, evenMoved, oddMoved
  const std::vector<FrameMeasures> pattern = {
      {4.634, {13.363, 2.682}, 10.841, 16.848, 0.493316, 0.615961},
      {8.917, {28.062, 6.722}, 22.464, 27.711, 0.685648, 0.730903},
      {13.810, {41.188, 11.293}, 32.828, 38.030, 0.759537, 0.778588},
      {17.296, {51.892, 15.952}, 42.863, 46.124, 0.792726, 0.806435},
      {20.955, {56.799, 18.786}, 48.457, 51.829, 0.819149, 0.824676},
      {22.491, {62.235, 22.266}, 55.289, 56.000, 0.827656, 0.836991},
      {24.941, {63.777, 23.844}, 57.026, 59.754, 0.841314, 0.837269},
      {24.845, {63.556, 24.279}, 59.599, 59.056, 0.843449, 0.846285},
      {23.933, {65.703, 25.347}, 60.807, 59.676, 0.838848, 0.843796},
      {23.610, {63.432, 23.723}, 57.911, 58.514, 0.843472, 0.837060},
      {20.350, {60.998, 21.623}, 56.640, 53.372, 0.833264, 0.834063},
      {17.773, {58.723, 19.695}, 52.142, 50.215, 0.825145, 0.814317},
      {13.388, {50.375, 15.285}, 45.763, 41.460, 0.809074, 0.800382},
      {9.651, {42.008, 11.704}, 37.931, 34.029, 0.780689, 0.755012},
      {4.803, {29.725, 7.221}, 29.029, 23.235, 0.728038, 0.687535},
      {1.076, {13.878, 2.688}, 17.228, 11.183, 0.622500, 0.507130},
      {0.423, {0.705, 0.262}, 5.108, 0.999, 0.231632, 0.000000},
      {3.333, {8.678, 1.536}, 7.103, 13.168, 0.355226, 0.553600}};
  const std::vector<FrameMeasures> measures = Repeated(pattern, 60);
  const PhaseChoice found = ChoosePhases(measures);
  EXPECT_TRUE(found.fieldOrderSwapped || found.fieldOrderConfidence < 0.1)
      << "bottom first, confidence " << found.fieldOrderConfidence;
  SearchSettings settings;
  settings.declaredFieldOrderSwapped = true;
  const PhaseChoice declared = ChoosePhases(measures, settings);
  EXPECT_TRUE(declared.fieldOrderSwapped);
  EXPECT_EQ(Woven(declared), "");
}

TEST(PhaseSearchTest, EmptyClip) {
  const PhaseChoice choice = ChoosePhases({});
  EXPECT_TRUE(choice.phases.empty());
}

}  // namespace
}  // namespace analysis
