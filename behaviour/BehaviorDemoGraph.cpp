/*
 * Adds five nodes to the controller of the BehaviorTest on the same object, links them, then makes
 * the start node both the fallback and the current node.
 */
#include "behaviour/BehaviorDemoGraph.h"

#include "behaviour/BehaviorNodeAttack.h"
#include "behaviour/BehaviorNodeDefence.h"
#include "behaviour/BehaviorNodeIdle.h"
#include "behaviour/BehaviorNodeRun.h"
#include "behaviour/BehaviorNodeStart.h"
#include "behaviour/BehaviorTest.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"

void BehaviorDemoGraph::Awake() {
  BehaviorTest* test = GetGameObject().GetComponent<BehaviorTest>();
  if (!test) {
    engine::Log::Warning("BehaviorDemoGraph: no BehaviorTest on " + GetGameObject().GetName());
    return;
  }
  BehaviorController& controller = test->GetController();
  auto* start = controller.AddNode<BehaviorNodeStart>();
  auto* idle = controller.AddNode<BehaviorNodeIdle>();
  auto* attack = controller.AddNode<BehaviorNodeAttack>();
  auto* defence = controller.AddNode<BehaviorNodeDefence>();
  auto* run = controller.AddNode<BehaviorNodeRun>();
  start->SetNextNode(idle);
  idle->SetNextNode(attack);
  // The second argument is the failed edge; the other calls pass one node, which then serves both
  // outcomes.
  attack->SetNextNode(run, defence);
  defence->SetNextNode(idle);
  controller.SetStartNode(start);
  // Set last: without a current node the controller's Update returns at once, so no half-linked
  // graph is stepped.
  controller.SetCurrentNode(start);
}
