// The kit's one service object: resource tables, log, the dialogs and event handlers it
// keeps, and the process-wide values of the kit (application folder, language, default
// dialog template, instance message).
//
// The application builds it once at start-up and releases it with DestroyInstance before
// it exits. Only that start builds it: the kit's own code reaches it through
// DuiSystem::Existing, which answers NULL once it is released. Construction and
// release run on the UI thread. The tables belong to the UI thread too: they are filled
// before any worker exists and only read afterwards. WriteLog may be called from any thread.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <array>
#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/ControlFactoryRecord.h"
#include "kit/Singleton.h"
#include "kit/TaskQueue.h"
#include "platform/CString.h"
#include "platform/Lifetime.h"

class CBitmap;
class CControlBase;
class CDlgBase;
class CDuiHandler;
class CDuiObject;
class CSize;
class CZipArchive;
struct InstanceMessageBlock;
namespace Gdiplus {
class Image;
}
namespace kit {
class PictureHold;
}
class XmlDocumentHolder;
class XmlNodeHandle;

// Severities of log lines. Callers pass these values; any other value is written with the
// word of LOGSEV_DEBUG but compared with the threshold by its own value.
enum LogSeverity : int {
  LOGSEV_DEBUG = 1,
  LOGSEV_INFO = 2,
  LOGSEV_ERROR = 4,
  LOGSEV_CRITICAL = 8,
};

// A font of the resource XML, its face already fitted to the running system.
struct DuiFontInfo {
  CString name;
  CString face;
  int size = 0;
  int style = 0;  // bold 1, italic 2, underline 4, strikeout 8: the bits of GDI+'s FontStyle
  CString os;     // the entry's OS list as written
};

// An extracted UI package member. The buffer holds size bytes followed by two zero bytes
// that size does not count, so the bytes can be read as narrow or wide text.
struct MemFileInfo {
  BYTE* buffer = nullptr;
  DWORD size = 0;
};

// The entry point a UI plug-in module exports as "CreateObject": the object that answers
// the named interface, or NULL. error points to an int the caller set to 0.
using DuiPluginCreateObject = void*(__cdecl*)(LPCWSTR interfaceName, int* error, void* reserved);

// Broadcast by a second start of the program to the running one. Registered when the
// program's statics are initialised, so every module sees the same id from the start.
extern const UINT WM_KIT_INSTANCE;

class DuiSystem : public Singleton<DuiSystem> {
 public:
  using StringTable = std::unordered_map<CString, CString>;
  using FontTable = std::unordered_map<CString, DuiFontInfo>;
  using ControlFactoryList = std::vector<std::unique_ptr<ControlFactoryRecord>>;
  // The largest package member the kit extracts, in bytes (inclusive).
  static constexpr DWORD kMaxMemberSize = 0x400000;
  // The most bytes the kit unpacks from one package while it is open, members unpacked
  // again after the cache dropped them counted again, and the most the member cache
  // holds. Members that each fit may together not: past the budget nothing more is
  // unpacked. A whole skin unpacks to well under a megabyte.
  static constexpr DWORD64 kMaxUnpackedBytes = DWORD64(256) << 20;
  static constexpr DWORD64 kMaxCachedMemberBytes = DWORD64(64) << 20;

 private:
  // Resources (keys are exact and case-sensitive).
  CString m_resourceFile;
  StringTable m_cfgTable;
  StringTable m_styleTable;
  StringTable m_xmlTable;
  StringTable m_imgTable;
  StringTable m_strTable;
  // Length of the longest name in m_strTable: a longer "[...]" cannot be a reference.
  int m_longestStringName = 0;
  FontTable m_fontTable;

  // The UI package: NULL while plain files are used. A package read from a file keeps the
  // file's bytes in m_packageBytes for as long as it is open (the archive refers to them);
  // one in the program's resources is read in place and leaves m_packageBytes empty.
  std::unique_ptr<CZipArchive> m_package;
  std::vector<BYTE> m_packageBytes;
  // Why the last choice of the package left no resource index; empty when it was read.
  CString m_packageFailure;
  // Extracted members by lower-case name with "/" separators; owns the buffers. The keys
  // stand in m_memberUseOrder from the longest unused to the last asked for, so the cache
  // drops the longest unused first without looking at the others.
  struct CachedMember {
    MemFileInfo info;
    std::list<CString>::iterator use;
  };
  std::unordered_map<CString, CachedMember> m_memberCache;
  std::list<CString> m_memberUseOrder;
  DWORD64 m_cachedMemberBytes = 0;
  // Members that were found but could not be extracted, by cache key, with the reason and
  // the log's line: a member of the package never changes while it is open, so it is tried
  // once, and said once a load that asks for it (outside every load, once).
  struct FailedMember {
    CString why;
    CString line;
  };
  std::unordered_map<CString, FailedMember> m_failedMembers;
  // Bytes unpacked from the open package (kMaxUnpackedBytes), and whether the log has
  // said that the budget ran out.
  DWORD64 m_unpackedBytes = 0;
  bool m_unpackBudgetReported = false;
  // Where members are unpacked before they are copied to a buffer of their exact size:
  // kept while the package is open, so its memory is not fetched afresh for each member.
  std::vector<BYTE> m_unpackScratch;

  HINSTANCE m_moduleInstance = nullptr;
  UINT m_appId = 0;
  int m_languageId = 0;
  CString m_style;

  // Log. m_loggingOn and m_logThreshold are read without the lock; m_logWritersInside
  // counts callers of WriteLog that passed the on test, so the lock is never deleted
  // under one of them.
  CString m_logPath;
  int m_logThreshold = 0;
  std::atomic<BOOL> m_loggingOn{FALSE};
  CRITICAL_SECTION m_logLock = {};
  bool m_logLockCreated = false;
  std::atomic<int> m_logWritersInside{0};

  // Its worker starts with the services and stops first at the release. Held apart from the
  // object: released from inside a task, the queue outlives the object until the worker,
  // which waits for that task, has ended.
  std::unique_ptr<TaskQueue> m_taskQueue = std::make_unique<TaskQueue>();

  bool m_comInitialized = false;

  // Event handlers in the order they were listed; each once, owned by the kit.
  std::vector<CDuiHandler*> m_handlers;

  // Dialogs the kit created for keeping, owned by the kit. Index 0 is the main dialog.
  std::vector<CDlgBase*> m_dialogs;
  // The hidden notification dialog, also listed in m_dialogs; NULL when there is none.
  CDlgBase* m_notifyDialog = nullptr;
  // What the notification task fills and shows; installed for the kit's lifetime.
  std::unique_ptr<NotifyWindowHost> m_notifyHost;

  // Control factories in registration order: the first that answers a tag builds it.
  ControlFactoryList m_controlFactories;

  // The tray icon: all zero while there is none; a non-zero size means it is shown. The
  // icon handle belongs to the record. The tray menu's handler and file are the main
  // dialog's (CDlgBase::SetTrayMenuHandler).
  NOTIFYICONDATAW m_trayIcon = {};
  // The running-instance block while DeliverInstanceBlock hands it to the handlers.
  const InstanceMessageBlock* m_deliveredInstanceBlock = nullptr;

  // Full paths of the resource files being read, outermost first: an include of one of
  // them would never end, so it is skipped.
  std::vector<CString> m_resourceIndexReading;
  // Resource files read since the outermost ReadResourceIndex began (kMaxResourceReads).
  int m_resourceIndexReads = 0;
  // The first file the budget of reads left out, until the log has said so.
  CString m_resourceReadLimitFile;
  // Lines of loads made before the log opened (ReportLoadLine), a bounded few of each
  // level, with the level each is written at.
  std::vector<std::pair<int, CString>> m_pendingLoadLines;

  static DuiSystem* s_instance;
  static bool s_destroying;
  // The number of the last kit made (KitGeneration).
  static unsigned s_lastGeneration;
  const unsigned m_generation = ++s_lastGeneration;
  static UINT s_defaultDialogTemplateId;
  static CString s_appFolderOverride;
  static std::vector<CString> s_filesKeptFromLog;
  static LANGID (*s_systemLanguageSource)();

 public:
  // Construction starts every service; see DuiSystem.cpp for the order.
  DuiSystem(HINSTANCE moduleInstance, int languageId, const CString& resourceFile, UINT appId,
            UINT defaultDialogTemplateId, const CString& style);
  virtual ~DuiSystem();
  DuiSystem(const DuiSystem&) = delete;
  DuiSystem& operator=(const DuiSystem&) = delete;

  // The kit object. Without one, a kit with default arguments is built (it reads
  // "xml\resource.xml" with no style). While DestroyInstance runs, this is the object
  // being released, so code inside the release never builds a second kit.
  static DuiSystem* ObtainInstance();
  // The kit while there is one (also while its release runs), else NULL; never builds one.
  // The kit's own code reaches it through this: an event, tick, window message, paint or
  // destructor that comes after the release (a dialog the program kept, the rest of the
  // message that released it) finds nothing instead of starting a kit nobody releases.
  static DuiSystem* Existing() { return s_instance; }
  // The look-ups controls make while they load or change their pictures, through
  // Existing: without a kit a name stands for nothing and no picture loads.
  static CString LookupSkinImageIfAny(const CString& name) {
    return s_instance != nullptr ? s_instance->LookupSkinImage(name) : CString();
  }
  static BOOL LoadSkinImageIfAny(std::shared_ptr<Gdiplus::Image>& out, const CString& name,
                                 BOOL bUseEmbeddedColorManagement) {
    return s_instance != nullptr && s_instance->LoadSkinImage(out, name, bUseEmbeddedColorManagement);
  }
  static BOOL HasInstance();
  // Every kit the process makes has a number of its own, never given again; 0 stands for
  // none. What works for one kit keeps its number rather than its address (an object built
  // under it, a call into a handler that may release it): a kit started since, even at the
  // same address, is not the one it worked for. UI thread.
  static unsigned CurrentGeneration() { return Lifetime::CurrentGeneration(); }
  // That kit while it exists (also while its release runs), else NULL.
  static DuiSystem* OfGeneration(unsigned generation) {
    return generation != 0 && s_instance != nullptr && s_instance->m_generation == generation ? s_instance : nullptr;
  }
  // Whether GDI+ runs for the kit: from a kit's start until its release, or until the
  // last object of the kit that outlived the release went.
  static BOOL IsGdiplusStarted();
  // Releases the kit, then runs every free and deletion that still waits for a message
  // loop (CWndHold::RunAllWaiting), also when there is no kit any more. Does nothing while
  // a release is already running.
  static void DestroyInstance();

  // Attributes
  HINSTANCE GetModuleInstance() const { return m_moduleInstance; }
  UINT GetAppId() const { return m_appId; }
  int GetLanguageId() const { return m_languageId; }
  // Takes effect at the next read of the resource index only.
  void SetLanguageId(int languageId) { m_languageId = languageId; }
  const CString& GetStyle() const { return m_style; }
  // The template of dialogs created with template id 0; the first non-zero value wins.
  static UINT GetDefaultDialogTemplateId() { return s_defaultDialogTemplateId; }

  // The program's folder with a trailing backslash, or the override when one is set.
  static CString GetAppFolder();
  // An empty folder removes the override.
  static void SetAppFolder(const CString& folder);
  static CString GetAppXmlFolder();
  // Removes "." and ".." components. FALSE, and the path unchanged, when it cannot.
  static BOOL CanonicalizePath(CString& path);

  // Operations: services. StartServices runs once, from the constructor. StopServices
  // takes the last steps of the release (log end, GDI+); running it again does nothing.
  // GDI+ ends with the last object of the kit when objects outlive the release.
  void StartServices();
  void StopServices();

  // Resources
  // Empties the tables and the member cache, opens the UI package named at construction
  // (a ".ui" file beside the program, or "res:" and the number of a resource of type "UI")
  // or chooses plain files, and reads the resource index.
  BOOL LoadSkinPackage();
  // Reads one resource XML into the tables. TRUE when a document was found and parsed.
  BOOL ReadResourceIndex(const CString& name, const CString& style, CString* failure = nullptr);

  CString LookupConfig(const CString& name) const;
  CString LookupXmlFile(const CString& name) const;
  // A leading "skin:" is dropped before the look-up.
  CString LookupSkinImage(const CString& name) const;
  // The text with its "[name]" references expanded.
  CString LookupString(const CString& name) const;
  void SetStringValue(const CString& name, const CString& value);
  // Replaces each "[name]" whose name the str table holds by its value.
  void ExpandStringReferences(CString& text) const;
  // FALSE, and out untouched, when there is no font of that name.
  BOOL LookupFont(DuiFontInfo& out, const CString& name) const;

  // The tag of the kit's language ("zh-cn", "zh-tw" or "en-us").
  static CString GetLanguageTag();
  // The tag of the running system ("win7", "winxp", ...), "" when it has none.
  static CString GetOsTag();
  // TRUE when one comma-separated piece of the list names the running system.
  static BOOL IsCurrentOsListed(const CString& list);
  // 0 when the version cannot be read.
  static int QueryOsMajorVersion();
  // The face to use on the running system for a face a resource or control asks for.
  static CString ResolveFontFace(const CString& face);

  // The language id 0 stands for: the system's default language.
  static int ResolveLanguageId(int languageId);
  // Where ResolveLanguageId asks for the system's default language; NULL restores
  // GetSystemDefaultLangID. Lets tests play a system of another language.
  static void SetSystemLanguageSource(LANGID (*source)());

  // The rules behind the four above, for a given language and system.
  static CString LanguageTagFor(int languageId);
  static CString OsTagFor(DWORD platformId, DWORD major, DWORD minor);
  static BOOL IsOsInList(const CString& list, const CString& osTag);
  static CString FontFaceFor(const CString& face, int osMajor, const CString& languageTag);

  // Control registry (UI thread only)
  // Takes ownership of record; the same record twice is listed once.
  void AddControlFactory(ControlFactoryRecord* record);
  // Frees the first record answering tag (exactly) without running its cleanup.
  BOOL RemoveControlFactory(LPCWSTR tag);
  // The kit's own controls, in the order that decides which factory answers first.
  void RegisterBuiltinControls();
  // Runs each record's cleanup and frees every record.
  void ClearControlFactories();
  // The control the first answering factory builds; NULL when none does.
  CControlBase* CreateControlForTag(LPCWSTR tag, HWND host, CDuiObject* parent);
  const ControlFactoryList& GetControlFactories() const { return m_controlFactories; }

  // Event handlers (UI thread only). The kit owns every listed handler.
  // Lists the handler unless it is listed already.
  void AddHandlerUnique(CDuiHandler* handler);
  // Takes the handler out of the list and deletes it; FALSE when it is not listed.
  BOOL DropHandler(CDuiHandler* handler);
  // The first listed handler, NULL when there is none.
  CDuiHandler* GetFirstHandler() const;
  const std::vector<CDuiHandler*>& GetHandlers() const { return m_handlers; }
  // Every listed handler gets the event, in list order; the results are ignored. 0.
  // The name is taken by value: the reporting control, whose name it may be, can be
  // deleted by a handler before the next one is told.
  LRESULT BroadcastToHandlers(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // A named timer of the main dialog fired: every listed handler is told, in list order.
  // Runs on the UI thread (the timer's tick is posted there), so the list needs no lock.
  void DispatchTimerToHandlers(UINT timerId, CString timerName);
  // The handler joins the list (once) and is bound to the object, or to the control of
  // that name under it. FALSE for a NULL object or handler, or a control not found (the
  // handler then stays listed). With bInit its OnObjectReady runs at once.
  BOOL AttachHandler(CDuiObject* object, CDuiHandler* handler, CString controlName, BOOL bInit);
  // The window background the first handler keeps ("skin.wnd" requests). Query: non-zero
  // when a background is stored and its value was given; the outputs stay as they were
  // otherwise. Store: the handler's answer; 1 without a call for an unknown kind.
  LRESULT QueryWindowBackground(int* kind, DWORD* picture, DWORD* colour, CString* file);
  LRESULT StoreWindowBackground(int kind, DWORD picture, DWORD colour, CString file);

  // Control lookups under a dialog, popup or control. The parent itself is the answer only
  // when it is a control with that id or name; a window is searched, never returned.
  // An id not found under the parent is looked for in every listed dialog; a name is not.
  CControlBase* FindControlById(UINT id, CDuiObject* parent);
  // The same under the parent only; NULL without a parent.
  static CControlBase* FindControlUnder(UINT id, CDuiObject* parent);
  CControlBase* FindControlByName(const CString& name, CDuiObject* parent);
  // The body controls of each listed dialog whose window is not gone, in list order; the
  // first hit wins.
  CControlBase* FindControlInAllDialogs(UINT id);
  // The named control (body, then base) of the first dialog of that name.
  CControlBase* FindControlInDialog(CString dialogName, CString controlName);

  // Dialog list (UI thread only). The kit owns every listed dialog; dialog 0 is the main
  // dialog, whose window receives the worker's tasks. A listed dialog deleted by someone
  // else leaves the list in its destructor.
  // Appends without checking for duplicates.
  void AppendDialog(CDlgBase* dialog);
  // Takes the first entry of the dialog out of the list, then deletes the dialog, listed
  // or not (CDlgBase::DeleteSafely: from inside one of its own messages, only once that
  // message returns). NULL does nothing.
  void DeleteDialog(CDlgBase* dialog);
  // NULL for an index outside the list.
  CDlgBase* GetDialogAt(int index) const;
  int GetDialogCount() const { return static_cast<int>(m_dialogs.size()); }
  // The first listed dialog with that exact name whose window is not gone (a dialog whose
  // window went with its owner's stays listed until deleted); NULL when none.
  CDlgBase* FindDialogByName(const CString& name) const;
  // Every listed dialog with a window chooses and loads its background again, in order.
  void ReapplyDialogBackgrounds();
  // WM_KIT_RUNTASK sent to the main dialog; 0 without one.
  LRESULT SendToMainDialog(WPARAM wParam, LPARAM lParam);
  // A dialog being destroyed: every entry of it leaves the list (nothing is deleted).
  void ForgetDialog(CDlgBase* dialog);
  // Tells the task queue the main dialog's window (NULL while it has none).
  void PublishMainDialogWindow();

  // Dialog creation. The XML is inline text beginning with "<?xml", a file name holding
  // ".xml" (prefixed with "xml:" unless it holds a colon), or the name of an "xml" entry.
  // NULL, silently, when it resolves to nothing. Template id 0 takes the owner dialog's,
  // then the kit's default; the first id chosen becomes the default when there is none.
  // A modeless dialog gets its window at once; a modal one when DoModal runs.
  CDlgBase* CreateDialogFromXml(LPCWSTR xml, CDuiObject* owner, CString name, BOOL bModal, UINT templateId,
                                BOOL bAddToList);
  // Modal: the DoModal result, after which the dialog leaves the list and is deleted.
  // Modeless: shown and kept listed; 0. 0 when the XML resolves to nothing.
  int ShowDialogFromXml(LPCWSTR xml, CDuiObject* owner, CString name, BOOL bModal);
  // Resolves as creation does and creates nothing: only the default template id may be
  // set. 0.
  int PrepareDialogTemplate(LPCWSTR xml, CDuiObject* owner, UINT templateId);
  // The kit's message box "dlg_msgbox": type as the Windows message box style (low four
  // bits the button set, bits 4 to 7 the icon); width or height 0 keeps the dialog's own.
  // The pressed button's result, 0 when the dialog cannot be created.
  int ShowMessageDialog(CDuiObject* owner, LPCWSTR text, LPCWSTR title = nullptr, UINT type = 0, int width = 0,
                        int height = 0);
  // The skin image of a message type's icon bits (type AND 0xF0), shared by the message
  // box and the notification dialog.
  static LPCWSTR IconForMessageType(UINT type);

  // The notification dialog: hidden between notifications. Everything below does nothing
  // without one; a control that is missing, or has no title or image, is left alone.
  // Replaces an earlier notification dialog; created modeless and hidden.
  void CreateNotifyWindow(LPCWSTR xml, CString name);
  void DestroyNotifyWindow();
  CDlgBase* GetNotifyWindow() const { return m_notifyDialog; }
  void SetNotifyControlTitle(CString controlName, CString title);
  void SetNotifyControlImage(CString controlName, CString image);
  void SetNotifyControlVisible(CString controlName, BOOL bShow);
  // New size; the window moves to the screen origin and shows.
  void ResizeNotifyWindow(int cx, int cy);
  // Places the window at the bottom right of the work area, shows it on top and hides it
  // again after delay ms (0: stays).
  void ShowNotifyWindow(UINT delay);
  void HideNotifyWindow();

  // Main-dialog timers (UI thread). Ticks of a timer started with bReportByName reach
  // every handler through DispatchTimerToHandlers. 0 without a main dialog.
  UINT AddMainTimer(UINT elapse, CString name, BOOL bReportByName);
  // The number of the main dialog's timers left; 0 without a main dialog.
  int RemoveMainTimer(UINT id);
  void RemoveMainTimerByName(CString name);

  // Starts a program: elevated through the "runas" verb, else with CreateProcessW and the
  // command line "path" parameters. With bWait, returns when it has ended. FALSE when it
  // does not start.
  static BOOL LaunchProcess(CString path, CString parameters, BOOL bElevated, BOOL bWait);

  // Tray icon (UI thread). It belongs to the main dialog's window (the one published with
  // TaskQueue::SetMainDialogWindow); without that window every call answers FALSE. An icon
  // name containing "." is an image file or package member, any other a decimal resource
  // number of the program. Empty icon: the "IDB_TRAY_ICON" image; empty tip: "APP_NAME".
  // The menu handler and XML go to the main dialog, which opens the tray menu with them.
  BOOL CreateTrayIcon(CDuiHandler* menuHandler, CString icon, CString tip, CString menuXml);
  BOOL ChangeTrayIcon(CString icon);
  // The "APP_NAME" string, then a line break and the text when there is one.
  BOOL ChangeTrayTip(CString text);
  void RemoveTrayIcon();
  const NOTIFYICONDATAW& GetTrayIconRecord() const { return m_trayIcon; }
  // The main dialog's answer to WM_KIT_TRAYNOTIFY for the left button (lParam the mouse
  // message): a press reaches the handlers as a click of "tray.icon" through the task
  // queue; a double click does too when "trayDbClickMsg" is "1", else it brings the window
  // back. TRUE when the message was one of those; the right button's menu is the caller's.
  BOOL HandleTrayNotify(CDuiObject* dialog, HWND window, LPARAM mouseMessage);

  // Running-instance message. The sending side, for a second start of the program: writes
  // the block into the named mapping and broadcasts WM_KIT_INSTANCE with wParam. FALSE
  // when the mapping or its view cannot be had.
  static BOOL NotifyRunningInstance(UINT uMsg, WPARAM wParam, LPARAM lParam, CString instanceName, CString data);
  // The receiving side, the body of the main dialog's WM_KIT_INSTANCE handler: accepts a
  // block for this application id and this "appMutex" name and hands it to every handler
  // (lParam points to a copy valid during the call). 1 when delivered, else 0. Only the
  // main dialog calls it; any other dialog answers the message with 0 itself.
  LRESULT ReceiveInstanceMessage(WPARAM wParam, LPARAM lParam);
  // Hands a block that passed those checks to every handler, its address as lParam; 1.
  LRESULT DeliverInstanceBlock(const InstanceMessageBlock& block);
  // The block being delivered when lParam is its address, else NULL. A handler reads an
  // event with uID 100 as a block only through this: any control may have the id 100, and
  // its events carry other values in lParam.
  const InstanceMessageBlock* GetDeliveredInstanceBlock(LPARAM lParam) const;

  // UI package and file loading. Plain files beside the program come before package
  // members of the same name; failures are logged at LOGSEV_ERROR.
  BOOL IsPackageOpen() const;
  // The member's bytes, owned by the cache and valid until the package is chosen again, the
  // kit is released or, once the cache holds kMaxCachedMemberBytes, the next member is
  // unpacked. NULL, and *size 0, when there is no package or the member cannot be read
  // (or would take the package past kMaxUnpackedBytes). Case is ignored and "\" matches "/".
  // A member that is found but cannot be extracted is tried once, and logged once a load
  // (outside every load, once); later calls answer NULL at once until the package is
  // chosen again or the cache is cleared. One larger than kMaxMemberSize is refused with a
  // line that names the limit, in the words of failure: "Load zip file <member> failed,
  // file too large: it is larger than 4194304 bytes".
  BYTE* ExtractPackageMember(const CString& name, DWORD* size);
  // The same; failure says why when the result is NULL. A caller that reports the failure
  // itself passes report FALSE, so that one failure is one line in the log.
  BYTE* ExtractPackageMember(const CString& name, DWORD* size, CString& failure, BOOL report = TRUE);
  BOOL FindCachedMember(MemFileInfo& out, const CString& name) const;
  // The cache takes ownership of info.buffer (allocated with new[]). Past
  // kMaxCachedMemberBytes the members asked for longest ago are dropped, never this one.
  void CacheMember(const CString& name, MemFileInfo info);
  void ClearMemberCache();
  // A dialog, popup, menu or panel XML by file name or by its name in the xml table.
  // A failure is logged with its reason (and where a parse stopped); failure, when given,
  // receives the file and the reason, in words for the user, and then the caller reports
  // it: nothing is logged here. Parsed in the load in progress, or with none open in a
  // load of its own named name (kit::ControlBudget::ParseLoad).
  BOOL LoadXmlFile(XmlDocumentHolder& doc, const CString& name, CString* failure = nullptr);
  // Why the resource index could not be read at start-up (the package missing, no file,
  // empty, damaged, its index unreadable); empty when it was read.
  const CString& GetPackageFailure() const { return m_packageFailure; }
  // What LoadXmlFile would read for name, as one key for every spelling of it (case,
  // separators, folder prefix, "xml:" or a table name): the full path of a plain file, or
  // the package member. Include chains compare these.
  CString GetXmlFileKey(const CString& name) const;
  // The file an XML name stands for: "xml:" dropped, a name of the xml table replaced by
  // its file; and the paths tried for it, in order, before the package.
  CString ResolveXmlFileName(const CString& name) const;
  // The plain files a name may be read from, first match first: beside the program, in
  // the given further folder (none when empty), then the name as a path of its own. None
  // for a network or device name (kit/PathNames.h): such a name is looked for in the
  // package only. A name that begins with the program's folder is judged by the rest.
  static std::vector<CString> PlainFileCandidates(const CString& name, const CString& folder);
  static std::vector<CString> XmlFileCandidates(const CString& file);
  // PlainFileCandidates for a loader: a network or device name is reported here, once.
  std::vector<CString> DiskCandidates(const CString& name, const CString& folder);
  // A load's line at severity now, or, while the resource index is read before the log
  // opens, as soon as it opens.
  void ReportLoadLine(int severity, const CString& message);
  // Images, bitmaps, icons and raw bytes share one search: the file beside the program,
  // the name as a path, the package member, the member under "skins\". The name is a file
  // or member name ("skin:" names are resolved by LookupSkinImage first). FALSE, and the
  // output as it was, when nothing is found or it does not decode.
  // With bUseEmbeddedColorManagement the image's colour profile is applied. Pictures count
  // against the budget of decoded pictures (kit/PictureBudget.h) while they live; a
  // member's picture is shared by everyone who shows it at the same time, so no holder may
  // change it.
  BOOL LoadSkinImage(std::shared_ptr<Gdiplus::Image>& out, const CString& name, BOOL bUseEmbeddedColorManagement);
  // The bitmap (transparent areas on opaque black) replaces what the caller's object held.
  // A caller that keeps the bitmap passes keep to hold its pixels of the budget.
  BOOL LoadSkinBitmap(const CString& name, CBitmap& bitmap, CSize& size, kit::PictureHold* keep = nullptr);
  // A file gives the icon the shell shows for it; a member is decoded as a picture. The
  // caller destroys the icon.
  BOOL LoadSkinIcon(const CString& name, HICON* out);
  // A new buffer (free it with delete[]) with the file's bytes followed by two zero bytes;
  // size, when given, receives the count of the file's bytes.
  BOOL LoadSkinFileBytes(const CString& name, BYTE** out, DWORD* size = nullptr);
  // Whether name is a plain file name, one that cannot reach outside the program's folder
  // (no separator, drive or parent reference, and no device name such as "NUL" or "COM1").
  // Modules are loaded, and the log written, only by such names.
  static BOOL IsProgramFolderFileName(const CString& name);
  // Loads a UI plug-in module from the program's folder and creates its object for the
  // interface. Both outputs are NULL on failure; the caller owns the module.
  BOOL LoadPluginModule(HMODULE* module, void** object, const CString& name, const CString& interfaceName);

  // Tasks. The queue's reference is the only one the posting functions create; the
  // worker is woken at once.
  TaskQueue* GetTaskQueue() { return m_taskQueue.get(); }
  // Joins the controls' "taskmsg" events to the queue and back (UI thread).
  void ConnectActionTasks(bool connect);
  // A control's event carried out later on the UI thread (its action, else its handler),
  // by this kit only. `control` is the reporting control, when one reported the event.
  void QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& name,
                       const CString& action, CDuiObject* parent, CControlBase* control = nullptr);
  // The notification dialog filled and shown on the UI thread.
  void QueueNotifyTask(const CString& text, UINT type, const CString& title, UINT showTime, int width,
                       int height);

  // Log
  // Starts the log when the cfg table names a "logfile"; writes the start banner.
  // A "logfile" the log may not use (WhyNotLogFileName) is refused: the log then goes to
  // DefaultLogFileName, and says why.
  void OpenLog();
  // Starts the log in the program's folder under that file name (refused when
  // WhyNotLogFileName has a reason); nothing when the log is already on. For a start that
  // has no resource index to name the log.
  void OpenLogFile(const CString& fileName);
  // The program's own log name: its file name with ".log" in place of its extension.
  static CString DefaultLogFileName();
  // Why the log must not be written under that name, empty when it may: the log appends
  // to its file and at 1 MiB renames it, so it only ever takes a plain ".log" name in the
  // program's folder, and never one of the program's own files (the program, its debug
  // file, the package, and the files the program names through SetFilesKeptFromLog).
  CString WhyNotLogFileName(const CString& name) const;
  // Names of files in the program's folder that hold the user's data (the settings file).
  // Set by the program before it makes the kit, as the log opens while the kit is made.
  static void SetFilesKeptFromLog(std::vector<CString> names);
  // printf-style; "%s" takes a wide string. The message is cut at 519 characters.
  void WriteLog(int severity, LPCWSTR format, ...);
  // Writes the end banner and ends logging. Running it again does nothing.
  void CloseLog();
  CString GetLogPath() const { return m_logPath; }
  CRITICAL_SECTION* GetLogLock() { return &m_logLock; }
  int GetLogThreshold() const { return m_logThreshold; }
  BOOL IsLoggingOn() const { return m_loggingOn.load(); }

 private:
  void ClearResourceTables();
  void DeleteHandlers();
  // Deletes every listed dialog in list order; the list is empty afterwards.
  void DeleteDialogs();
  // The notification task reaches the notification dialog through this host.
  void InstallNotifyHost();
  void RemoveNotifyHost();
  // The file name a dialog XML argument resolves to (empty for inline text), and whether
  // it resolved.
  bool ResolveDialogXml(LPCWSTR xml, CString& fileName, CString& inlineXml) const;
  UINT ChooseTemplateId(CDuiObject* owner, UINT templateId) const;
  void ClosePackage();
  // Reads the package file whole and opens the archive on its bytes.
  bool OpenPackageFile(const CString& path, CString& failure);
  // Opens the archive on a "UI" resource of the program's resource module, in place.
  // FALSE, with no package, when there is no such resource or it is no archive.
  bool OpenPackageResource(UINT resourceId, bool& resourceFound);
  // The member's bytes as UTF-8 text up to the first zero byte, parsed with options 0.
  // FALSE when the member cannot be read or does not parse.
  // Report as for ExtractPackageMember.
  BOOL LoadXmlMember(XmlDocumentHolder& doc, const CString& name, CString* failure = nullptr, BOOL report = TRUE);
  // Parses the plain file PATH; on failure WHY says where it is not well-formed.
  static BOOL ParsePlainXmlFile(XmlDocumentHolder& doc, const CString& path, CString& why);
  // One search for LoadSkinFileBytes and the image loaders: a plain file (path set), or a
  // package member (member set). FALSE when neither is found.
  bool FindSkinFile(const CString& name, CString& path, MemFileInfo& member);
  // Finds the resource XML of that name and parses it. sourceKey names what was read, so
  // that an include cycle can be recognised. FALSE when nothing was found or it did not parse.
  BOOL LoadResourceDocument(XmlDocumentHolder& doc, const CString& name, CString& sourceKey,
                            CString* failure = nullptr);
  void ReadResourceEntry(const XmlNodeHandle& entry);
  // Logs the file the last load's budget of reads left out, once, and the loading errors
  // kept while the log was not yet open.
  void ReportResourceReadLimit();

  void ReadIncludeEntry(const XmlNodeHandle& entry);
  void ReadCfgEntry(const XmlNodeHandle& entry);
  void ReadStyleEntry(const XmlNodeHandle& entry);
  void ReadXmlEntry(const XmlNodeHandle& entry);
  void ReadImgEntry(const XmlNodeHandle& entry);
  void ReadStrEntry(const XmlNodeHandle& entry);
  void ReadFontEntry(const XmlNodeHandle& entry);
  bool LanguageMatches(const CString& lang) const;
  bool StyleMatches(const CString& style) const;

  void WriteLogLine(int severity, bool addLineEnd, LPCWSTR message);

  void RemoveTrayIconRecord();
  // NULL when the icon cannot be loaded; the caller owns the handle.
  HICON LoadTrayIconImage(const CString& icon);
};
