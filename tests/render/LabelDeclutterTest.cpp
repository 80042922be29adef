/*
 * Checks which labels stay visible when their boxes collide on screen. A case is a list of labels
 * that Resolve puts through the declutter as one frame would, and the flags that come back are
 * compared in the order of offering. The first test settles overlaps by depth; the second adds the
 * memory of the frame before, passed in as shownBefore.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/LabelDeclutter.h"

namespace {

using Box = engine::LabelDeclutter::Box;

struct Offered {
  Box box;
  // Smaller is nearer.
  float depth;
  bool shownBefore = false;
};

// Which labels show, in the order offered.
std::vector<bool> Resolve(engine::LabelDeclutter& declutter, const std::vector<Offered>& labels) {
  // The tests share one declutter between their cases, so the labels of the case before must go
  // first.
  declutter.Clear();
  for (const Offered& label : labels) declutter.Offer(label.box, label.depth, label.shownBefore);
  declutter.Resolve();
  std::vector<bool> shown;
  for (std::size_t i = 0; i < declutter.Count(); ++i) shown.push_back(declutter.Shown(i));
  return shown;
}

TEST(LabelDeclutterTest, OfOverlappingLabelsTheNearestShows) {
  // Along x, overlapping (30 to 70) meets both left (0 to 40) and beyond (60 to 100), which do not
  // meet each other; touching starts exactly where left ends.
  const Box left{{0, 0}, {40, 20}}, overlapping{{30, 5}, {70, 25}}, beyond{{60, 0}, {100, 20}}, touching{{40, 0}, {80, 20}};
  const struct {
    const char* what;
    std::vector<Offered> labels;
    std::vector<bool> shown;
  } cases[] = {
      {"apart", {{left, 5}, {beyond, 5}}, {true, true}},
      {"edges touching, shown before", {{left, 5, true}, {touching, 5, true}}, {true, true}},
      {"the nearer offered second", {{overlapping, 9}, {left, 4}}, {false, true}},
      {"a tie goes to the first offered", {{overlapping, 5}, {left, 5}}, {true, false}},
      // The middle one is hidden by the nearest, so it hides nothing: the far one shows.
      {"a hidden label blocks nothing", {{beyond, 12}, {overlapping, 8}, {left, 3}}, {true, false, true}},
      {"one box inside another", {{{{10, 5}, {20, 10}}, 2}, {left, 6}}, {true, false}},
  };
  engine::LabelDeclutter declutter;  // one for all: what a frame decided does not carry over
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Resolve(declutter, c.labels), c.shown);
    for (std::size_t i = 0; i < declutter.ShownBoxes().size(); ++i)
      for (std::size_t j = i + 1; j < declutter.ShownBoxes().size(); ++j)
        EXPECT_FALSE(declutter.ShownBoxes()[i].Overlaps(declutter.ShownBoxes()[j]));
  }
  // With nothing offered, the boxes of the last case must be gone too.
  EXPECT_TRUE(Resolve(declutter, {}).empty());
  EXPECT_TRUE(declutter.ShownBoxes().empty());
}

// Riders jostle: the labels shown last frame hold their place against small changes.
TEST(LabelDeclutterTest, ALabelShownBeforeHoldsAndAHiddenOneWaitsUntilClear) {
  using engine::LabelDeclutter;
  const Box kept{{0, 0}, {40, 20}}, overlapping{{30, 5}, {70, 25}};
  auto rightOfKept = [](float gap) { return Box{{40 + gap, 0}, {80 + gap, 20}}; };
  // One pixel to either side of the limit, taken from the constant so that the cases follow when
  // it changes.
  const float justClear = LabelDeclutter::kClearPixels + 1.0f, notClear = LabelDeclutter::kClearPixels - 1.0f;
  // The depth lead is probed at half, where the label shown before stays, and at twice, where it
  // yields. The same gap of notClear keeps a hidden label out but lets one already shown stay.
  const struct {
    const char* what;
    std::vector<Offered> labels;
    std::vector<bool> shown;
  } cases[] = {
      {"shown before, against one a little nearer", {{kept, 5, true}, {overlapping, 5 - 0.5f * LabelDeclutter::kDepthLead}}, {true, false}},
      {"shown before, against one far nearer", {{kept, 5, true}, {overlapping, 5 - 2 * LabelDeclutter::kDepthLead}}, {false, true}},
      {"hidden before, not yet clear", {{kept, 5, true}, {rightOfKept(notClear), 6}}, {true, false}},
      {"hidden before, clear", {{kept, 5, true}, {rightOfKept(justClear), 6}}, {true, true}},
      {"shown before, as close", {{kept, 5, true}, {rightOfKept(notClear), 6, true}}, {true, true}},
  };
  LabelDeclutter declutter;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Resolve(declutter, c.labels), c.shown);
  }
}

}  // namespace
