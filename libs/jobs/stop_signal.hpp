#pragma once
// An orderly end asked for from outside the window: SIGTERM (a logout, a service manager) is answered as a
// close request, not as a crash. The handler only writes one byte to a pipe; a service thread reads it,
// raises the flag and calls the waker, so that a loop asleep in its event wait comes round to look.
#include <functional>

namespace vx::jobs {

// Installs the handler once per process (later calls only replace the waker); false when the pipe, the
// handler or the thread could not be made. `wake` runs on the watching thread, never in the handler.
bool watch_stop_signal(std::function<void()> wake);

// Whether SIGTERM came since the watch began.
bool stop_signal_received();

}  // namespace vx::jobs
