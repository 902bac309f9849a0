// Every tag whose control reports events, as the tests that take a control away inside its
// own event build it: the element's attributes, the point where the gestures act and the
// events the class reports of its own accord. Positions are from the top-left of the
// control's holder.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/ControlEvent.h"
#include "tests/kit/BitmapFile.h"
#include "tests/kit/KitFixture.h"

namespace kittest {

// Every report of the base routes, and a shortcut, for each control under test.
inline const char kAllReports[] =
    "duimsg=\"mousemove|mouseldown|mouselup|mouseldblclk|mouserdown|mouserup|mouserdblclk|keydown\" shortcut=\"Q\"";

// The text-entry controls report their parts with their own id as the event code; the
// handlers record that as this one code.
constexpr UINT kPartReport = 0x10000;

// The mouse gestures, or the keys alone: a control's keys report what its press would
// report first otherwise.
enum class Gesture { kMouse, kKeys };

struct Reporter {
  const char* tag;
  const char* element;     // attributes and content of the control's element
  POINT hot;               // where the gestures act, from the holder's top-left
  std::vector<UINT> own;   // the events the class reports itself under the gestures
  bool heard = true;       // its reports reach a handler at all
};

inline const Reporter kReporters[] = {
    {"div", R"(pos="10,10,210,110")", {60, 40}, {}},
    {"layout", R"(pos="10,10,210,110" split-width="6"><layout-div div-pos="40"/><layout-div/></layout)",
     {60, 52}, {}},
    {"nativewnd", R"(pos="10,10,210,110")", {60, 40}, {}},
    {"button", R"(pos="10,10,210,40" title="b")", {60, 25}, {EVENT_PRESS, EVENT_CLICK}},
    {"imgbtn", R"(pos="10,10,210,40" image="button.bmp")", {60, 25}, {EVENT_PRESS, EVENT_CLICK}},
    {"chkbtn", R"(pos="10,10,210,40" title="c")", {60, 25}, {EVENT_CLICK}},
    {"radiobtn", R"(pos="10,10,210,40" title="r" group="g")", {60, 25}, {EVENT_CLICK}},
    {"hidebtn", R"(pos="10,10,210,40" title="WWWWWWWWWWWW")", {40, 14}, {EVENT_PRESS, EVENT_CLICK}},
    {"linkbtn", R"(pos="10,10,210,40" title="WWWWWWWWWWWW")", {16, 16}, {EVENT_PRESS, EVENT_CLICK}},
    {"textbtn", R"(pos="10,10,210,40" title="WWWWWWWWWWWW")", {16, 16}, {EVENT_PRESS, EVENT_CLICK}},
    {"listctrl",
     R"(pos="10,10,210,110" row-height="24"><row id="1" title="first"/><row id="2" title="second"/></listctrl)",
     {50, 22}, {EVENT_PRESS, EVENT_DOUBLE_CLICK}},
    {"gridctrl",
     R"(pos="10,10,210,110" row-height="24" header-height="20"><column title="one" width="90"/>)"
     R"(<row id="r1" check="0"><item title="a"/></row><row id="r2"><item title="b"/></row></gridctrl)",
     {50, 42}, {EVENT_DOUBLE_CLICK, EVENT_RBUTTON_UP}},
    {"treectrl",
     R"(pos="10,10,210,110" row-height="24"><column/><node id="n1"><item title="parent"/>)"
     R"(<node id="n2"><item title="child"/></node></node></treectrl)",
     {70, 22}, {EVENT_DOUBLE_CLICK}},
    {"imgstr", R"(pos="10,10,210,40" image="digits.bmp" value="42")", {60, 25}, {}},
    {"rect", R"(pos="10,10,210,110" color="120,180,60")", {60, 40}, {}},
    {"animateimg", R"(pos="10,10,210,110" image="button.bmp")", {60, 40}, {}},
    // A scroll bar's reports end in its own dispatcher, which takes its arrows' events:
    // no handler hears them, so none can take the bar away.
    {"scrollv", R"(pos="10,10,22,110" maxrange="100")", {16, 90}, {}, false},
    {"scrollh", R"(pos="10,10,210,22" maxrange="100")", {180, 16}, {}, false},
    {"selectbox", R"(pos="10,10,210,110" col="2" row="1"><item color="200,0,0"/><item color="0,0,200"/></selectbox)",
     {60, 60}, {EVENT_PRESS}},
    {"img", R"(pos="10,10,210,110" image="button.bmp")", {60, 40}, {}},
    {"progress", R"(pos="10,10,210,40" value="40")", {60, 25}, {}},
    {"slider", R"(pos="10,10,210,40" value="30")", {150, 25}, {EVENT_VALUE_CHANGED}},
    {"tabctrl",
     R"(pos="10,10,210,110" item-width="60" tab-height="20"><tab name="one" title="one" pos="0,20,-0,-0"/>)"
     R"(<tab name="two" title="two" pos="0,20,-0,-0"/></tabctrl)",
     {100, 20}, {EVENT_PRESS}},
    {"text", R"(pos="10,10,210,110" title="plain text")", {60, 40}, {}},
    {"menuitem", R"(pos="10,10,210,40" title="item")", {60, 25}, {EVENT_PRESS, EVENT_CLICK}},
    {"edit", R"(pos="10,10,210,40" title="edit")", {60, 25}, {kPartReport}},
    {"richedit", R"(pos="10,10,210,110" title="rich edit")", {60, 40}, {kPartReport}},
    {"combobox", R"(pos="10,10,210,40")", {60, 25}, {kPartReport}},
    {"activex", R"(pos="10,10,210,110")", {60, 40}, {}},
    {"webbrowser", R"(pos="10,10,210,110")", {60, 40}, {}},
    {"flash", R"(pos="10,10,210,110")", {60, 40}, {}},
    {"mediaplayer", R"(pos="10,10,210,110")", {60, 40}, {}},
    {"progressVorsel", R"(pos="10,10,210,40" value="60")", {60, 25}, {}},
    {"gridctrlvorsel",
     R"(pos="10,10,210,110" row-height="24" header-height="20"><column title="one" width="90"/>)"
     R"(<row id="v1"><item title="e"/></row></gridctrlvorsel)",
     {50, 42}, {EVENT_DOUBLE_CLICK}},
    {"treectrlvorsel", R"(pos="10,10,210,110"><column/><node id="m1"><item title="custom"/></node></treectrlvorsel)",
     {50, 22}, {EVENT_HOVER}},
    {"circle", R"(pos="10,10,210,110" color="200,80,80")", {110, 60}, {}},
    {"tabctrlvorsel",
     R"(pos="10,10,210,110" tab-type="vertical" tab-width="60" item-height="20"><tab name="one" title="one" pos="60,0,-0,-0"/>)"
     R"(<tab name="two" title="two" pos="60,0,-0,-0"/></tabctrlvorsel)",
     {40, 40}, {EVENT_PRESS}},
    {"rectvorsel", R"(pos="10,10,210,110" color="60,120,200")", {60, 40}, {}},
    {"imgvorsel", R"(pos="10,10,210,110" image="button.bmp")", {60, 40}, {EVENT_HOVER, EVENT_PRESS, EVENT_CLICK}},
    {"buttonvorsel", R"(pos="10,10,210,40" image="button.bmp" title="custom")", {60, 25},
     {EVENT_HOVER, EVENT_PRESS, EVENT_CLICK}},
};

// The pictures the table's elements name, written into the kit's folder.
inline void WriteReporterPictures(const ScratchKit& kit) {
  kit.Write(L"button.bmp", BitmapFileBytes(240, 30, [](int x, int) { return RGB(60 + (x / 60) * 40, 90, 160); }));
  kit.Write(L"digits.bmp", BitmapFileBytes(100, 16, [](int x, int) { return RGB(x * 2, 40, 40); }));
}

// The reporter's XML element, named `name`, reporting everything the base routes report.
inline std::string ReporterElement(const Reporter& reporter, const char* name) {
  return std::string("<") + reporter.tag + " name=\"" + name + "\" " + kAllReports + " " + reporter.element +
         (std::strchr(reporter.element, '<') != nullptr ? ">" : "/>");
}

}  // namespace kittest
