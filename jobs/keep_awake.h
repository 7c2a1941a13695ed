// Keeps the computer from going to sleep on its idle timer while a report is being sent: an energy
// plan that sleeps after 15 idle minutes must not cut a delivery off between two messages.
#pragma once

namespace varnock::jobs {

// Holds the request from construction to destruction, on the thread that made it (Windows keeps
// the request per thread): make and drop it on the same thread, in one scope. A sleep that the
// user asks for (the lid, the Start menu) still happens.
class KeepAwake {
 public:
  KeepAwake() noexcept;
  ~KeepAwake();
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  // Whether the system took the request (false where the platform has none).
  bool holding() const { return holding_; }

 private:
  bool holding_ = false;
};

}  // namespace varnock::jobs
