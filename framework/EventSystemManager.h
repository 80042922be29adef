#pragma once

#include <any>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "framework/DispatchData.h"
#include "framework/HandleEvent.h"

// The message bus: handlers by message type, immediate delivery (DispatchNow) and delivery at the
// start of the bus's next tick (Dispatch). Main thread only; reports nothing.
class EventSystemManager final : public engine::Component {
 public:
  // Appends `handle`; registering one twice makes it run twice per message.
  void RegisterEvent(int type, HandleEvent handle);
  // Removes the first registered handler equal to `handle`, if any.
  void UnRegisterEvent(int type, const HandleEvent& handle);
  // Delivers to every handler of `type` before returning. Handlers may register and unregister
  // during delivery: every handler still registered when delivery reaches it is called, and
  // handlers appended meanwhile are called too.
  void DispatchNow(int type, const std::any& eventObject);
  // Queues the message for the next OnUpdate.
  void Dispatch(int type, std::any eventObject);
  // Delivers the queued messages in order, including those queued while draining; the times are not used.
  void OnUpdate(float deltaTime, float unscaledDeltaTime);

  std::size_t HandlerCount(int type) const;
  // Over every message type: the subscriptions in force.
  std::size_t TotalHandlerCount() const;
  std::size_t QueuedCount() const { return m_dispatchDatas.size(); }

 private:
  struct HandlerList {
    std::vector<HandleEvent> handles;
    int deliveries = 0;   // nested DispatchNow calls walking this list
    bool holes = false;   // entries emptied during delivery, removed when the outermost one ends
  };

  // unordered_map keeps element addresses across inserts, so a list stays valid while a handler
  // registers for another type.
  std::unordered_map<int, HandlerList> m_handles;
  std::vector<DispatchData> m_dispatchDatas;
};
