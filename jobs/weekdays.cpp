#include <new>
#include <utility>

#include "jobs/job_record.h"

namespace varnock::jobs {
namespace {

// A value built once and never destroyed: a scheduler or run thread may still read it while the
// process exits, after static destructors have begun.
template <class T>
class NeverDestroyed {
 public:
  template <class... Args>
  explicit NeverDestroyed(Args&&... args) {
    ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
  }
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;

  const T& get() const { return *std::launder(reinterpret_cast<const T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

using DaysMap = std::map<std::string, std::string, std::less<>>;

DaysMap build_days_map() {
  DaysMap m;
  for (std::size_t i = 0; i < WEEKDAYS.size(); ++i) {
    m.emplace(WEEKDAYS[i], WEEKDAY_ABBREVIATIONS[i]);
    m.emplace(WEEKDAY_ABBREVIATIONS[i], WEEKDAY_ABBREVIATIONS[i]);
  }
  return m;
}

}  // namespace

const DaysMap& days_map() {
  static const NeverDestroyed<DaysMap> map(build_days_map());
  return map.get();
}

}  // namespace varnock::jobs
