// Replaced by the first real source of the connectors library.
namespace varnock::connectors {}
