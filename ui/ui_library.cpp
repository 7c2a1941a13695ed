// Anchor of the user interface library; the windows add their own sources.
namespace varnock::ui {}
