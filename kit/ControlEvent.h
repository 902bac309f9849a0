// The codes a control reports to its parent's OnChildEvent, which travel on to the event
// handlers as the message code.
#pragma once

enum ControlEvent : unsigned int {
  EVENT_PRESS = 1,
  EVENT_CLICK = 2,
  EVENT_DOUBLE_CLICK = 3,
  EVENT_CHECK_CHANGED = 4,
  EVENT_VALUE_CHANGED = 5,
  EVENT_TAB_BUTTON = 6,
  EVENT_HOVER = 7,
  EVENT_HOVER_END = 8,
  EVENT_LBUTTON_DOWN = 9,
  EVENT_LBUTTON_UP = 10,
  EVENT_RBUTTON_DOWN = 11,
  EVENT_RBUTTON_UP = 12,
  EVENT_KEY_PRESS = 13,
  // 14 is not used.
  EVENT_RBUTTON_DBLCLK = 15,
};
