#pragma once

#include <memory>

#include "automation_bridge/lingo/xtra_services.h"
#include "automation_bridge/wrapper/wrapper_factory.h"

// A new, empty wrapper for an instance of the value class. Null for a number that is no kind.
std::unique_ptr<CValueObjectBase> CreateWrapperObject(InstanceHeader& instance, WrapperKind kind);
