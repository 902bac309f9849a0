// The "action" attribute of a control: a prefix that names what a click (or, for menus,
// any event) does, followed by its argument. Prefixes compare exactly (case-sensitive).
#pragma once

#include <windows.h>

#include "platform/CString.h"

struct ActionString {
  enum Kind {
    kNone,         // empty text: the event goes to the handlers
    kDialog,       // "dlg:" dialog name: opens the dialog modally
    kPopup,        // "popup:" anything: the event ends at the control
    kMenu,         // "menu:" menu file: opens the menu
    kLink,         // "link:" URL: opens the URL
    kRun,          // "run:" command: starts a program (RunCommand)
    kCloseWindow,  // "close-window:" dialog name
    kShowWindow,   // "show-window:" dialog name; only action tasks carry it out
    kOther,        // any other text
  };

  Kind kind = kNone;
  CString argument;  // the text after the prefix; the whole text for kOther

  static ActionString Parse(const CString& text);
};

// The program a "run:" action starts. The argument reads
//   ["admin@"] (file ".exe" | "str" entry name) ["|" parameters] ["&"]
// in any case (it is lower-cased whole): "admin@" asks for elevation, a single '&' standing
// last asks to wait for the program, a name without ".exe" is looked up in the kit's "str"
// entries, and a leading "{platpath}" stands for the program's folder.
struct RunCommand {
  CString path;  // canonical; empty when there is nothing to start
  CString parameters;
  BOOL elevated = FALSE;
  BOOL wait = FALSE;

  static RunCommand Parse(const CString& argument);
};
