// The six settings of the settings window, each with its default, and the settings file
// "ShezhiConfig.xml" that keeps them.
//
// The numeric choices stay the text they were read as (no validation, no normalisation):
// they become numbers only when applied to controls, so "7" or "abc" is written back as
// it was read. The patch folder and its default are UTF-16; the file is UTF-8.
//
// File layout (root "Shezhi"; every value followed by its default, same name + "Moren"):
//   KaijiXiaozhushou     TishiKaijiShijian, TishiKaijiShijianMoren
//   LiulanqiXiufu        XiugaiTishi, XiugaiTishiMoren
//   LoudongXiufuFangshi  XiufuFangshi, XiufuFangshiMoren
//   BudingBaocunWeizhi   BaocunLujing, BaocunLujingMoren, Baocun_Shanchu, Baocun_ShanchuMoren
//   ZiqidongTixing       TixingFangshi, TixingFangshiMoren
#pragma once

#include <windows.h>

#include <string>

#include "platform/CString.h"

// Why a save failed: the line the log received (English, naming the file and the system's
// error number) and that number, from which the window picks what to tell the user.
struct SettingsSaveFailure {
  // ERROR_FILE_READ_ONLY for a file marked read-only; 0 when no system call failed (a value
  // the XML writer refused).
  DWORD error = 0;
  // The settings file the load could not read is to be kept before it is replaced, and
  // every kept-copy name is taken: no save succeeds until one of them is removed or moved.
  bool keptCopiesFull = false;
  CString detail;
};

class CSettingsModel {
 public:
  // Data, in file order.
  // Boot assistant: show the boot-time prompt (check box, "0" or "1").
  std::string m_strTishiKaijiShijian = "1";
  std::string m_strTishiKaijiShijianMoren = "1";
  // Browser protection: prompt when browser settings are modified (check box).
  std::string m_strXiugaiTishi = "1";
  std::string m_strXiugaiTishiMoren = "1";
  // Vulnerability repair mode: number of the chosen radio button, 1 to 4.
  std::string m_strXiufuFangshi = "1";
  std::string m_strXiufuFangshiMoren = "1";
  // Folder in which downloaded patches are saved.
  CString m_strBaocunLujing = L"D:\\Quorvane\\";
  CString m_strBaocunLujingMoren = L"D:\\Quorvane\\";
  // Keep (1) or delete (2) downloaded patches.
  std::string m_strBaocun_Shanchu = "1";
  std::string m_strBaocun_ShanchuMoren = "1";
  // Reminder mode for software that starts with the system: radio button 1 to 3.
  std::string m_strTixingFangshi = "1";
  std::string m_strTixingFangshiMoren = "1";

  static const wchar_t kFileName[];  // "ShezhiConfig.xml"
  // Kept copies of unreadable files a folder may hold; past them a save gives up rather
  // than overwrite one.
  static constexpr int kMaxKeptFiles = 100;

  // Attributes
  // The settings file in a folder given with its trailing backslash.
  static CString GetFilePath(const CString& folder);

  // Operations
  // Replaces the values with those of the settings file in folder. Whatever cannot be read
  // (no file, a file that is not well-formed, a missing key) keeps its current value and is
  // logged; the file is never created or changed. A file another program holds without
  // sharing is tried again for about a second. TRUE when every value was read.
  // Never throws.
  BOOL Load(const CString& folder);

  // Replaces the settings file in folder with the values. The old file stays as it was
  // unless the new one was written completely, and a file marked read-only is not replaced.
  // When the last load found a file it could not read at all, that file is first kept
  // beside the new one under a name of its own (KeptFileName); with every such name taken
  // the save fails (SettingsSaveFailure::keptCopiesFull). Temporary files that saves
  // of ended processes left behind are removed. A failure is logged and gives FALSE, and
  // failure (when given) receives the reason. Never throws.
  BOOL Save(const CString& folder, SettingsSaveFailure* failure = nullptr);

  // The name under which a settings file the load could not read is kept: number 1 is
  // "ShezhiConfig.xml.unreadable", later ones "ShezhiConfig.xml.unreadable-<number>".
  static CString KeptFileName(int number);

  // Tests only: the copy of an unreadable file writes through writer instead of WriteFile,
  // so that a test can fail it part way as a disk that fills up does. NULL restores
  // WriteFile. UI thread only.
  using FileWriter = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  static void SetKeptCopyWriterForTests(FileWriter writer);

 private:
  // Data
  // The last load found a settings file with content but could read none of it: the next
  // save keeps that file before it replaces it.
  bool m_keepUnreadFile = false;

  // Implementation
  std::string Serialize() const;
};
