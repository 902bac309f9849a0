// What the last call of zlib's inflate on this thread did, for a reader that lets a
// library inflate for it and must still check the stream's end itself (the library stops
// inflating once it has the bytes it wants, so neither the stream's checksum nor data
// after it are looked at).
//
// Every call of inflate in the program passes through here (the link wraps the symbol);
// while an InflateWatch lives on a thread, the calls on that thread are noted in it.
// Watches do not nest: a second one on the same thread takes over until it ends.
#pragma once

#include <zlib.h>

namespace platform {

class InflateWatch {
 public:
  InflateWatch();
  ~InflateWatch();
  InflateWatch(const InflateWatch&) = delete;
  InflateWatch& operator=(const InflateWatch&) = delete;

  // The stream of the last call and what that call answered; nullptr before any call.
  z_streamp Stream() const { return m_stream; }
  int LastResult() const { return m_result; }

  // Called by the wrapper.
  void Note(z_streamp stream, int result) {
    m_stream = stream;
    m_result = result;
  }

 private:
  InflateWatch* m_outer;
  z_streamp m_stream = nullptr;
  int m_result = Z_OK;
};

}  // namespace platform
