#pragma once

#include <functional>
#include <string>

#include "behaviour/BehaviorNodeState.h"
#include "behaviour/IAction.h"

// A node of a behaviour graph: it runs, once per controller update, until it declares itself
// succeeded or failed; the controller then follows its succeed or its failed edge. Edges and the
// action are not owned: a graph's nodes usually belong to the controller that runs them
// (BehaviorController::AddNode), its actions to whoever built it.
class IBehaviorNode {
 public:
  // A parameterless callback; the run node calls it on every update.
  using MyAction = std::function<void()>;

  virtual ~IBehaviorNode() = default;

  // The node's class name.
  virtual std::string ToString() const = 0;
  virtual void Initialize() { m_State = BehaviorNodeState::None; }
  virtual void Reset() { m_State = BehaviorNodeState::None; }
  // One step of the node; true when it ran.
  virtual bool Update() { return true; }

  BehaviorNodeState GetState() const { return m_State; }
  bool IsFinished() const { return m_State == BehaviorNodeState::Succeed || m_State == BehaviorNodeState::Failed; }
  // Sets the state; asked for the state it already has, it warns first (a node that keeps
  // finishing without the controller moving on).
  void ChangeState(BehaviorNodeState targetState);
  // The succeed edge, and the failed edge (the succeed edge too when `failedNode` is absent);
  // each node an edge leads to gets this node as its previous one.
  void SetNextNode(IBehaviorNode* succeedNode, IBehaviorNode* failedNode = nullptr);
  // The edge of the finished state; an unfinished node logs an error and gives none.
  IBehaviorNode* GetNext() const;

  IBehaviorNode* GetPrevious() const { return m_Previous; }
  IBehaviorNode* GetNextSucceed() const { return m_NextSucceed; }
  IBehaviorNode* GetNextFailed() const { return m_NextFailed; }

  IAction* m_MyAction = nullptr;  // optional
  MyAction m_MyActionMKII;        // optional; only the run node calls it

 protected:
  // What every kind's Update ends with: the action, when one is set.
  bool Finish();

  BehaviorNodeState m_State = BehaviorNodeState::None;

 private:
  IBehaviorNode* m_Previous = nullptr;
  IBehaviorNode* m_NextSucceed = nullptr;
  IBehaviorNode* m_NextFailed = nullptr;
};
