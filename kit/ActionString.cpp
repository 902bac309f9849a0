/*
 * Splits an action text into its kind and argument by matching fixed prefixes, and breaks a "run:"
 * argument into path, parameters and flags. The run steps go in order: elevation prefix, trailing
 * wait mark, "str" lookup, folder placeholder, parameter bar, canonical path.
 */
#include "kit/ActionString.h"

#include "kit/DuiSystem.h"

namespace {

struct PrefixEntry {
  ActionString::Kind kind;
  LPCWSTR prefix;
};

const PrefixEntry kPrefixes[] = {
    {ActionString::kDialog, L"dlg:"},           {ActionString::kPopup, L"popup:"},
    {ActionString::kMenu, L"menu:"},            {ActionString::kLink, L"link:"},
    {ActionString::kRun, L"run:"},              {ActionString::kCloseWindow, L"close-window:"},
    {ActionString::kShowWindow, L"show-window:"},
};

bool StartsWith(const CString& text, LPCWSTR prefix) {
  const int length = static_cast<int>(wcslen(prefix));
  return text.GetLength() >= length && wcsncmp(text, prefix, length) == 0;
}

}  // namespace

ActionString ActionString::Parse(const CString& text) {
  ActionString action;
  if (text.IsEmpty()) return action;
  // No prefix in the table begins another, so at most one can match: "dlg:about" gives kDialog
  // with "about".
  for (const PrefixEntry& entry : kPrefixes) {
    if (StartsWith(text, entry.prefix)) {
      action.kind = entry.kind;
      action.argument = text.Mid(static_cast<int>(wcslen(entry.prefix)));
      return action;
    }
  }
  action.kind = kOther;
  action.argument = text;
  return action;
}

RunCommand RunCommand::Parse(const CString& argument) {
  RunCommand command;
  CString text = argument;
  // Lower-casing first lets the prefix checks ignore case, and any parameters written in the
  // argument reach the program lower-cased.
  text.MakeLower();
  if (text.IsEmpty()) return command;

  if (StartsWith(text, L"admin@")) {
    command.elevated = TRUE;
    // 6 is the length of "admin@".
    text = text.Mid(6);
  }
  // Only a lone '&' at the end marks the wait; with an earlier '&' every one stays.
  const int ampersand = text.Find(L'&');
  // "a.exe&" gives wait and "a.exe"; "a.exe|x&y&" has its first '&' earlier, so nothing is
  // removed.
  if (ampersand >= 0 && ampersand == text.GetLength() - 1) {
    command.wait = TRUE;
    text = text.Left(ampersand);
  }
  if (text.Find(L".exe") < 0) {
    DuiSystem* kit = DuiSystem::Existing();
    // Without a kit there is no table to look in, so the path ends up empty.
    text = kit != nullptr ? kit->LookupString(text) : CString();
  }
  // 10 is the length of "{platpath}".
  if (StartsWith(text, L"{platpath}")) text = DuiSystem::GetAppFolder() + text.Mid(10);

  // The split comes after the lookup, so a "str" entry can carry its own parameters: "tool.exe|-q"
  // gives path "tool.exe" and parameters "-q".
  const int bar = text.Find(L'|');
  if (bar >= 0) {
    command.parameters = text.Mid(bar + 1);
    text = text.Left(bar);
  }
  // A missing "str" entry leaves nothing to start (canonicalising "" would give "\\").
  if (!text.IsEmpty()) DuiSystem::CanonicalizePath(text);
  command.path = text;
  return command;
}
