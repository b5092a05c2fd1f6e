#pragma once

#include <windows.h>

#include <oaidl.h>

#include "automation_bridge/objects/event_map.h"
#include "automation_bridge/wrapper/smart_wrapper.h"

// Calls the handler named like the event and then `IncomingEvent`, both on `handler` and both with
// one property list of the arguments. What they leave in the list goes back into the by-reference
// arguments. An argument that cannot be converted arrives as void, or stays as it was.
void DeliverEvent(const CSmartWrapper& wrapper, const HostValue& handler,
                  const CEventMap::Event& event, const DISPPARAMS& parameters);
