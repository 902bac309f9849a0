// The kit's names for the one weak reference (WeakRef, platform/Lifetime.h) over the
// objects it hands around.
#pragma once

#include "platform/Lifetime.h"

class CDuiObject;
class CDuiHandler;
using DuiObjectRef = WeakRef<CDuiObject>;
using DuiHandlerRef = WeakRef<CDuiHandler>;
// A control's quick pointer to one of its own children, which the child list owns: it
// reads NULL once the child is taken out of the tree, whichever path removed it.
template <class T>
using ChildRef = WeakRef<T>;
