// One program per user and configuration folder. Two programs on one configuration would each run
// the scheduler, so every report would arrive twice, and each would save over the other's edits.
// A second start (autostart at login plus a double-click on the icon) finds the first, asks it to
// come to the front and ends without touching config.json.
//
// The claim is a named mutex on Windows (per session, named after the folder) and a lock on a file
// in the folder elsewhere; the request to come to the front is a named event on Windows and a FIFO
// in the folder elsewhere. The first program looks for requests from its event loop.
#pragma once

#include <filesystem>
#include <memory>

namespace varnock::shell {

class SingleInstance {
 public:
  // Claims `config_dir` for this process. Nothing when another process holds it: that process has
  // then been asked to come to the front. The claim lasts as long as the object.
  static std::unique_ptr<SingleInstance> claim(const std::filesystem::path& config_dir);

  struct Handles;
  class Key {
    friend class SingleInstance;
    Key() = default;
  };
  SingleInstance(Key, std::unique_ptr<Handles> handles);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when a later start has asked this process to come to the front since the last call.
  // Never blocks.
  bool take_front_request();

 private:
  std::unique_ptr<Handles> handles_;
};

}  // namespace varnock::shell
