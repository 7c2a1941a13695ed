// Replaced by the first real source of the jobs library.
namespace varnock::jobs {}
