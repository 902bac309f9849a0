// The libraries the kit starts for the process and its objects call into: GDI+ (with the
// fonts shared on it), COM on the kit's thread and the rich edit library.
//
// Every object of the kit's tree uses them while it lives: pictures and fonts of GDI+,
// the text services of a rich edit box, embedded COM objects. Objects may outlive the kit:
// a dialog or popup released inside one of its own messages is freed only when control is
// back in the message loop (or at the program's own release), and a dialog the program created itself is deleted whenever the
// program chooses. So the kit's release lets go of each library instead of ending it: a
// library ends at once when no object lives, otherwise when the last object goes. What a
// release let go of ends on the thread of that release, where the kit started it: the last
// object freed on another thread hands the ending over to a message-only window of that
// thread, which ends it when that thread reads its messages. A kit started meanwhile
// takes back what is still running (COM of its own thread among it, entered once), so the
// last old object never ends what the new kit uses.
#pragma once

#include <windows.h>

class KitLibraries {
 public:
  // Held by every object of the kit's tree for as long as it lives.
  class Use {
   public:
    Use();
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
  };

  // Objects of the kit's tree alive now (any thread).
  static long CountUsers();

  // A kit starts: GDI+ unless it runs already, and GDI+ and the rich edit library become
  // the new kit's again when a release had let go of them.
  static void Start();
  static BOOL IsGdiplusRunning();

  // The kit enters COM on the calling thread: it takes back an entry a release of this
  // thread let go of while objects lived, else CoInitialize. FALSE when COM could not be
  // entered (another apartment model on the thread): nothing is to be balanced then.
  static BOOL EnterCom();

  // The steps of the kit's release, on the kit's thread, each ending its library now when
  // no object lives and otherwise when the last one goes. Letting go twice is letting go
  // once.
  static void LetGoOfRichEdit();
  // Balances one successful EnterCom of the calling thread.
  static void LetGoOfCom();
  // The shared fonts go first.
  static void LetGoOfGdiplus();

 private:
  static void LastUserGone();
};
