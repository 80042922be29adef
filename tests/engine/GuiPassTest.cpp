#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/FrameRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/GuiLayout.h"
#include "tests/support/EngineTest.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Makes its labels in every GUI pass and notes the hooks it saw, so the pass's place in the
// frame shows.
class LabelMaker final : public engine::Component {
 public:
  void LateUpdate() override { journal.push_back("late"); }
  void OnGUI() override {
    journal.push_back("gui");
    for (const std::string& text : texts) engine::GuiLayout::Label(text, fontSize);
  }
  std::vector<std::string> texts;
  int fontSize = 30;
  std::vector<std::string> journal;
};

// What drawing would see of the GUI; a stand-in for the GL renderer, whose pixels are beside the
// point here.
class GuiReader final : public engine::FrameRenderer {
 public:
  explicit GuiReader(LabelMaker* maker) : m_maker(maker) {}
  void Render(engine::World&, float) override {
    m_maker->journal.push_back("render");
    seen.clear();
    for (const auto& label : engine::GuiLayout::Current().Labels())
      seen.push_back(label.text + "@" + std::to_string(label.fontSize));
  }
  std::vector<std::string> seen;

 private:
  LabelMaker* m_maker;
};

using GuiPassTest = EngineTest;

TEST_F(GuiPassTest, DrawnFramesRunTheGuiPassAfterTheUpdatesAndBeforeDrawing) {
  LabelMaker* maker = engine::GameObject::Create("Maker")->AddComponent<LabelMaker>();
  maker->texts = {"first", "second"};
  RunFrame();
  EXPECT_THAT(maker->journal, ElementsAre("late")) << "headless: no GUI pass";

  GuiReader ordered(maker);
  GetEngine().SetRenderer(&ordered);
  maker->journal.clear();
  RunFrame();
  EXPECT_THAT(maker->journal, ElementsAre("late", "gui", "render"));
  EXPECT_THAT(ordered.seen, ElementsAre("first@30", "second@30")) << "laid out in the order they were made";

  maker->texts = {"only"};
  maker->fontSize = 0;
  RunFrame();
  EXPECT_THAT(ordered.seen, ElementsAre("only@1")) << "each pass starts empty; sizes are clamped";

  maker->SetEnabled(false);
  RunFrame();
  EXPECT_THAT(ordered.seen, IsEmpty()) << "a disabled component makes no controls";
  GetEngine().SetRenderer(nullptr);
}

}  // namespace
